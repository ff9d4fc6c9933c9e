#!/usr/bin/env bash
# Instructions per `display_tick` (headless display, null audio, player started and idle):
# callgrind counts only `measured_ticks`, which makes `ticks` calls after a warm-up.
# Usage: bench/app/display_tick_callgrind.sh <build-dir> [ticks=1000]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd); ticks=${2:-1000}
out=$(mktemp); trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect=measured_ticks \
  "$build/bench/app/app_display_tick_count" "$ticks" 200 > /dev/null 2>&1
total=$(awk '/^summary:/ {print $2}' "$out")
echo "display_tick: $total instructions in $ticks ticks, $((total / ticks)) per tick"
