#!/usr/bin/env bash
# Instructions of the drawing in one display tick as playback draws it (bench/image/display_tick.h:
# changing level bars, the time read-out), without windows: callgrind counts only
# `measured_ticks`, which makes `ticks` ticks after a warm-up.
# Usage: bench/image/draw_tick_callgrind.sh <build-dir> [ticks=1000]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd); ticks=${2:-1000}
out=$(mktemp); trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect=measured_ticks \
  "$build/bench/image/image_draw_tick_count" "$ticks" 100 > /dev/null 2>&1
total=$(awk '/^summary:/ {print $2}' "$out")
echo "drawing: $total instructions in $ticks ticks, $((total / ticks)) per tick"
