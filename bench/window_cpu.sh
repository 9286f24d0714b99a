#!/bin/sh
# What the window host costs the processor, under Xvfb: the share of one core that the
# game's process used over a fixed interval, read from /proc/PID/stat.
#
#   bench/window_cpu.sh GLIMMERBROOK [accelerated|software] [SECONDS] [GAME OPTIONS...]
#   bench/window_cpu.sh build/host/glimmerbrook software 20 --start 2
#
# The first 8 s (start-up, the splash, a level's loading screen) are left out. The game
# runs pinned to cores 0 and 1 (CORES= to change), without sound.
set -eu
game=$1; renderer=${2:-accelerated}; seconds=${3:-20}
shift $(( $# < 3 ? $# : 3 ))
cores=${CORES:-0,1}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
if [ "$renderer" = software ]; then export SDL_RENDER_DRIVER=software; fi
export SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
  cores=$1 game=$2 data=$3 seconds=$4; shift 4
  taskset -c "$cores" "$game" --mute --data "$data" "$@" >/dev/null 2>&1 &
  pid=$!
  ticks() { awk "{ print \$14 + \$15 }" /proc/$pid/stat; }
  sleep 8; a=$(ticks); t0=$(date +%s.%N)
  sleep "$seconds"; b=$(ticks); t1=$(date +%s.%N)
  kill $pid; wait $pid 2>/dev/null || true
  echo "$a $b $t0 $t1 $(getconf CLK_TCK)" | awk "{ printf \"%.1f %% of a core\n\", 100 * (\$2 - \$1) / \$5 / (\$4 - \$3) }"
' sh "$cores" "$game" "$data" "$seconds" "$@"
