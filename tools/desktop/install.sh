#!/usr/bin/env bash
# `make install`: the game's install rules under PREFIX with the executable stripped, then
# the list of installed files kept as PREFIX/share/glimmerbrook/install_manifest.txt, where
# `make uninstall` finds it (the build folder's own copy is rewritten by every install).
#
#   tools/desktop/install.sh BUILD_FOLDER PREFIX      (DESTDIR is honoured)
set -euo pipefail
build="$1"
prefix="$2"
cmake --install "$build" --prefix "$prefix" --strip
manifest="${DESTDIR:-}$prefix/share/glimmerbrook/install_manifest.txt"
# CMake's list has no newline at its end.
{ cat "$build/install_manifest.txt"; echo; echo "$manifest"; } | sed '/^$/d' > "$manifest"
echo "install: $(wc -l < "$manifest") files under ${DESTDIR:-}$prefix; 'make uninstall PREFIX=$prefix' removes them"
