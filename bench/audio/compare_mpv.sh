#!/usr/bin/env bash
# Side by side on one local Icecast stream (1 kHz sine, 128 kbit/s MP3): radiotolk-probe and
# mpv, both through SDL's disk output, alternating rounds. Prints CPU seconds per minute of
# playback and peak memory for each round, then the medians.
# Usage: bench/audio/compare_mpv.sh <build-dir> [rounds=5] [seconds=30] [burst-size=65536]
set -euo pipefail
build=${1:?build dir}; rounds=${2:-5}; seconds=${3:-30}; burst=${4:-65536}
probe="$build/tools/radiotolk-probe"
for tool in icecast2 ffmpeg mpv; do
  command -v "$tool" > /dev/null || { echo "compare_mpv: $tool is not installed"; exit 1; }
done
dir=$(mktemp -d); chmod 777 "$dir"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
owner=""; [ "$(id -u)" -eq 0 ] && owner="<changeowner><user>nobody</user><group>nogroup</group></changeowner>"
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
trap 'kill $src $ice 2> /dev/null; rm -rf "$dir"' EXIT
url="http://127.0.0.1:$port/m.mp3"
until curl -sf -o /dev/null -m 1 -r 0-0 "$url" 2> /dev/null || [ $? -eq 28 ]; do sleep 0.2; done
sleep 2

measure() {  # name, command...: prints "name cpu_s_per_min peak_kib"
  local name=$1; shift
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$dir/$name.raw RADIOTOLK_AUDIO=disk \
    /usr/bin/time -o "$dir/$name.time" -f "%U %S %M" "$@" > "$dir/$name.log" 2>&1 || true
  read -r user sys kib < "$dir/$name.time"
  echo "$name $(echo "($user + $sys) * 60 / $seconds" | bc -l | xargs printf '%.3f') $kib"
}
results=()
for ((r = 1; r <= rounds; r++)); do
  results+=("$(measure radiotolk "$probe" "$url" "$seconds")")
  grep -m1 opened "$dir/radiotolk.log" | sed 's/^/  radiotolk /'
  results+=("$(measure mpv mpv --no-config --no-video --really-quiet --ao=sdl --length="$seconds" "$url")")
  printf '%s\n' "${results[@]: -2}"
done
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for name in radiotolk mpv; do
  cpu=$(printf '%s\n' "${results[@]}" | awk -v n=$name '$1==n {print $2}' | median)
  mem=$(printf '%s\n' "${results[@]}" | awk -v n=$name '$1==n {print $3}' | median)
  echo "median $name: CPU ${cpu} s per minute, peak memory $((mem / 1024)) MiB"
done
