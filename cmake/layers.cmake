# The layers of the back end, each a library that sees only its own folders and those of the
# layers below it:
#
#   base    core, platform, config     (knows no launcher rules)
#   domain  every other folder of src/ (paths, settings, instance, auth, versions, java, loader,
#           launch, skin, mods, modpack, crash, tuning, updater, ...)
#   app     state, commands
#   shell   shell (the window, the bridge; the only layer with GTK/WebKit)
#
# Each layer's include root is a directory of symbolic links in the build tree, one per folder, so
# an include that goes upward ("commands/..." from a domain file) does not compile. A new folder
# under src/ belongs to the domain and builds without a change here.
set(ZARVI_LAYER_base core platform config)
set(ZARVI_LAYER_app state commands)
set(ZARVI_LAYER_shell shell)

file(GLOB ZARVI_SRC_ENTRIES LIST_DIRECTORIES true RELATIVE "${CMAKE_SOURCE_DIR}/src"
     CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*")
set(ZARVI_LAYER_domain "")
foreach(entry IN LISTS ZARVI_SRC_ENTRIES)
  if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/src/${entry}" AND
     NOT entry IN_LIST ZARVI_LAYER_base AND NOT entry IN_LIST ZARVI_LAYER_app AND
     NOT entry IN_LIST ZARVI_LAYER_shell)
    list(APPEND ZARVI_LAYER_domain "${entry}")
  endif()
endforeach()

set(ZARVI_LAYERS_DIR "${CMAKE_BINARY_DIR}/layers")
foreach(layer base domain app shell)
  set(root "${ZARVI_LAYERS_DIR}/${layer}")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}")
  foreach(folder IN LISTS ZARVI_LAYER_${layer})
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC)
  endforeach()
endforeach()

# The sources of a layer: every .cpp under its folders.
function(zarvi_layer_sources layer out)
  set(globs "")
  foreach(folder IN LISTS ZARVI_LAYER_${layer})
    list(APPEND globs "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp")
  endforeach()
  set(files "")
  if(globs)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${globs})
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The launcher's version, from project(): one header for the back end, and the page reads the same
# line of CMakeLists.txt (ui/vite.config.ts).
set(ZARVI_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_SOURCE_DIR}/src/config/version.hpp.in"
               "${ZARVI_GENERATED_DIR}/config/version.hpp" @ONLY)

zarvi_layer_sources(base ZARVI_BASE_SOURCES)
add_library(zarvi_base STATIC ${ZARVI_BASE_SOURCES})
target_include_directories(zarvi_base PUBLIC "${ZARVI_LAYERS_DIR}/base" "${ZARVI_GENERATED_DIR}")
target_link_libraries(zarvi_base PUBLIC
  nlohmann_json::nlohmann_json spdlog::spdlog OpenSSL::Crypto PkgConfig::CURL PkgConfig::ARCHIVE
  PkgConfig::BROTLI PkgConfig::UTF8PROC Threads::Threads)

zarvi_layer_sources(domain ZARVI_DOMAIN_SOURCES)
add_library(zarvi_domain STATIC ${ZARVI_DOMAIN_SOURCES})
target_include_directories(zarvi_domain PUBLIC "${ZARVI_LAYERS_DIR}/domain")
target_link_libraries(zarvi_domain PUBLIC zarvi_base)

zarvi_layer_sources(app ZARVI_APP_SOURCES)
add_library(zarvi_app STATIC ${ZARVI_APP_SOURCES})
target_include_directories(zarvi_app PUBLIC "${ZARVI_LAYERS_DIR}/app")
target_link_libraries(zarvi_app PUBLIC zarvi_domain)

# Everything below the shell, without GTK: what tests and benchmarks link.
add_library(zarvi_core INTERFACE)
target_link_libraries(zarvi_core INTERFACE zarvi_app)
