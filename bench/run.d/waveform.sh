# The disc window's waveform and "Stille suchen" (sourced by bench/run).
# Goals on this machine:
#   peaks_80min_s          < 2   the peaks of an 80-minute recording, warm
#                                page cache, as the window's pool reads them
#   silence_marks_74min_s  < 10  a 74-minute recording's peaks and the marks
#                                at its silences
cmake --build "$dir" -j2 --target waveform_bench >&2
echo "measuring the waveform of 80 minutes, 3 times..." >&2
waveform_once() { "$dir/bench/waveform_bench" | tee -a "$dir/waveform_bench.txt"; }
: >"$dir/waveform_bench.txt"
echo "peaks_80min_s=$(figure peaks_80min_s 3 waveform_once)"
echo "silence_marks_74min_s=$(sed -n 's/^silence_marks_74min_s=//p' "$dir/waveform_bench.txt" | median)"
