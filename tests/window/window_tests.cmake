# The window tests: the real executable in a real WebKitGTK window under its own Xvfb, driven by
# WebKitWebDriver (tests/window/harness.py). Label "window", so a run can leave them out with
# `ctest -LE window`.
if(TARGET webview_assets_test AND TARGET zarvi_assets)
  target_link_libraries(webview_assets_test PRIVATE zarvi_assets)
endif()

if(TARGET zarvi_webview)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(ZARVI_WINDOW_TESTS "${CMAKE_CURRENT_SOURCE_DIR}/window/test_window.py")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZARVI_WINDOW_TESTS}")
  file(STRINGS "${ZARVI_WINDOW_TESTS}" ZARVI_WINDOW_CASES REGEX "^    def test_[a-z0-9_]+\\(")
  foreach(line IN LISTS ZARVI_WINDOW_CASES)
    string(REGEX REPLACE "^    def (test_[a-z0-9_]+)\\(.*" "\\1" case "${line}")
    add_test(NAME window.${case}
             COMMAND Python3::Interpreter "${ZARVI_WINDOW_TESTS}" "WindowTests.${case}")
    set_tests_properties(window.${case} PROPERTIES
      LABELS window
      TIMEOUT 180
      PROCESSORS 2
      ENVIRONMENT "ZARVI_LAUNCHER=$<TARGET_FILE:zarvi-launcher>;ZARVI_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;NO_AT_BRIDGE=1")
  endforeach()

  # Pictures of every built page at the usual and the minimum window size, kept in
  # test-output/look/ for a person to look at.
  set(ZARVI_LOOK_SHOTS "${CMAKE_CURRENT_SOURCE_DIR}/window/look_shots.py")
  add_test(NAME window.look_shots COMMAND Python3::Interpreter "${ZARVI_LOOK_SHOTS}")
  set_tests_properties(window.look_shots PROPERTIES
    LABELS window
    TIMEOUT 180
    PROCESSORS 2
    ENVIRONMENT "ZARVI_LAUNCHER=$<TARGET_FILE:zarvi-launcher>;ZARVI_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;NO_AT_BRIDGE=1")
endif()
