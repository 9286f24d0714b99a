#!/usr/bin/env bash
# `make play`: the game in a window when there is a display. Without one, every story
# script is played in the headless host with screenshots, and a contact sheet of them is
# written; the last line printed names the folder that holds it all.
#
#   tools/play.sh BUILD_FOLDER [options for the window host...]
set -euo pipefail

build="${1:-build}"
shift || true
exe="$build/host/glimmerbrook"
if [ ! -x "$exe" ]; then
  echo "play: $exe is not built; run 'make build' first" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi

repo="$(cd "$(dirname "$0")/.." && pwd)"
shopt -s nullglob
scripts=("$repo"/story/*.script)
if [ ${#scripts[@]} -eq 0 ]; then
  echo "play: no display, and no story/*.script to play headless" >&2
  exit 1
fi

out="$build/play/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out/shots"
echo "play: no display; playing ${#scripts[@]} story script(s) headless"
failed=0
for script in "${scripts[@]}"; do
  name="$(basename "$script" .script)"
  # A level's own script (levelN) is played from that level.
  start=()
  if [[ "$name" =~ ^level([1-9]|10)$ ]]; then start=(--start "${BASH_REMATCH[1]}"); fi
  # Each script starts from fresh settings of its own, so the player's own are not touched.
  if "$exe" --headless --script "$script" --seed 1 --data "$out/data/$name" "${start[@]}" \
       --shots "$out/shots/$name" --trace "$out/$name.trace.jsonl"; then
    echo "play: $name played through"
  else
    echo "play: $name ended with exit status $?" >&2
    failed=1
  fi
done

if "$exe" --contact-sheet "$out/contact-sheet.png" --shots "$out/shots"; then
  echo "play: contact sheet, screenshots and traces are in:"
else
  echo "play: no contact sheet; screenshots and traces are in:" >&2
  failed=1
fi
echo "$out"
exit "$failed"
