# Sourced by the audio benchmarks: a local Icecast server fed by ffmpeg with 128 kbit/s MP3 of
# a 1 kHz sine, or with BENCH_SIGNAL=music of pulsing pink noise, whose spectrum (and so every
# level bar) changes all the time as music's does. Needs $dir (a scratch folder, mode 777).
# start_server <burst-size> sets $url; stop_server ends both processes.
ice=""; src=""
stop_server() { kill $src $ice 2> /dev/null || true; wait $src $ice 2> /dev/null || true; ice=""; src=""; }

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
  local signal=sine=frequency=1000:sample_rate=44100
  [ "${BENCH_SIGNAL:-sine}" = music ] &&
    signal=anoisesrc=color=pink:sample_rate=44100:amplitude=0.3,aformat=channel_layouts=stereo,apulsator=hz=1.5
  ffmpeg -loglevel error -re -f lavfi -i "$signal" -ac 2 \
    -c:a libmp3lame -b:a 128k -content_type audio/mpeg -f mp3 \
    "icecast://source:srcpw@127.0.0.1:$port/m.mp3" < /dev/null & src=$!
  url="http://127.0.0.1:$port/m.mp3"
  until curl -sf -o /dev/null -m 1 -r 0-0 "$url" 2> /dev/null || [ $? -eq 28 ]; do sleep 0.2; done
  sleep 2
}
