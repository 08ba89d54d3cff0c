# The shell: the embedded page, and the GTK/WebKit code that shows it. Only the sources in
# src/shell/ include the toolkit's headers.
find_program(ZARVI_BROTLI brotli REQUIRED)
set(ZARVI_ASSETS_GEN "${CMAKE_BINARY_DIR}/webview_assets")
# Ninja creates the directories of a rule's outputs, Make does not: make it now.
file(MAKE_DIRECTORY "${ZARVI_ASSETS_GEN}")
set(ZARVI_PLACEHOLDER_DIR "${CMAKE_SOURCE_DIR}/src/shell/placeholder")

if(ZARVI_BUILD_UI AND EXISTS "${CMAKE_SOURCE_DIR}/ui/package.json")
  find_program(ZARVI_NPM npm REQUIRED)
  file(GLOB_RECURSE ZARVI_UI_INPUTS CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/ui/src/*" "${CMAKE_SOURCE_DIR}/ui/public/*")
  file(GLOB ZARVI_UI_CONFIG CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/ui/index.html" "${CMAKE_SOURCE_DIR}/ui/package*.json"
    "${CMAKE_SOURCE_DIR}/ui/vite.config.*" "${CMAKE_SOURCE_DIR}/ui/tsconfig*.json")
  # Each build directory builds the page into a folder of its own, so that builds side by side
  # (and the page's own `npm run build` into ui/dist) never write one folder together.
  set(ZARVI_PAGE_DIR "${CMAKE_BINARY_DIR}/page")
  add_custom_command(
    OUTPUT "${ZARVI_ASSETS_GEN}/page.stamp"
    COMMAND sh -c "[ -d node_modules ] || '${ZARVI_NPM}' ci --no-audit --no-fund --loglevel=error"
    COMMAND "${ZARVI_NPM}" run build -- --outDir "${ZARVI_PAGE_DIR}" --emptyOutDir
    COMMAND "${CMAKE_COMMAND}" -E touch "${ZARVI_ASSETS_GEN}/page.stamp"
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/ui"
    DEPENDS ${ZARVI_UI_INPUTS} ${ZARVI_UI_CONFIG}
    COMMENT "Building the page (npm run build)"
    VERBATIM)
  set(ZARVI_PAGE_DEPS "${ZARVI_ASSETS_GEN}/page.stamp")
else()
  set(ZARVI_PAGE_DIR "${ZARVI_PLACEHOLDER_DIR}")
  file(GLOB_RECURSE ZARVI_PAGE_DEPS CONFIGURE_DEPENDS "${ZARVI_PLACEHOLDER_DIR}/*")
endif()

add_custom_command(
  OUTPUT "${ZARVI_ASSETS_GEN}/assets.S" "${ZARVI_ASSETS_GEN}/assets_table.cpp"
  COMMAND "${CMAKE_COMMAND}" -DSRC_DIR=${ZARVI_PAGE_DIR} -DOUT_DIR=${ZARVI_ASSETS_GEN}
          -DBROTLI=${ZARVI_BROTLI} -P "${CMAKE_SOURCE_DIR}/cmake/embed_assets.cmake"
  DEPENDS ${ZARVI_PAGE_DEPS} "${CMAKE_SOURCE_DIR}/cmake/embed_assets.cmake"
  COMMENT "Embedding the page"
  VERBATIM)

# The generated asset table: GTK-free, so tests can link it.
add_library(zarvi_assets STATIC "${ZARVI_ASSETS_GEN}/assets.S" "${ZARVI_ASSETS_GEN}/assets_table.cpp")
target_link_libraries(zarvi_assets PUBLIC zarvi_base)

zarvi_layer_sources(shell ZARVI_SHELL_SOURCES)
add_library(zarvi_shell STATIC ${ZARVI_SHELL_SOURCES})
target_include_directories(zarvi_shell PUBLIC "${ZARVI_LAYERS_DIR}/shell")
target_link_libraries(zarvi_shell PUBLIC zarvi_app zarvi_assets PkgConfig::WEBKIT)
