#!/usr/bin/env bash
# Instructions per gad_set_state on the level bars' image gadgets and per message pump after a
# tick (which presents), by callgrind: the `same` (nothing changes), `mixed` (one bar in four
# changes at each tick) and `changed` (every bar changes) runs of user32_gadget_image_count.
# The counts stay in <build>/gadget_image_<mode>.out for callgrind_annotate.
# Usage: bench/user32/gadget_image_callgrind.sh <build-dir> [ticks=300] [modes="same mixed changed"]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd); ticks=${2:-300}; modes=${3:-same mixed changed}
for mode in $modes; do
  out="$build/gadget_image_$mode.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='measured_*' \
    "$build/bench/user32/user32_gadget_image_count" "$mode" "$ticks" 20 > /dev/null 2>&1
  total=$(awk '/^summary:/ {print $2}' "$out")
  callgrind_annotate --inclusive=yes "$out" > "$out.txt" 2> /dev/null
  incl() { awk -v f="$1" '$0 ~ f && !n {gsub(",", "", $1); print $1; n = 1}' "$out.txt"; }
  set_total=$(incl 'measured_set ')
  pump_total=$(incl 'measured_pump ')
  sets=$((ticks * 54))
  echo "$mode: $((total / ticks)) per tick; gad_set_state $((${set_total:-0} / sets)) per call," \
    "pump $((${pump_total:-0} / ticks)) per tick"
done
