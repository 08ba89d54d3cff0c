# The maker's addresses reach the endpoints record: the probe compiles config/endpoints.hpp against
# a maker header that zarvi_write_maker_header (cmake/maker.cmake) wrote with other values than the
# defaults. It links none of the back end, whose objects hold the configured values.
set(ZARVI_PROBE_MAKER_DIR "${CMAKE_CURRENT_BINARY_DIR}/maker_probe")
set(ZARVI_PROBE_PACK_HOST "https://packs.probe.test")
set(ZARVI_PROBE_PACK_HOST_NAME "packs.probe.test")
set(ZARVI_PROBE_APP_ID "test.probe.launcher")
zarvi_write_maker_header("${ZARVI_PROBE_MAKER_DIR}" "${ZARVI_PROBE_PACK_HOST}"
                         "${ZARVI_PROBE_PACK_HOST_NAME}" "${ZARVI_PROBE_APP_ID}")
add_executable(config_maker_test ${CMAKE_CURRENT_LIST_DIR}/maker_probe.cpp)
target_include_directories(config_maker_test PRIVATE "${ZARVI_PROBE_MAKER_DIR}"
                           "${ZARVI_LAYERS_DIR}/base")
target_compile_definitions(config_maker_test PRIVATE
  "ZARVI_PROBE_PACK_HOST=\"${ZARVI_PROBE_PACK_HOST}\""
  "ZARVI_PROBE_PACK_HOST_NAME=\"${ZARVI_PROBE_PACK_HOST_NAME}\""
  "ZARVI_PROBE_APP_ID=\"${ZARVI_PROBE_APP_ID}\"")
target_link_libraries(config_maker_test PRIVATE GTest::gtest_main nlohmann_json::nlohmann_json)
gtest_discover_tests(config_maker_test DISCOVERY_TIMEOUT 60)
