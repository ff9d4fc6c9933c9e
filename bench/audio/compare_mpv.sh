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
ice=""; src=""
stop_server() { kill $src $ice 2> /dev/null || true; wait $src $ice 2> /dev/null || true; }
trap 'stop_server; rm -rf "$dir"' EXIT

start_server() {  # burst-size; sets url
  local burst=$1 port owner=""
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  [ "$(id -u)" -eq 0 ] && owner="<changeowner><user>nobody</user><group>nogroup</group></changeowner>"
  cat > "$dir/icecast.xml" <<XML
<icecast><hostname>127.0.0.1</hostname>
<limits><clients>8</clients><sources>2</sources><burst-size>$burst</burst-size></limits>
<authentication><source-password>srcpw</source-password><admin-user>admin</admin-user>
<admin-password>adminpw</admin-password></authentication>
<listen-socket><port>$port</port><bind-address>127.0.0.1</bind-address></listen-socket>
<paths><basedir>$dir</basedir><logdir>$dir</logdir><webroot>/usr/share/icecast2/web</webroot>
<adminroot>/usr/share/icecast2/admin</adminroot></paths>
<logging><errorlog>error.log</errorlog><loglevel>1</loglevel></logging>
<security><chroot>0</chroot>$owner</security></icecast>
XML
  icecast2 -c "$dir/icecast.xml" > /dev/null 2>&1 & ice=$!
  sleep 1
  ffmpeg -loglevel error -re -f lavfi -i sine=frequency=1000:sample_rate=44100 -ac 2 \
    -c:a libmp3lame -b:a 128k -content_type audio/mpeg -f mp3 \
    "icecast://source:srcpw@127.0.0.1:$port/m.mp3" < /dev/null & src=$!
  url="http://127.0.0.1:$port/m.mp3"
  until curl -sf -o /dev/null -m 1 -r 0-0 "$url" 2> /dev/null || [ $? -eq 28 ]; do sleep 0.2; done
  sleep 2
}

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
