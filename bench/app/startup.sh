#!/usr/bin/env bash
# Start-up: from launching radiotolk on its own Xvfb screen (SDL display, disk audio, a
# one-station radio.pls in a fresh working folder) until `xdotool search --onlyvisible --pid`
# finds its 250x73 main window (the list window starts hidden); one poll (search and geometry) takes a few ms. Prints each run, then the median.
# Usage: bench/app/startup.sh <build-dir> [runs=5]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd); runs=${2:-5}
player="$build/app/radiotolk"
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool iconv bc; do
  command -v "$tool" > /dev/null || { echo "startup: $tool is not installed"; exit 1; }
done
dir=$(mktemp -d)
source "$here/player_session.sh"
pid=""
trap 'kill $pid 2> /dev/null || true; stop_x; rm -rf "$dir"' EXIT

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
start_x
times=()
for ((r = 1; r <= runs; r++)); do
  mkdir -p "$dir/run$r"; write_pls "$dir/run$r" "http://127.0.0.1:9/none.mp3"
  launch_player "$dir/run$r" "$dir/run$r.raw"
  shown=$(window_of $pid 250 73 10 > /dev/null && now) || { echo "run $r: no window in 10 s"; kill $pid; wait $pid || true; pid=""; continue; }
  kill $pid; wait $pid 2> /dev/null || true; pid=""
  times+=("$(printf '%.3f' "$(echo "$shown - $launched" | bc -l)")")
  echo "run $r: main window after ${times[-1]} s"
done
echo "median start-up to the main window: $(printf '%s\n' "${times[@]}" | median) s"
