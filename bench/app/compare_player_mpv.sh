#!/usr/bin/env bash
# The whole player against mpv on one local Icecast stream (1 kHz sine, 128 kbit/s MP3), both
# through SDL's disk output, alternating rounds. radiotolk runs on its own Xvfb screen with the
# SDL display: the main window, the list window opened with the playlist button, a double click
# on the station's row, then `seconds` of playback with the 35 ms display running.
# Per round: CPU seconds per minute of playback (utime+stime from /proc/<pid>/stat; radiotolk
# counted from the double click, mpv from its launch), peak memory (VmHWM, KiB), time to the
# first non-silent sample in the disk file (radiotolk from the end of the double click, mpv from
# its launch) and, for radiotolk, launch to the main window found by `xdotool search`.
# Usage: bench/app/compare_player_mpv.sh <build-dir> [rounds=5] [seconds=30] [burst=65536]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd); rounds=${2:-5}; seconds=${3:-30}; burst=${4:-65536}
player="$build/app/radiotolk"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/player_session.sh"
bench_start compare_player_mpv icecast2 ffmpeg mpv python3 Xvfb xdotool iconv bc
hz=$(getconf CLK_TCK)

fmt() { printf '%.3f' "$(echo "$1" | bc -l)"; }

round_player() {  # prints "radiotolk cpu_s_per_min peak_kib first_sound_s main_window_s"
  local work=$dir/player$1 raw=$dir/player$1.raw main list shown clicked t0 heard first="-" watch
  mkdir -p "$work"; write_pls "$work" "$url"
  launch_player "$work" "$raw"
  if ! shown=$(window_of $pid 250 73 10 > /dev/null && now); then
    echo "radiotolk: no window in 10 s (round $1)" >&2
    kill -0 $pid 2> /dev/null || echo "radiotolk: it had ended" >&2
    tail -5 "$work/radiotolk.log" >&2; kill $pid; wait $pid 2> /dev/null || true
    pid=""; return 1
  fi
  main=$(window_of $pid 250 73 10) || { echo "radiotolk: no main window" >&2; return 1; }
  set -- $main
  sleep 0.5
  xdotool mousemove $(($2 + 116)) $(($3 + 61)) && sleep 0.05
  xdotool mousemove $(($2 + 117)) $(($3 + 61)) click 1
  list=$(window_of $pid 250 330 10) || { echo "radiotolk: no list window" >&2; return 1; }
  set -- $list
  sleep 0.5
  python3 "$here/../audio/first_sound.py" "$raw" $((seconds + 5)) > "$dir/first" & watch=$!
  sleep 0.3
  xdotool mousemove $(($2 + 48)) $(($3 + 27))
  t0=$(cpu_ticks $pid)
  xdotool mousemove $(($2 + 49)) $(($3 + 27)) click --repeat 2 --delay 80 1
  clicked=$(now)
  sleep "$seconds"
  local cpu; cpu=$(( $(cpu_ticks $pid) - t0 )); local kib; kib=$(hwm_kib $pid)
  kill $pid; wait $pid 2> /dev/null || true; pid=""
  kill $watch 2> /dev/null || true; wait $watch 2> /dev/null || true
  heard=$(cat "$dir/first")
  [ -n "$heard" ] && first=$(fmt "$heard - $clicked")
  echo "radiotolk $(fmt "$cpu / $hz * 60 / $seconds") $kib $first $(fmt "$shown - $launched")"
}

round_mpv() {  # prints "mpv cpu_s_per_min peak_kib first_sound_s"
  local raw=$dir/mpv$1.raw launch heard first="-" watch
  python3 "$here/../audio/first_sound.py" "$raw" $((seconds + 5)) > "$dir/first" & watch=$!
  sleep 0.3
  launch=$(now)
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$raw \
    mpv --no-config --no-video --really-quiet --ao=sdl "$url" > "$dir/mpv.log" 2>&1 & pid=$!
  sleep "$seconds"
  local cpu; cpu=$(cpu_ticks $pid); local kib; kib=$(hwm_kib $pid)
  kill $pid; wait $pid 2> /dev/null || true; pid=""
  kill $watch 2> /dev/null || true; wait $watch 2> /dev/null || true
  heard=$(cat "$dir/first")
  [ -n "$heard" ] && first=$(fmt "$heard - $launch")
  echo "mpv $(fmt "$cpu / $hz * 60 / $seconds") $kib $first"
}

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "# mpv $(mpv --version | head -1 | cut -d' ' -f2), $rounds rounds of $seconds s, burst-size $burst"
start_x
start_server "$burst"
echo "## name cpu_s_per_min peak_kib first_sound_s [main_window_s]"
results=()
for ((r = 1; r <= rounds; r++)); do
  line=$(round_player $r) || line=$(round_player $r.retry) || { echo "round $r failed"; continue; }
  results+=("$line")
  results+=("$(round_mpv $r)")
  printf '%s\n' "$line" "${results[-1]}"
done
for name in radiotolk mpv; do
  col() { printf '%s\n' "${results[@]}" | awk -v n=$name -v c="$1" '$1==n {print $c}' | median; }
  cpu=$(col 2); mem=$(col 3); first=$(col 4)
  line="median $name: CPU $cpu s per minute, peak memory $((mem / 1024)) MiB, first sound $first s"
  [ $name = radiotolk ] && line="$line, main window $(col 5) s after launch"
  echo "$line"
done
