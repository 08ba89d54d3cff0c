# The stand-in installer processor for the loader tests, built like the stand-in game.
find_package(Java 1.8 COMPONENTS Development)
if(Java_FOUND)
  include(UseJava)
  set(CMAKE_JAVA_COMPILE_FLAGS --release 8)
  add_jar(zarvi_test_processor
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/zarvi/testprocessor/Main.java
    ENTRY_POINT zarvi.testprocessor.Main
    OUTPUT_NAME zarvi-test-processor
    OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests/loader)
endif()
