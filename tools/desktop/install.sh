#!/usr/bin/env bash
# `make install`: the game's install rules under PREFIX with the executable stripped, and
# the list of installed files kept as PREFIX/share/glimmerbrook/install_manifest.txt, where
# `make uninstall` finds it. The list is taken from what this install reports, not from the
# build folder's install_manifest.txt, which every other install (a test, cpack) rewrites.
# The folders this install had to make are listed too (with a trailing /), so that
# uninstall can take away those left empty and no other.
#
#   tools/desktop/install.sh BUILD_FOLDER PREFIX      (DESTDIR is honoured)
set -euo pipefail
build="$1"
prefix="$(realpath -ms "$2")"
root="${DESTDIR:-}$prefix"
own="$root/share/glimmerbrook"
manifest="$own/install_manifest.txt"

# The folders there before the install, down to the deepest one the install rules use (the
# icon theme's share/icons/hicolor/SIZE/apps). The game's own folder is taken away whole.
depth=5
before="$(mktemp)"
trap 'rm -f "$before"' EXIT
if [ -d "$root" ]; then
  find "$root" -mindepth 1 -maxdepth "$depth" \( -path "$own" -prune -o -type d \) -printf '%p/\n' | sort >"$before"
fi
# A second install over the first keeps the first one's folders as its own.
made_earlier=""
if [ -f "$manifest" ]; then made_earlier="$(grep '/$' "$manifest" || true)"; fi

report="$(cmake --install "$build" --prefix "$prefix" --strip)"
# install(DIRECTORY) reports its folders too; the list holds files only.
files="$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' <<<"$report" | while IFS= read -r f; do
  [ -d "$f" ] || printf '%s\n' "$f"
done)"

# Every folder above an installed file, up to PREFIX (kept), and no deeper than the list
# above reaches; within the game's own folder only that folder itself.
folders() {
  while IFS= read -r f; do
    d="${f%/*}"
    case "$d/" in "$own"/*) d="$own" ;; esac
    while [ "${#d}" -gt "${#root}" ]; do
      rest="${d#"$root"/}"
      slashes="${rest//[^\/]/}"
      [ "${#slashes}" -ge "$depth" ] || printf '%s/\n' "$d"
      d="${d%/*}"
    done
  done
}
{
  printf '%s\n' "$files"
  echo "$manifest"
  {
    folders <<<"$files" | sort -u | comm -23 - "$before"
    [ -z "$made_earlier" ] || printf '%s\n' "$made_earlier"
  } | sort -u
} >"$manifest"
again="make uninstall PREFIX=$prefix"
[ -z "${DESTDIR:-}" ] || again="make uninstall DESTDIR=$DESTDIR PREFIX=$prefix"
echo "install: $(grep -vc '/$' "$manifest") files under $root; '$again' removes them"
