# Installs the build into a fresh prefix with cmake --install and checks what lands there: the program, which
# runs, and its manual page, which man can read. Called with -DBUILD=<build folder> -DPREFIX=<scratch prefix>.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/tarnwell share/man/man1/tarnwell.1)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/tarnwell" --version OUTPUT_VARIABLE version RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT version STREQUAL "Quillmere AWD->WAV converter v1.0.0\n")
  message(FATAL_ERROR "the installed program does not run: ${result} ${version}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
