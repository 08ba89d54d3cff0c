# The loopback stand-ins for every outside service, a program of its own for the tests that drive
# the real executable (tests/window/harness.py starts it on a free port). Each area of stand-ins is
# a source file of its own in this folder.
file(GLOB ZARVI_SERVICES_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(zarvi-fixture-services ${ZARVI_SERVICES_SOURCES})
target_include_directories(zarvi-fixture-services PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(zarvi-fixture-services PRIVATE zarvi_test_support ZLIB::ZLIB)
