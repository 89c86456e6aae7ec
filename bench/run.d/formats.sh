# Titles in other formats (sourced by bench/run). Goals on this machine:
#   decode_flac_x_realtime  >= 200  a 60 s FLAC title counted by decoding it
#                                   whole, on one core, in multiples of real time
#   export_flac_74min_s     < 25    a 74-minute list of 20 FLAC titles exported
#                                   (counted, then copied CD-ready), on two cores
cmake --build "$dir" -j2 --target formats_bench >&2
echo "measuring FLAC titles, 3 times..." >&2
formats_once() {
  taskset -c 0 "$dir/bench/formats_bench" decode
  taskset -c 0,1 "$dir/bench/formats_bench" export
}
: >"$dir/formats_bench.txt"
for ((i = 0; i < 3; i++)); do formats_once | tee -a "$dir/formats_bench.txt" >/dev/null; done
echo "decode_flac_x_realtime=$(sed -n 's/^decode_flac_x_realtime=//p' "$dir/formats_bench.txt" | median)"
echo "export_flac_74min_s=$(sed -n 's/^export_flac_74min_s=//p' "$dir/formats_bench.txt" | median)"
