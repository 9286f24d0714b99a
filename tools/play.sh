#!/usr/bin/env bash
# `make play`: the game in a window when there is a display. Without one (or when no
# window can be opened on it), the whole story and then every other story script is played
# in the headless host with screenshots, and a contact sheet of them is written; the last
# line printed names the folder that holds it all.
#
#   tools/play.sh BUILD_FOLDER [options for the window host...]
set -euo pipefail

build="${1:-build}"
shift || true
exe="$build/host/glimmerbrook"
if [ ! -x "$exe" ]; then
  echo "play: $exe is not built; 'make play' builds it (alone: cmake --build $build --target glimmerbrook)" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # The window host ends with 1 only when it could not open its window (a display that
  # is set but cannot be reached): the headless run below stands in for it then.
  status=0
  "$exe" "$@" || status=$?
  if [ "$status" -ne 1 ]; then exit "$status"; fi
  echo "play: no window could be opened; playing the story headless instead" >&2
fi

repo="$(cd "$(dirname "$0")/.." && pwd)"
shopt -s nullglob
# The whole story first, from launch, then each level's own script and the others. The
# fragments under story/parts/ are only played where a script includes them.
scripts=()
if [ -f "$repo/story/story.script" ]; then scripts=("$repo/story/story.script"); fi
for script in "$repo"/story/*.script; do
  if [ "$script" != "$repo/story/story.script" ]; then scripts+=("$script"); fi
done
if [ ${#scripts[@]} -eq 0 ]; then
  echo "play: no display, and no story/*.script to play headless" >&2
  exit 1
fi

# A folder of its own for every run, also for two runs within one second.
out="$build/play/$(date +%Y%m%d-%H%M%S)"
if [ -e "$out" ]; then
  n=2
  while [ -e "$out-$n" ]; do n=$((n + 1)); done
  out="$out-$n"
fi
mkdir -p "$out/shots"
# Each script runs in a folder of its own, so the files its capture lines write stay there.
out="$(cd "$out" && pwd)"
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
echo "play: playing ${#scripts[@]} story script(s) headless"
failed=()
for script in "${scripts[@]}"; do
  name="$(basename "$script" .script)"
  # A level's own script (levelN) is played from that level.
  start=()
  if [[ "$name" =~ ^level([1-9]|10)$ ]]; then start=(--start "${BASH_REMATCH[1]}"); fi
  # Each script starts from fresh settings of its own, so the player's own are not touched.
  status=0
  mkdir -p "$out/captures/$name"
  (cd "$out/captures/$name" && "$exe" --headless --script "$script" --seed 1 --data "$out/data/$name" "${start[@]}" \
    --shots "$out/shots/$name" --trace "$out/$name.trace.jsonl") || status=$?
  if [ "$status" -eq 0 ]; then
    echo "play: $name played through"
  else
    echo "play: $name ended with exit status $status (its trace: $out/$name.trace.jsonl)" >&2
    failed+=("$name")
  fi
done

# The screenshots of the scripts that played are worth a look even when one did not, and
# the folder stays the last line, so make adds no line after it.
if [ ${#failed[@]} -gt 0 ]; then
  echo "play: ${#failed[@]} script(s) did not play through: ${failed[*]}" >&2
fi
if "$exe" --contact-sheet "$out/contact-sheet.png" --shots "$out/shots"; then
  echo "play: contact sheet, screenshots and traces are in:"
  echo "$out"
else
  echo "play: no contact sheet; screenshots and traces are in:" >&2
  echo "$out"
  exit 1
fi
