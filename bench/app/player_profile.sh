#!/usr/bin/env bash
# Where the player's main thread spends its time during playback, kernel included: the same
# session as player_threads.sh (own Xvfb, SDL display, SDL's disk output, one local Icecast
# stream, the station double-clicked), then `seconds` of perf sampling (cpu-clock, 20 kHz) of
# the main thread. Prints the share per library, per function and per system call path; the
# samples stay in <build>/player_profile.data for `perf report -i`.
# Usage: bench/app/player_profile.sh <build-dir> [seconds=20]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd); seconds=${2:-20}
player="$build/app/radiotolk"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/player_session.sh"
bench_start player_profile icecast2 ffmpeg python3 Xvfb xdotool iconv bc perf
data="$build/player_profile.data"

play_session || exit 1
perf record -q -e cpu-clock -F 20000 -g -t "$pid" -o "$data" -- sleep "$seconds" > /dev/null 2>&1

report() { perf report -i "$data" --stdio "$@" 2> /dev/null | grep -v '^#' | grep -v '^$'; }
echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $seconds s"
echo "## main thread by library"
report --no-children --sort dso -g none | head -12
echo "## main thread by function (self)"
report --no-children --sort sym -g none | head -40
echo "## kernel paths (with what they call)"
report --children --sort sym -g none | grep -E '\[k\] (__x64_sys_|do_writev|unix_stream|schedule$|exc_page_fault)' | head -20
