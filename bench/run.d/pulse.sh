# The sound-server outputs, each on private servers with a 44.1 kHz null sink
# (sourced by bench/run: uses median and $dir). Every figure is printed once
# per server, its name ending in:
#   _pulse_rewind     PulseAudio, null sink as it comes: it rewinds, as
#                     PulseAudio's ALSA sinks do (libpulse output)
#   _pulse_norewinds  PulseAudio, null sink with norewinds=1, as network and
#                     Bluetooth sinks are (libpulse output)
#   _pipewire         PipeWire + WirePlumber, graph quantum 1024 frames (512
#                     while a stream asks for less), the native output
#                     (SONELKA_OUTPUT=pipewire), which asks for 512
#   _pipewire_pulse   the same daemon through pipewire-pulse (libpulse output)
# Goals:
#   start_ms               < 30  Play to the first sample at the sink's monitor
#   stop_ms                < 30  Stop to silence there
#   title_change_extra_ms  < 10  silence between a title that ends and the
#                                next, started on its stop event: the median
#                                over seven ends spread over a graph cycle
#                                (a title ends anywhere in one), printed
#                                beside it the longest, *_max (no goal)
#   sonelka_total_cpu_ms_per_s    <= peer_total_cpu_ms_per_s
#   sonelka_server_wakeups_per_s  <= peer_server_wakeups_per_s
# where, per second of a 20 s title played to its end: *_client_cpu_ms_per_s
# is the player's CPU, *_server_cpu_ms_per_s that of all the server's
# processes (pulseaudio; pipewire, wireplumber and pipewire-pulse),
# *_total_cpu_ms_per_s both; *_wakeups_per_s their voluntary context switches,
# all threads summed. sonelka_* is the engine playing it (pulse_bench play),
# peer_* the server's own player: paplay, on PipeWire natively pw-play, as
# they come (paplay asks for two seconds, pw-play for a 2048-frame quantum);
# peer_near_* the same player asking for the latency Sonelka plays at (no
# goal: it shows what that latency costs the server). CPU on this machine
# varies 3x from run to run, so the three take turns, 5 rounds each, and the
# figures are medians. Each run's figures, thread by thread, are kept in
# $dir/sound_usage.txt.
#
# The latencies are seen at the sink's monitor, recorded by parec, and include
# the recorder's own. On PulseAudio the recorder asks for 40 ms, more than the
# player does: the sink's latency is the lowest its streams and its monitor's
# ask for, and a 5 ms recorder made the sinks run at 5 ms, which hid that a
# non-rewinding sink at the player's own 20 ms plays on for two of its blocks
# after Stop. On PipeWire no request goes below the 512-frame quantum, the
# native output's, so the recorder asks for 5 ms, and pipewire-pulse hands on
# every quantum at once (at 24 ms it waits for more: Start 29 ms, Stop 34 ms
# where 5 ms saw 16 and 22). The graph then runs at 512 frames for the
# libpulse output too, which alone leaves it at 1024 (at 512, its Stop went
# from 57 to 46 ms, and the server's wake-ups from 200 to 380 a second): there
# start_ms is about 15 ms lower than on a desktop where nothing else plays. A null
# sink hands each block to its monitor when it renders it, up to one block
# (here 20 ms; PipeWire: a quantum) before it is "played", so without rewinds
# start_ms and stop_ms are the time until the server has taken the change in.
# A rewinding sink rewinds to where it plays now and renders the change at
# once, so there they are about when it is heard. Its monitor cannot take back
# what it has handed on, though: the recording follows the sink's clock, and
# positions handed on before a rewind keep their old sound. title_change_extra_ms
# there counts up to one block of silence the sink took back, an upper bound.
# (A module-loopback into a second, non-rewinding sink sees rewinds right, but
# it resamples, so it is not bit-exact, and adds about 60 ms of its own.)
cmake --build "$dir" -j2 --target pulse_bench >&2
pulse_bench="$dir/bench/pulse_bench"
sound_dir=$(mktemp -d /tmp/sonelka-sound-bench.XXXXXX)
"$pulse_bench" wav "$sound_dir/title.wav" 20
: >"$dir/sound_usage.txt"

server_pids=() # of the server running now, in the order they stop
client=()      # runs a command as its client: client_for sets it
monitor=       # its sink's monitor source

