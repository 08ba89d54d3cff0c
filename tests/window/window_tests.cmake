# The window tests: the real executable in a real WebKitGTK window under its own Xvfb, driven by
# WebKitWebDriver (tests/window/harness.py). Every tests/window/test_<area>.py holds one test class;
# each of its test_* methods becomes the test "<area>.<method>". Label "window", so a run can leave
# them out with `ctest -LE window`. Each test starts zarvi-fixture-services, which stands in for
# every outside service; the road tests also play the stand-in game.
if(TARGET platform_embed_assets_test AND TARGET zarvi_assets)
  target_link_libraries(platform_embed_assets_test PRIVATE zarvi_assets)
endif()

if(TARGET zarvi_shell AND TARGET zarvi-fixture-services AND TARGET zarvi_test_game)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  get_target_property(ZARVI_GAME_JAR zarvi_test_game JAR_FILE)
  set(ZARVI_WINDOW_ENV
    "ZARVI_LAUNCHER=$<TARGET_FILE:zarvi-launcher>"
    "ZARVI_FIXTURE_SERVICES=$<TARGET_FILE:zarvi-fixture-services>"
    "ZARVI_TEST_GAME=${ZARVI_GAME_JAR}"
    "ZARVI_TEST_BIN_DIR=${CMAKE_BINARY_DIR}"
    "ZARVI_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output"
    "NO_AT_BRIDGE=1")
  file(GLOB ZARVI_WINDOW_FILES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/window/test_*.py")
  foreach(file IN LISTS ZARVI_WINDOW_FILES)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    get_filename_component(stem "${file}" NAME_WE)
    string(REGEX REPLACE "^test_" "" area "${stem}")
    file(STRINGS "${file}" class_line REGEX "^class [A-Za-z0-9_]+\\(" LIMIT_COUNT 1)
    string(REGEX REPLACE "^class ([A-Za-z0-9_]+)\\(.*" "\\1" class "${class_line}")
    file(STRINGS "${file}" cases REGEX "^    def test_[a-z0-9_]+\\(")
    foreach(line IN LISTS cases)
      string(REGEX REPLACE "^    def (test_[a-z0-9_]+)\\(.*" "\\1" case "${line}")
      add_test(NAME ${area}.${case} COMMAND Python3::Interpreter "${file}" "${class}.${case}")
      set_tests_properties(${area}.${case} PROPERTIES
        LABELS window TIMEOUT 240 PROCESSORS 2 ENVIRONMENT "${ZARVI_WINDOW_ENV}")
    endforeach()
  endforeach()

  # Pictures of every built page at the usual and the minimum window size, kept in
  # test-output/look/ for a person to look at. The longest window test: it starts first.
  add_test(NAME window.look_shots
           COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/window/look_shots.py")
  set_tests_properties(window.look_shots PROPERTIES
    LABELS window TIMEOUT 240 PROCESSORS 2 COST 100 ENVIRONMENT "${ZARVI_WINDOW_ENV}")
endif()
