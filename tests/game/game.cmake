# The stand-in game jar for the launch tests: built with the system JDK for Java 8, so any
# runtime the tests pick can run it.
find_package(Java 1.8 COMPONENTS Development)
if(Java_FOUND)
  include(UseJava)
  set(CMAKE_JAVA_COMPILE_FLAGS --release 8)
  add_jar(zarvi_test_game
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/zarvi/testgame/Main.java
    ${CMAKE_CURRENT_LIST_DIR}/src/zarvi/testgame/LoaderMain.java
    OUTPUT_NAME zarvi-test-game
    OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests/game)
  foreach(t IN ITEMS launch_launch_test java_runtime_test bench_launch)
    if(TARGET ${t})
      add_dependencies(${t} zarvi_test_game)
    endif()
  endforeach()
endif()
