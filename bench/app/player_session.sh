# Sourced by the player benchmarks: an Xvfb screen and the player started on it in a scratch
# working folder with a one-station radio.pls. Needs $dir (a scratch folder) and $player (the
# radiotolk binary). start_x sets DISPLAY; stop_x ends it.
xvfb=""
start_x() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -br 3> "$dir/display" \
    > "$dir/xvfb.log" 2>&1 & xvfb=$!
  until [ -s "$dir/display" ]; do sleep 0.05; done
  export DISPLAY=":$(tr -d '\n' < "$dir/display")"
}
stop_x() { kill $xvfb 2> /dev/null || true; wait $xvfb 2> /dev/null || true; xvfb=""; }

now() { date +%s.%N; }

# write_pls <folder> <url>: the station list in Windows-1251, one station in "Всё подряд".
write_pls() {
  printf '[Всё подряд]\r\nNumberOfEntries=1\r\nFile1=%s\r\nTitle1=%s\r\nVersion=2\r\n' "$2" "$2" |
    iconv -f UTF-8 -t CP1251 > "$1/radio.pls"
}

# launch_player <folder> <disk-file>: starts radiotolk there on the SDL display; sets $pid and
# $launched (epoch seconds just before the start).
launch_player() {
  mkdir -p "$1/windows"
  launched=$(now)
  (cd "$1" && RADIOTOLK_DISPLAY=sdl RADIOTOLK_WINDIR="$1/windows" RADIOTOLK_AUDIO=disk \
    SDL_DISKAUDIOFILE="$2" exec "$player" > "$1/radiotolk.log" 2>&1) & pid=$!
}

# window_of <pid> <w> <h> <timeout-s>: prints "id x y" of the pid's visible window of that size.
window_of() {
  local until id; until=$(echo "$(now) + $4" | bc -l)
  while (( $(echo "$(now) < $until" | bc -l) )); do
    for id in $(xdotool search --onlyvisible --pid "$1" 2> /dev/null); do
      local geo; geo=$(xdotool getwindowgeometry --shell "$id" 2> /dev/null) || continue
      local X="" Y="" WIDTH="" HEIGHT=""; eval "$geo"
      if [ "$WIDTH" = "$2" ] && [ "$HEIGHT" = "$3" ]; then echo "$id $X $Y"; return 0; fi
    done
  done
  return 1
}

# play_first_station: with the player ($pid) started, waits for its main window, opens the list
# window with the playlist button and double-clicks the first station; false (with a message)
# when a window does not show.
play_first_station() {
  local main list
  main=$(window_of $pid 250 73 10) || { echo "no main window" >&2; return 1; }
  set -- $main
  sleep 0.5
  xdotool mousemove $(($2 + 116)) $(($3 + 61)) && sleep 0.05
  xdotool mousemove $(($2 + 117)) $(($3 + 61)) click 1
  list=$(window_of $pid 250 330 10) || { echo "no list window" >&2; return 1; }
  set -- $list
  sleep 0.5
  xdotool mousemove $(($2 + 48)) $(($3 + 27))
  xdotool mousemove $(($2 + 49)) $(($3 + 27)) click --repeat 2 --delay 80 1
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hwm_kib() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# play_session: an Xvfb screen, the local Icecast (icecast_server.sh sourced) and the player
# playing its one station for 2 s; sets $pid; false when a window does not show. The caller's
# trap ends them: kill $pid; stop_server; stop_x.
play_session() {
  start_x
  start_server 65536
  local work=$dir/player; mkdir -p "$work"; write_pls "$work" "$url"
  launch_player "$work" "$dir/out.raw"
  play_first_station && sleep 2
}

# bench_start <bench-name> <tool>...: for the benchmarks that stream: checks the tools and
# $player, makes $dir (a scratch folder the Icecast server may write), loads the local Icecast
# helpers (icecast_server.sh) and ends the player, the server and the screen at exit.
bench_start() {
  local name=$1 tool; shift
  for tool in "$@"; do
    command -v "$tool" > /dev/null || { echo "$name: $tool is not installed"; exit 1; }
  done
  [ -x "$player" ] || { echo "$name: no $player"; exit 1; }
  dir=$(mktemp -d); chmod 777 "$dir"
  source "$(dirname "${BASH_SOURCE[0]}")/../audio/icecast_server.sh"
  pid=""
  trap 'kill $pid 2> /dev/null || true; stop_server; stop_x; rm -rf "$dir"' EXIT
}
