# bench_dispatch: parallel calls through the real dispatcher. Not a test; run it with
# bench/dispatch/run.sh.
add_executable(bench_dispatch EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/bench_dispatch.cpp)
target_link_libraries(bench_dispatch PRIVATE zarvi_test_support)

# bench_hold: what long work (a trickling modpack, a slow or flooding lspci, long access codes)
# holds up. Not a test; run it with bench/dispatch/hold.sh.
add_executable(bench_hold EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/bench_hold.cpp)
target_link_libraries(bench_hold PRIVATE zarvi_test_support)
