#!/usr/bin/env bash
# `make fuzz`: runs every fuzz target of a -DGB_FUZZ=ON build for a set time each.
#
#   tools/fuzz.sh BUILD_FOLDER SECONDS
#
# New inputs go to BUILD_FOLDER/fuzz/corpus/<target>; an input that makes a target fail is
# written to BUILD_FOLDER/fuzz/crashes/. Copy it into tests/fuzz/corpus/<target>/ (and fix
# the fault): every build then replays it as a test.
#
# What the targets themselves print (the game's error lines, one an input) is dropped:
# -close_fd_mask=3 closes their standard output and error, while libFuzzer keeps its own
# lines and the sanitizers' reports. A run's log stays a few megabytes.
set -euo pipefail

build="${1:-build-fuzz}"
seconds="${2:-60}"
repo="$(cd "$(dirname "$0")/.." && pwd)"
failed=()
while read -r name folders; do
  [[ "$name" == fuzz_* ]] || continue
  work="$build/fuzz/corpus/$name"
  mkdir -p "$work" "$build/fuzz/crashes"
  seeds=()
  for f in $folders; do seeds+=("$repo/$f"); done
  echo "fuzz: $name for ${seconds}s"
  if ! "$build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=3 \
      -artifact_prefix="$build/fuzz/crashes/$name-" "$work" "${seeds[@]}" 2>"$build/fuzz/$name.log"; then
    echo "fuzz: $name failed; see $build/fuzz/$name.log and $build/fuzz/crashes/" >&2
    failed+=("$name")
  fi
  grep -E "stat::number_of_executed_units" "$build/fuzz/$name.log" || true
done < "$repo/tests/fuzz/corpora.txt"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} target(s) failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: every target ran ${seconds}s without a failure"
