# The layer rule as a test: each probe is one source compiled with the include roots of one layer
# (an object library outside the default build). The probes that include a header of a higher
# layer must fail with "file not found" for that header; the control probe must compile. No
# include under src/ may climb out of its folder with "..", which the compiler would allow: the
# probe domain_includes_parent does, and the test must notice it.
set(ZARVI_LAYER_PROBES
  "domain_includes_below|zarvi_domain|"
  "domain_includes_commands|zarvi_domain|commands/commands.hpp"
  "domain_includes_shell|zarvi_domain|shell/bridge.hpp"
  "domain_includes_state|zarvi_domain|state/app_state.hpp"
  "base_includes_domain|zarvi_base|paths/paths.hpp"
  "app_includes_shell|zarvi_app|shell/bridge.hpp")
set(cases "")
foreach(probe IN LISTS ZARVI_LAYER_PROBES)
  string(REPLACE "|" ";" fields "${probe}")
  list(GET fields 0 name)
  list(GET fields 1 layer)
  add_library(layer_probe_${name} OBJECT EXCLUDE_FROM_ALL
              ${CMAKE_CURRENT_LIST_DIR}/probes/${name}.cpp)
  target_link_libraries(layer_probe_${name} PRIVATE ${layer})
  list(APPEND cases "${probe}")
endforeach()
string(REPLACE ";" "," cases "${cases}")
add_test(NAME layers.wrong_include_fails
         COMMAND ${CMAKE_COMMAND} -DBIN=${CMAKE_BINARY_DIR} -DCASES=${cases}
                 -DSRC=${CMAKE_SOURCE_DIR}/src
                 -DPARENT_PROBE=${CMAKE_CURRENT_LIST_DIR}/probes/domain_includes_parent.cpp
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
set_tests_properties(layers.wrong_include_fails PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
