# bench_crash: crash::analyze on a large game log against "wc -l" of the same files, and its peak
# memory on a large log against a small one. Not a test; run it with bench/crash/run.sh.
add_executable(bench_crash ${CMAKE_CURRENT_LIST_DIR}/bench_crash.cpp)
target_link_libraries(bench_crash PRIVATE zarvi_core)
