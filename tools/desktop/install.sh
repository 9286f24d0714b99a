#!/usr/bin/env bash
# `make install`: the game's install rules under PREFIX with the executable stripped, and
# the list of installed files kept as PREFIX/share/glimmerbrook/install_manifest.txt, where
# `make uninstall` finds it. The list is taken from what this install reports, not from the
# build folder's install_manifest.txt, which every other install (a test, cpack) rewrites.
#
#   tools/desktop/install.sh BUILD_FOLDER PREFIX      (DESTDIR is honoured)
set -euo pipefail
build="$1"
prefix="$2"
report="$(cmake --install "$build" --prefix "$prefix" --strip)"
manifest="${DESTDIR:-}$prefix/share/glimmerbrook/install_manifest.txt"
{
  # install(DIRECTORY) reports its folders too; the list holds files only.
  sed -n 's/^-- \(Installing\|Up-to-date\): //p' <<<"$report" | while IFS= read -r f; do
    [ -d "$f" ] || printf '%s\n' "$f"
  done
  echo "$manifest"
} > "$manifest"
again="make uninstall PREFIX=$prefix"
[ -z "${DESTDIR:-}" ] || again="make uninstall DESTDIR=$DESTDIR PREFIX=$prefix"
echo "install: $(wc -l < "$manifest") files under ${DESTDIR:-}$prefix; '$again' removes them"
