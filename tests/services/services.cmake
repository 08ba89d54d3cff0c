# The loopback stand-ins for every outside service, a program of its own for the tests that drive
# the real executable (tests/window/test_road.py starts it on a free port).
add_executable(zarvi-fixture-services ${CMAKE_CURRENT_LIST_DIR}/fixture_services.cpp)
target_link_libraries(zarvi-fixture-services PRIVATE zarvi_test_support)
