#!/usr/bin/env bash
# make cross-check: the phone's configuration built for aarch64-linux-gnu with Debian's
# cross compiler, its library checked (64-bit ARM, every segment aligned to 16 KB pages),
# and every story script played by its player under qemu-user; each trace must equal the
# desktop build's (tools/cross/compare.py says how). Needs the desktop build (its asset
# pack, its player) in DESKTOP.
#   tools/cross/check.sh DESKTOP CROSS JOBS
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
# Folders as given (relative to where this was started, or absolute), by default the
# repository's own; absolute from here on, as the steps below run in the repository.
desktop=$(realpath -m "${1:-$repo/build}")
cross=$(realpath -m "${2:-$repo/build-aarch64}")
jobs=${3:-2}
cd "$repo"

tools/setup-cross.sh
cmake -S . -B "$cross" -G Ninja -DCMAKE_TOOLCHAIN_FILE=tools/cross/aarch64-linux-gnu.cmake \
  -DGB_PHONE=ON -DGB_PHONE_PLAYER=ON -DGB_ASSET_PACK="$desktop/assets" >/dev/null
cmake --build "$cross" -j "$jobs"

library="$cross/jni/libglimmerbrook.so"
readelf -hW "$library" | grep -q 'Machine:.*AArch64' || { echo "cross-check: $library is not for aarch64"; exit 1; }
if readelf -lW "$library" | awk '$1 == "LOAD" && $NF != "0x4000" { bad = 1 } END { exit !bad }'; then
  echo "cross-check: $library has a segment not aligned to 16 KB pages"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pack="$cross/pack"
failed=0
for script in story/*.script; do
  name=$(basename "$script" .script)
  args=(--headless --script "$script" --seed 1 --assets "$pack" --audio-backend phone)
  [[ $name =~ ^level([1-9]|10)$ ]] && args+=(--start "${BASH_REMATCH[1]}")
  for side in x86 arm; do mkdir -p "$work/$side/$name"; done
  "$desktop/host/glimmerbrook" "${args[@]}" --data "$work/x86/$name/data" --trace "$work/x86/$name/trace.jsonl"
  qemu-aarch64 "$cross/host/glimmerbrook" "${args[@]}" --data "$work/arm/$name/data" \
    --trace "$work/arm/$name/trace.jsonl"
  if why=$(python3 tools/cross/compare.py "$work/x86/$name/trace.jsonl" "$work/arm/$name/trace.jsonl" \
             "$work/x86/$name" "$work/arm/$name"); then
    echo "cross-check: $name: the same on aarch64"
  else
    echo "cross-check: $name: differs on aarch64: $why"
    failed=1
  fi
done
exit $failed
