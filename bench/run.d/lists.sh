# Long playlists on the real window (sourced by bench/run). Goals on this
# machine:
#   levels_10k_main_cpu_s  < 2     the window's own thread's CPU while the
#                                  levels of a list of 10,000 entries (one
#                                  5-second title over and over) are measured
#                                  and shown; the measuring is the pool's
#   open_m3u_100k_ms       < 3000  opening a list of 100,000 entries, to all
#                                  entries shown
#   levels_10k_stall_ms    } < 50  the longest the event loop stood still
#   open_m3u_100k_stall_ms }       meanwhile (for the opening, on until every
#                                  header is read)
cmake --build "$dir" -j2 --target big_list_bench >&2
echo "measuring the levels of 10,000 entries, 3 times (about 5 minutes each)..." >&2
lists_levels_once() { "$dir/app/big_list_bench" levels | tee -a "$dir/big_list_levels.txt"; }
: >"$dir/big_list_levels.txt"
echo "levels_10k_main_cpu_s=$(figure levels_10k_main_cpu_s 3 lists_levels_once)"
echo "levels_10k_stall_ms=$(sed -n 's/^levels_10k_stall_ms=//p' "$dir/big_list_levels.txt" | sort -g | tail -1)"
lists_open_once() { "$dir/app/big_list_bench" open | tee -a "$dir/big_list_open.txt"; }
: >"$dir/big_list_open.txt"
echo "open_m3u_100k_ms=$(figure open_m3u_100k_ms 3 lists_open_once)"
echo "open_m3u_100k_stall_ms=$(sed -n 's/^open_m3u_100k_stall_ms=//p' "$dir/big_list_open.txt" | sort -g | tail -1)"
