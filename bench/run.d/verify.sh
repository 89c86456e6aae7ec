# The read-back comparison (sourced by bench/run). Goals on this machine:
#   verify_74min_s     < 20   a 74-minute BIN/CUE image compared with its
#                             titles, sample by sample
#   verify_x_realtime  >= 250 the same in multiples of real time
#   verify_peak_mb     < 64   peak resident memory meanwhile, flat whatever
#                             the disc's length
cmake --build "$dir" -j2 --target verify_bench >&2
echo "comparing a 74-minute image, 3 times (writes 1.6 GB to \$TMPDIR)..." >&2
verify_once() { "$dir/bench/verify_bench" | tee -a "$dir/verify_bench.txt"; }
: >"$dir/verify_bench.txt"
echo "verify_74min_s=$(figure verify_74min_s 3 verify_once)"
echo "verify_x_realtime=$(sed -n 's/^verify_x_realtime=//p' "$dir/verify_bench.txt" | median)"
echo "verify_peak_mb=$(sed -n 's/^verify_peak_mb=//p' "$dir/verify_bench.txt" | sort -g | tail -1)"
