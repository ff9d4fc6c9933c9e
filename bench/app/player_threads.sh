#!/usr/bin/env bash
# Where the player's CPU goes, thread by thread: radiotolk on its own Xvfb with the SDL display
# and SDL's disk output, one local Icecast stream (as compare_player_mpv.sh), the list window
# open and the station double-clicked; after 2 s of playback, `seconds` more are measured.
# Per thread: time on CPU (schedstat), user and system time (stat) in seconds per minute of
# playback, and context switches per second.
# Usage: bench/app/player_threads.sh <build-dir> [seconds=30]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd); seconds=${2:-30}
player="$build/app/radiotolk"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/player_session.sh"
bench_start player_threads icecast2 ffmpeg python3 Xvfb xdotool iconv bc
hz=$(getconf CLK_TCK)

play_session || exit 1

# tid name on_cpu_ns utime stime switches
snapshot() {
  for t in /proc/$pid/task/*; do
    printf '%s %s %s %s %s\n' "${t##*/}" "$(tr ' ' _ < "$t/comm")" "$(cut -d' ' -f1 "$t/schedstat")" \
      "$(awk '{print $14, $15}' "$t/stat")" \
      "$(awk '/ctxt_switches/ {s += $2} END {print s}' "$t/status")"
  done | sort
}
snapshot > "$dir/before"
sleep "$seconds"
snapshot > "$dir/after"

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $seconds s"
echo "## tid name on_cpu_s_per_min user_s_per_min system_s_per_min switches_per_s"
join "$dir/before" "$dir/after" | awk -v s="$seconds" -v hz="$hz" '{
  printf "%s %s %.3f %.3f %.3f %.0f\n", $1, $2, ($8 - $3) / 1e9 * 60 / s, ($9 - $4) / hz * 60 / s,
    ($10 - $5) / hz * 60 / s, ($11 - $6) / s
}' | sort -k3 -g -r > "$dir/threads"
cat "$dir/threads"
awk '{ total += $3 } END { printf "total on CPU: %.3f s per minute\n", total }' "$dir/threads"
