# The sound-server output through a private PulseAudio server with a null
# sink (sourced by bench/run: uses figure, median and $dir). Goals:
#   start_ms                          < 30  Play to the first sample at the sink's monitor
#   stop_ms                           < 30  Stop to silence there
#   title_change_extra_ms             < 10  silence between a title that ends and the
#                                           next, started on its stop event
#   play_cpu_client_server_ms_per_s   <= aplay_client_server_ms_per_s: CPU of the
#                                           player and the server per second of
#                                           sound, and of `aplay -D pulse` for the
#                                           same title and server in the same run
# The latencies include the recorder's own (parec, 5 ms fragments).
cmake --build "$dir" -j2 --target pulse_bench >&2
pulse_bench="$dir/bench/pulse_bench"
pulse_dir=$(mktemp -d /tmp/sonelka-pulse-bench.XXXXXX)
mkdir -p "$pulse_dir/runtime/pulse" "$pulse_dir/home"
cat >"$pulse_dir/server.pa" <<EOF
load-module module-null-sink sink_name=bench_sink rate=44100 channels=2 format=s16le norewinds=1
set-default-sink bench_sink
load-module module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/runtime/pulse/native
EOF
echo "autospawn = no" >"$pulse_dir/client.conf"
XDG_RUNTIME_DIR=$pulse_dir/runtime HOME=$pulse_dir/home PULSE_RUNTIME_PATH=$pulse_dir/runtime/pulse \
  pulseaudio -n -F "$pulse_dir/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --system=no --realtime=no --high-priority=no --log-target=stderr 2>"$pulse_dir/server.log" &
pulse_pid=$!
pulse_client() {
  env PULSE_SERVER="unix:$pulse_dir/runtime/pulse/native" PULSE_CLIENTCONFIG="$pulse_dir/client.conf" \
    XDG_RUNTIME_DIR="$pulse_dir/runtime" HOME="$pulse_dir/home" SONELKA_OUTPUT=pulse "$@"
}
for _ in $(seq 200); do pulse_client pactl info >/dev/null 2>&1 && break; sleep 0.05; done

echo "measuring the sound server's latencies, 7 times..." >&2
pulse_client parec --raw --format=s16le --rate=44100 --channels=2 --latency-msec=5 -d bench_sink.monitor \
  >"$pulse_dir/sound.raw" 2>/dev/null &
parec_pid=$!
sleep 0.5
: >"$pulse_dir/latency.txt"
for _ in $(seq 7); do pulse_client "$pulse_bench" latency "$pulse_dir/sound.raw" >>"$pulse_dir/latency.txt" || true; done
kill "$parec_pid" 2>/dev/null || true
wait "$parec_pid" 2>/dev/null || true
for name in start_ms stop_ms title_change_extra_ms; do
  echo "$name=$(sed -n "s/^$name=//p" "$pulse_dir/latency.txt" | median)"
done

echo "playing 20 s through the sound server, 3 times each, Sonelka and aplay..." >&2
"$pulse_bench" wav "$pulse_dir/title.wav" 20
echo "play_cpu_client_server_ms_per_s=$(figure play_cpu_client_server_ms_per_s 3 pulse_client "$pulse_bench" cpu "$pulse_pid" "$pulse_dir/title.wav")"
echo "aplay_client_server_ms_per_s=$(figure aplay_client_server_ms_per_s 3 pulse_client "$pulse_bench" aplay "$pulse_pid" "$pulse_dir/title.wav")"

kill "$pulse_pid" 2>/dev/null || true
wait "$pulse_pid" 2>/dev/null || true
rm -rf "$pulse_dir"
