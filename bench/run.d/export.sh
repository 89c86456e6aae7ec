# The export for burners (sourced by bench/run). Goals on this machine:
#   export_74min_s    < 0.2  a 74-minute list of CD-audio titles exported
#                            (disc.toc, disc.cue, disc.m3u8; no copies)
#   copy_x_realtime   >= 100 a 48 kHz title made CD-ready on one core, in
#                            multiples of real time
cmake --build "$dir" -j2 --target export_bench >&2
echo "measuring the export, 3 times..." >&2
export_once() { "$dir/bench/export_bench" | tee -a "$dir/export_bench.txt"; }
: >"$dir/export_bench.txt"
echo "export_74min_s=$(figure export_74min_s 3 export_once)"
echo "copy_x_realtime=$(sed -n 's/^copy_x_realtime=//p' "$dir/export_bench.txt" | median)"
