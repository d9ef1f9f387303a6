# Header-only libraries from Debian packages (their headers live in /usr/include): tarnwell_header_only(TARGET
# FOLDER...) makes an INTERFACE target whose include path holds only the named folders of /usr/include, e.g.
#   tarnwell_header_only(cli11 CLI)            # libcli11-dev: #include <CLI/CLI.hpp>
#   tarnwell_header_only(nlohmann_json nlohmann) # nlohmann-json3-dev: #include <nlohmann/json.hpp>
# Each folder is linked into a folder of the build, which becomes the target's include path. A native build
# would find the headers anyway; a cross build for Windows must not see /usr/include as a whole, whose C
# library and system headers are Linux's, so the same way serves both.
function(tarnwell_header_only TARGET)
  set(root ${CMAKE_BINARY_DIR}/header-only/${TARGET})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${ARGN})
    if(NOT IS_DIRECTORY /usr/include/${folder})
      message(FATAL_ERROR "/usr/include/${folder} is missing: install its package (scripts/deps.sh)")
    endif()
    file(CREATE_LINK /usr/include/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  add_library(${TARGET} INTERFACE)
  target_include_directories(${TARGET} SYSTEM INTERFACE ${root})
endfunction()
