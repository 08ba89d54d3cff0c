# bench_tuning: the FPS boost against curl on one reused connection, and the resource-pack listing
# against a plain readdir + lstat. Not a test; run it with bench/tuning/run.sh.
add_executable(bench_tuning EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/bench_tuning.cpp)
target_link_libraries(bench_tuning PRIVATE zarvi_test_support)
