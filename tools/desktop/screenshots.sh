#!/usr/bin/env bash
# The metainfo's screenshots, taken from the screenshots of a `make play` run (the ones on
# its contact sheet): each image the metainfo names, NAME.png, is the shot of the story's
# capture line "capture NAME", copied into OUT_DIR to be published at GB_SCREENSHOT_URL.
#
#   tools/desktop/screenshots.sh PLAY_FOLDER OUT_DIR
set -euo pipefail
play="${1:?usage: screenshots.sh PLAY_FOLDER OUT_DIR}"
out="${2:?usage: screenshots.sh PLAY_FOLDER OUT_DIR}"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"
status=0
for name in $(grep -o '@GB_SCREENSHOT_URL@/[A-Za-z0-9._-]*\.png' "$here"/*.metainfo.xml.in | sed 's|.*/||; s|\.png$||'); do
  # The whole story's shot first, then a level's own.
  shot=""
  for f in "$play"/shots/story/*-capture-"$name".png "$play"/shots/*/*-capture-"$name".png; do
    if [ -f "$f" ]; then shot="$f"; break; fi
  done
  if [ -z "$shot" ]; then
    echo "screenshots: no shot of 'capture $name' in $play/shots" >&2
    status=1
    continue
  fi
  cp "$shot" "$out/$name.png"
  echo "screenshots: $name.png from $shot"
done
exit $status
