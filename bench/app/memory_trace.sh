#!/usr/bin/env bash
# The player's memory over a long stream: radiotolk on its own Xvfb screen with the SDL display
# plays one local Icecast stream (1 kHz sine, 128 kbit/s MP3) through SDL's disk output, the
# list window open, the 35 ms display running; VmRSS and VmHWM are sampled every `step`
# seconds. Prints one line per sample and, at the end, the RSS range after the first minute.
# Usage: bench/app/memory_trace.sh <build-dir> [minutes=10] [step=10]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd); minutes=${2:-10}; step=${3:-10}
player="$build/app/radiotolk"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/player_session.sh"
bench_start memory_trace icecast2 ffmpeg python3 Xvfb xdotool iconv bc curl

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
start_x
start_server 65536
work=$dir/player; mkdir -p "$work"; write_pls "$work" "$url"
launch_player "$work" /dev/null
play_first_station || exit 1
started=$(now)
echo "## seconds rss_kib hwm_kib cpu_s"
samples=()
end=$(echo "$started + $minutes * 60" | bc -l)
while (( $(echo "$(now) < $end" | bc -l) )); do
  sleep "$step"
  kill -0 $pid 2> /dev/null || { echo "memory_trace: the player ended"; exit 1; }
  t=$(printf '%.0f' "$(echo "$(now) - $started" | bc -l)")
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status"); hwm=$(hwm_kib $pid)
  cpu=$(printf '%.2f' "$(echo "$(cpu_ticks $pid) / $(getconf CLK_TCK)" | bc -l)")
  echo "$t $rss $hwm $cpu"
  (( t >= 60 )) && samples+=("$rss")
done
if [ ${#samples[@]} -gt 0 ]; then
  lo=$(printf '%s\n' "${samples[@]}" | sort -n | head -1)
  hi=$(printf '%s\n' "${samples[@]}" | sort -n | tail -1)
  echo "after the first minute: RSS $lo..$hi KiB (spread $((hi - lo)) KiB over ${#samples[@]} samples)"
fi
