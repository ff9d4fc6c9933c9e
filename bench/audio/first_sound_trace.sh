#!/usr/bin/env bash
# Where radiotolk's first sound waits on a local Icecast stream: runs radiotolk-probe with
# RADIOTOLK_AUDIO_TRACE=1 through SDL's disk output, several rounds, and prints each start-up
# mark (and the first non-silent byte reaching the disk file) in seconds after the URL call.
# A bare socket (raw_listener.py) joins at the same moment, for the server's own share.
# Usage: bench/audio/first_sound_trace.sh <build-dir> [rounds=5] [burst=0]
set -euo pipefail
build=${1:?build dir}; rounds=${2:-5}; burst=${3:-0}
probe="$build/tools/radiotolk-probe"
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d); chmod 777 "$dir"
source "$here/icecast_server.sh"
trap 'stop_server; rm -rf "$dir"' EXIT

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg), burst-size $burst"
start_server "$burst"
for ((r = 1; r <= rounds; r++)); do
  raw=$dir/r.raw; rm -f "$raw"
  python3 "$here/first_sound.py" "$raw" 8 > "$dir/first" & watch=$!
  sleep 0.3
  python3 "$here/raw_listener.py" "$url" 3 > "$dir/raw" & rawpid=$!
  RADIOTOLK_AUDIO_TRACE=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$raw RADIOTOLK_AUDIO=disk \
    "$probe" "$url" 2 > /dev/null 2> "$dir/trace" || true
  wait $watch $rawpid 2> /dev/null || true
  cat "$dir/raw" >> "$dir/trace"
  [ -s "$dir/first" ] && echo "audio-trace $(cat "$dir/first") sound in the disk file" >> "$dir/trace"
  echo "## round $r"
  grep '^audio-trace' "$dir/trace" | sort -k2 -g |
    awk '$3 == "url" { t0 = $2 } { t[NR] = $2; $1 = $2 = ""; w[NR] = $0 }
         END { for (i = 1; i <= NR; i++) printf "%7.3f %s\n", t[i] - t0, w[i] }'
  sleep 1
done
