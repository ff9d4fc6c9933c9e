#!/usr/bin/env bash
# Instructions of the real player during playback, by callgrind: the same session as
# player_threads.sh (own Xvfb, SDL display, SDL's disk output, one local Icecast stream, the
# station double-clicked), counted for `seconds` once playback runs. Prints the instructions
# per display tick with what the tick calls, and per second for the decoding and the audio
# output threads. Set BENCH_SIGNAL=music for level bars that change (see icecast_server.sh).
# The counts stay in <build>/player_callgrind.out for callgrind_annotate.
# Usage: bench/app/player_callgrind.sh <build-dir> [seconds=20]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd); seconds=${2:-20}
player="$build/app/radiotolk"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/player_session.sh"
bench_start player_callgrind icecast2 ffmpeg python3 Xvfb xdotool iconv bc valgrind
out="$build/player_callgrind.out"; rm -f "$out"
# Under valgrind the player starts slowly: counting begins when playback runs.
printf '#!/bin/sh\nexec valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=%s %s\n' \
  "$out" "$player" > "$dir/player.sh"
chmod +x "$dir/player.sh"; player="$dir/player.sh"

play_session || exit 1
sleep 2
callgrind_control -i on "$pid" > /dev/null
sleep "$seconds"
callgrind_control -i off "$pid" > /dev/null
kill "$pid"; wait "$pid" 2> /dev/null || true; pid=""

annotate() { callgrind_annotate --inclusive=yes "$@" "$out" 2> /dev/null; }
ticks=$(annotate --tree=caller | sed -n 's/.*< .*DispatchMessageA.*(\([0-9,]*\)x).*/\1/p' | head -1 | tr -d ,)
# per <divisor>: callgrind_annotate's lines as "count/divisor  what".
per() {
  sed -E 's/^ *([0-9,]+) +\( *[0-9.]+%\) +/\1 /' |
    awk -v d="$1" '{n = $1; gsub(",", "", n); printf "%10d  %s\n", n / d, substr($0, length($1) + 2)}'
}
echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $seconds s, $ticks display ticks"
echo "## instructions per display tick"
annotate --tree=calling | awk '/\* .*display_tick\(.*\[/ {p = 1} p && /^$/ {p = 0} p' |
  cut -c1-160 | per "$ticks" | awk 'NR <= 16'
echo "## instructions per second, by thread"
annotate | grep -E '^ *[0-9,]+ .*(display_tick\(|decode_loop\(\)|output_sdl.cpp:.*pull\().*\[' | cut -c1-140 |
  per "$seconds"
