# bench_loader: the loaders' installs and a cached Fabric Play against curl and "java -cp". Not a
# test; run it with bench/loader/run.sh.
add_executable(bench_loader EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/bench_loader.cpp)
target_link_libraries(bench_loader PRIVATE zarvi_test_support)
