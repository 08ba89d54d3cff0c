# bench_launch: launch_instance against a direct "java -cp" start of the stand-in game. Not a test;
# run it with bench/launch/run.sh.
add_executable(bench_launch ${CMAKE_CURRENT_LIST_DIR}/bench_launch.cpp)
target_link_libraries(bench_launch PRIVATE zarvi_test_support)
