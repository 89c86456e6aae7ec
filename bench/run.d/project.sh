# Projects on the real window (sourced by bench/run). Goals on this machine:
#   project_open_99_ms  < 100  opening a project of 99 titles in place of a
#                              list of 99, to all entries shown
#   project_save_99_ms  < 20   saving it
cmake --build "$dir" -j2 --target project_bench >&2
echo "project_open_99_ms=$(figure project_open_99_ms 3 "$dir/app/project_bench" open)"
echo "project_save_99_ms=$(figure project_save_99_ms 3 "$dir/app/project_bench" save)"
