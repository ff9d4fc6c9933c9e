#!/usr/bin/env bash
# Side by side on one local Icecast stream (1 kHz sine, 128 kbit/s MP3): radiotolk-probe and
# mpv, both through SDL's disk output, alternating rounds, once per burst setting of the
# server. Each round prints CPU seconds per minute of playback, peak memory (KiB) and the time
# to the first sound: for radiotolk from the URL call, for mpv from its launch. Then medians.
# Usage: bench/audio/compare_mpv.sh <build-dir> [rounds=5] [seconds=30] [bursts="65536 0"]
set -euo pipefail
build=${1:?build dir}; rounds=${2:-5}; seconds=${3:-30}; bursts=${4:-65536 0}
probe="$build/tools/radiotolk-probe"
here=$(cd "$(dirname "$0")" && pwd)
for tool in icecast2 ffmpeg mpv python3; do
  command -v "$tool" > /dev/null || { echo "compare_mpv: $tool is not installed"; exit 1; }
done
dir=$(mktemp -d); chmod 777 "$dir"
source "$here/icecast_server.sh"
trap 'stop_server; rm -rf "$dir"' EXIT

measure() {  # name, command...: prints "name cpu_s_per_min peak_kib first_sound_s"
  local name=$1; shift
  local raw=$dir/$name.raw
  rm -f "$raw"
  python3 "$here/first_sound.py" "$raw" $((seconds + 5)) > "$dir/$name.first" & local watch=$!
  sleep 0.3  # the watcher is up before the player starts
  local launch; launch=$(date +%s.%N)
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$raw RADIOTOLK_AUDIO=disk \
    /usr/bin/time -o "$dir/$name.time" -f "%U %S %M" "$@" > "$dir/$name.log" 2>&1 || true
  kill $watch 2> /dev/null || true; wait $watch 2> /dev/null || true
  read -r user sys kib < "$dir/$name.time"
  local from=$launch heard first="-"
  [ "$name" = radiotolk ] && from=$(sed -n 's/.*called at \([0-9.]*\).*/\1/p' "$dir/$name.log")
  heard=$(cat "$dir/$name.first")
  [ -n "$heard" ] && [ -n "$from" ] && first=$(echo "$heard - $from" | bc -l | xargs printf '%.3f')
  echo "$name $(echo "($user + $sys) * 60 / $seconds" | bc -l | xargs printf '%.3f') $kib $first"
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "# mpv $(mpv --version | head -1 | cut -d' ' -f2), $rounds rounds of $seconds s"
for burst in $bursts; do
  start_server "$burst"
  echo "## burst-size $burst: name cpu_s_per_min peak_kib first_sound_s"
  results=()
  for ((r = 1; r <= rounds; r++)); do
    results+=("$(measure radiotolk "$probe" "$url" "$seconds")")
    results+=("$(measure mpv mpv --no-config --no-video --really-quiet --ao=sdl --length="$seconds" "$url")")
    printf '%s\n' "${results[@]: -2}"
  done
  for name in radiotolk mpv; do
    col() { printf '%s\n' "${results[@]}" | awk -v n=$name -v c="$1" '$1==n {print $c}' | median; }
    cpu=$(col 2); mem=$(col 3); first=$(col 4)
    echo "median $name (burst $burst): CPU $cpu s per minute, peak memory $((mem / 1024)) MiB, first sound $first s"
  done
  stop_server
done
