# The stand-in "java" executable for the Java selection tests.
add_executable(zarvi_fake_java ${CMAKE_CURRENT_LIST_DIR}/fake_java.cpp)
set_target_properties(zarvi_fake_java PROPERTIES OUTPUT_NAME zarvi-fake-java
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fake_java)
if(TARGET java_probe_test)
  add_dependencies(java_probe_test zarvi_fake_java)
endif()
