# The maker's addresses are settings of the build, compiled in as the defaults of the endpoints
# record (ZARVI_SERVICES still replaces them at run time, for tests and mirrors): the pack host,
# which serves the release manifest and the ranks list; its name as the back end's Modrinth
# User-Agent carries it; and the application id.
set(ZARVI_PACK_HOST "https://zarvi.example" CACHE STRING
    "The maker's pack host (release manifest, ranks list), an https address")
set(ZARVI_PACK_HOST_NAME "zarvi.example" CACHE STRING
    "The pack host's name in the Modrinth User-Agent")
set(ZARVI_APP_ID "example.zarvi.launcher" CACHE STRING
    "The application id: the maker's domain in reverse order, then .launcher")

# Writes <dir>/config/maker.hpp holding the three values (the arguments stand for the cache values
# of the same names inside the function).
function(zarvi_write_maker_header dir ZARVI_PACK_HOST ZARVI_PACK_HOST_NAME ZARVI_APP_ID)
  configure_file("${CMAKE_SOURCE_DIR}/src/config/maker.hpp.in" "${dir}/config/maker.hpp" @ONLY)
endfunction()

zarvi_write_maker_header("${ZARVI_GENERATED_DIR}" "${ZARVI_PACK_HOST}" "${ZARVI_PACK_HOST_NAME}"
                         "${ZARVI_APP_ID}")
