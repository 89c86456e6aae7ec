# Sheets opened as the disc (sourced by bench/run). Goal on this machine:
#   open_cue_99_ms  < 150  a CUE sheet of a 99-track single-file image opened
#                          in place of a list holding the same 99, to all
#                          entries shown
cmake --build "$dir" -j2 --target sheet_bench >&2
echo "open_cue_99_ms=$(figure open_cue_99_ms 3 "$dir/app/sheet_bench")"
