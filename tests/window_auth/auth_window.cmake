# The sign-in window under Xvfb, with the real popup code and loopback fakes. It links the window
# layer when that is built, and otherwise compiles the popup on its own.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  if(TARGET zarvi_shell)
    set(ZARVI_POPUP_LIB zarvi_shell)
  else()
    add_library(zarvi_auth_popup STATIC ${PROJECT_SOURCE_DIR}/src/shell/auth_popup.cpp)
    target_include_directories(zarvi_auth_popup PUBLIC ${ZARVI_LAYERS_DIR}/shell)
    target_link_libraries(zarvi_auth_popup PUBLIC zarvi_core PkgConfig::WEBKIT)
    set(ZARVI_POPUP_LIB zarvi_auth_popup)
  endif()
  add_executable(auth_window_test ${CMAKE_CURRENT_LIST_DIR}/auth_window_test.cpp)
  target_link_libraries(auth_window_test PRIVATE zarvi_test_support ${ZARVI_POPUP_LIB}
                        PkgConfig::WEBKIT)
  add_test(NAME auth_window_test
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:auth_window_test>)
  set_tests_properties(auth_window_test PROPERTIES LABELS window TIMEOUT 300
                       ENVIRONMENT "NO_AT_BRIDGE=1")
endif()
