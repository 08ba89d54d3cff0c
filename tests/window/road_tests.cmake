# The whole road in the real executable (tests/window/test_road.py): sign-in, a new instance, its
# installation and the stand-in game, against the loopback services program. Label "window".
if(TARGET zarvi_webview AND TARGET zarvi-fixture-services AND TARGET zarvi_test_game)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(ZARVI_ROAD_TESTS "${CMAKE_CURRENT_SOURCE_DIR}/window/test_road.py")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZARVI_ROAD_TESTS}")
  file(STRINGS "${ZARVI_ROAD_TESTS}" ZARVI_ROAD_CASES REGEX "^    def test_[a-z0-9_]+\\(")
  get_target_property(ZARVI_GAME_JAR zarvi_test_game JAR_FILE)
  foreach(line IN LISTS ZARVI_ROAD_CASES)
    string(REGEX REPLACE "^    def (test_[a-z0-9_]+)\\(.*" "\\1" case "${line}")
    add_test(NAME road.${case}
             COMMAND Python3::Interpreter "${ZARVI_ROAD_TESTS}" "RoadTests.${case}")
    set_tests_properties(road.${case} PROPERTIES
      LABELS window
      TIMEOUT 240
      PROCESSORS 2
      ENVIRONMENT "ZARVI_LAUNCHER=$<TARGET_FILE:zarvi-launcher>;ZARVI_FIXTURE_SERVICES=$<TARGET_FILE:zarvi-fixture-services>;ZARVI_TEST_GAME=${ZARVI_GAME_JAR};ZARVI_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;NO_AT_BRIDGE=1")
  endforeach()
endif()