alive() { local s; s=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $s != *Z* ]]; }
server_stop() {
  local pid
  for pid in "${server_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 100); do alive "$pid" || break; sleep 0.05; done
    if alive "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
    wait "$pid" 2>/dev/null || true
  done
  server_pids=()
}
trap 'server_stop; rm -rf "$sound_dir"' EXIT
# env execs the command: a background one's $! is its own pid.
client_for() { # VAR=value...
  client=(env -u DBUS_SESSION_BUS_ADDRESS -u PIPEWIRE_REMOTE -u PULSE_SINK -u PULSE_SOURCE
    -u PULSE_COOKIE "$@")
}

pulse_start() { # folder sink-options
  local d=$1
  mkdir -p "$d" "$d/runtime/pulse" "$d/home"
  cat >"$d/server.pa" <<EOF
load-module module-null-sink sink_name=bench_sink rate=44100 channels=2 format=s16le $2
set-default-sink bench_sink
load-module module-native-protocol-unix auth-anonymous=1 socket=$d/runtime/pulse/native
EOF
  echo "autospawn = no" >"$d/client.conf"
  XDG_RUNTIME_DIR=$d/runtime HOME=$d/home PULSE_RUNTIME_PATH=$d/runtime/pulse \
    pulseaudio -n -F "$d/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --system=no --realtime=no --high-priority=no --log-target=stderr 2>"$d/server.log" &
  server_pids=($!)
  client_for PULSE_SERVER="unix:$d/runtime/pulse/native" PULSE_CLIENTCONFIG="$d/client.conf" \
    XDG_RUNTIME_DIR="$d/runtime" HOME="$d/home"
  monitor=bench_sink.monitor
  for _ in $(seq 200); do "${client[@]}" pactl info >/dev/null 2>&1 && return; sleep 0.05; done
  echo "PulseAudio did not start:" >&2
  cat "$d/server.log" >&2
  return 1
}

