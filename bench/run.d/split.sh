# A recording split into tracks in the disc model (sourced by bench/run).
# Goals on this machine:
#   split_99_layout_ms  < 5  a 74-minute recording in 99 tracks, a mark moved
#                            and the disc laid out anew (median of 201)
cmake --build "$dir" -j2 --target layout_bench >&2
echo "split_99_layout_ms=$(figure split_99_layout_ms 3 "$dir/bench/layout_bench")"
