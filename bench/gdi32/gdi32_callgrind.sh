#!/usr/bin/env bash
# Instructions per display tick of GDI's hot paths (gdi32_count.cpp), each counted alone by
# callgrind: the 57 image DCs of a tick's drawings (the Win32 way, and in one call as the
# runtime makes them), the 57 image-control copies into a window surface
# (rt::gdi::draw_bitmap), 57 level-bar columns alone and 57 DIBSECTION queries.
# Usage: bench/gdi32/gdi32_callgrind.sh <build-dir> [ticks=300]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd); ticks=${2:-300}
out=$(mktemp); trap 'rm -f "$out"' EXIT
for what in image_dcs image_dcs_in_one_call draw_bitmaps bar_bitmaps dib_queries; do
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="measured_$what" \
    "$build/bench/gdi32/gdi32_count" "$ticks" > /dev/null 2>&1
  total=$(awk '/^summary:/ {print $2}' "$out")
  echo "$what: $total instructions in $ticks ticks, $((total / ticks)) per tick, $((total / ticks / 57)) per call"
done