# PipeWire needs WirePlumber to link streams at all; headless, it must not
# look for devices, Bluetooth or the portal (which wants D-Bus): the
# configuration the tests use too (testsupport/pipewire-config).
pipewire_start() { # folder
  local d=$1 pid
  mkdir -p "$d" "$d/run" "$d/home" "$d/state" "$d/config"
  cp -r testsupport/pipewire-config/. "$d/config"
  client_for XDG_RUNTIME_DIR="$d/run" PIPEWIRE_RUNTIME_DIR="$d/run" PULSE_RUNTIME_PATH="$d/run/pulse" \
    PULSE_SERVER="unix:$d/run/pulse/native" XDG_CONFIG_HOME="$d/config" XDG_STATE_HOME="$d/state" \
    HOME="$d/home"
  monitor=test_sink.monitor
  "${client[@]}" pipewire </dev/null >"$d/pipewire.log" 2>&1 &
  server_pids=($!)
  for _ in $(seq 200); do [ -S "$d/run/pipewire-0" ] && break; sleep 0.025; done
  "${client[@]}" wireplumber </dev/null >"$d/wireplumber.log" 2>&1 &
  server_pids=($! "${server_pids[@]}")
  "${client[@]}" pipewire-pulse </dev/null >"$d/pipewire-pulse.log" 2>&1 &
  server_pids=($! "${server_pids[@]}")
  for _ in $(seq 400); do
    "${client[@]}" pactl info >/dev/null 2>&1 &&
      [[ $("${client[@]}" pw-metadata -n default 0 default.audio.sink 2>/dev/null) == *'"test_sink"'* ]] &&
      break
    sleep 0.025
  done
  for pid in "${server_pids[@]}"; do
    alive "$pid" || { cat "$d"/*.log >&2; return 1; }
  done
  "${client[@]}" pactl set-default-sink test_sink
}

# A PulseAudio null sink just loaded renders two seconds of silence ahead,
# its latency while nobody asks for less, and rewinds no more than a block of
# the latency asked for later: whatever starts before that has played, paplay
# too, is heard up to two seconds late. Waits until the sink has caught up.
settle() {
  local latency
  for _ in $(seq 200); do
    latency=$("${client[@]}" LC_ALL=C pactl list sinks | sed -n 's/^\s*Latency: \([0-9]*\) usec.*/\1/p' | head -1)
    ((${latency:-0} < 100000)) && return
    sleep 0.05
  done
}

latency_figures() { # suffix output recorder-ms
  local rec=$sound_dir/sound.raw out=$sound_dir/latency.txt
  "${client[@]}" parec --raw --format=s16le --rate=44100 --channels=2 --latency-msec="$3" \
    -d "$monitor" >"$rec" 2>/dev/null &
  local parec_pid=$!
  sleep 0.5
  settle
  : >"$out"
  # The first title of run k is 146 k frames longer than a second: its end
  # falls at seven points spread over a 1024-frame cycle (and over two of 512).
  for k in $(seq 0 6); do
    "${client[@]}" SONELKA_OUTPUT="$2" "$pulse_bench" latency "$rec" $((146 * k)) >>"$out" || true
  done
  kill "$parec_pid" 2>/dev/null || true
  wait "$parec_pid" 2>/dev/null || true
  rm -f "$rec"
  for name in start_ms stop_ms title_change_extra_ms; do
    echo "${name}_$1=$(sed -n "s/^$name=//p" "$out" | median)"
  done
  echo "title_change_extra_ms_max_$1=$(sed -n "s/^title_change_extra_ms=//p" "$out" | sort -g | tail -1)"
}

usage_once() { # who suffix command...
  local who=$1 suffix=$2 pids
  shift 2
  pids=$(
    IFS=,
    echo "${server_pids[*]}"
  )
  if "${client[@]}" "$pulse_bench" usage "$pids" 20 "$@" >"$sound_dir/once.txt"; then
    cat "$sound_dir/once.txt" >>"$sound_dir/usage_$who.txt"
  else
    echo "$who on $suffix failed; its run is left out" >&2
  fi
  { echo "== $who $suffix: $*"; cat "$sound_dir/once.txt"; } >>"$dir/sound_usage.txt"
}
usage_figures() { # suffix output peer peer-at-our-latency...
  local suffix=$1 output=$2 peer=$3 title=$sound_dir/title.wav who name round
  shift 3
  local -a near=("$@" "$title")
  : >"$sound_dir/usage_sonelka.txt"
  : >"$sound_dir/usage_peer.txt"
  : >"$sound_dir/usage_peer_near.txt"
  for round in 1 2 3 4 5; do
    if ((round % 2)); then
      usage_once sonelka "$suffix" env SONELKA_OUTPUT="$output" "$pulse_bench" play "$title"
      usage_once peer "$suffix" "$peer" "$title"
      usage_once peer_near "$suffix" "${near[@]}"
    else
      usage_once peer_near "$suffix" "${near[@]}"
      usage_once peer "$suffix" "$peer" "$title"
      usage_once sonelka "$suffix" env SONELKA_OUTPUT="$output" "$pulse_bench" play "$title"
    fi
  done
  for who in sonelka peer peer_near; do
    for name in client_cpu_ms_per_s server_cpu_ms_per_s total_cpu_ms_per_s \
      client_wakeups_per_s server_wakeups_per_s; do
      echo "${who}_${name}_$suffix=$(sed -n "s/^$name=//p" "$sound_dir/usage_$who.txt" | median)"
    done
  done
}

# Runs every figure of one server row.
server_row() { # suffix output peer recorder-ms peer-at-our-latency...
  local suffix=$1 output=$2 peer=$3 recorder=$4
  shift 4
  echo "the sound server, $suffix: latencies 7 times, then 20 s of Sonelka, $peer and $* 5 times each..." >&2
  latency_figures "$suffix" "$output" "$recorder"
  usage_figures "$suffix" "$output" "$peer" "$@"
}

# The peers at the latency Sonelka plays at, for comparison: paplay asks a
# PulseAudio sink for (60 - 2 x 10) / 2 = 20 ms, as Sonelka does; pw-play for
# Sonelka's graph quantum.
paplay_near=(paplay --latency-msec=60 --process-time-msec=10)
pulse_start "$sound_dir/pulse-rewind" ""
server_row pulse_rewind pulse paplay 40 "${paplay_near[@]}"
server_stop
pulse_start "$sound_dir/pulse-norewinds" norewinds=1
server_row pulse_norewinds pulse paplay 40 "${paplay_near[@]}"
server_stop
pipewire_start "$sound_dir/pipewire"
server_row pipewire pipewire pw-play 5 pw-play --latency=512
server_row pipewire_pulse pulse paplay 5 "${paplay_near[@]}"
server_stop
trap - EXIT
rm -rf "$sound_dir"
