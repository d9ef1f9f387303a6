# Installs the build into a fresh prefix with cmake --install and checks what lands there: the program, which
# runs, and its manual page. Called with -DBUILD=<build folder> -DPREFIX=<scratch prefix> -DPROGRAM=<the
# program's file name> and, for a cross build, -DEMULATOR=<what runs the program>.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/${PROGRAM} share/man/man1/tarnwell.1)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
execute_process(COMMAND ${EMULATOR} "${PREFIX}/bin/${PROGRAM}" --version
                OUTPUT_VARIABLE version RESULT_VARIABLE result)
string(REPLACE "\r" "" version "${version}")
if(NOT result EQUAL 0 OR NOT version STREQUAL "Quillmere AWD->WAV converter v1.0.0\n")
  message(FATAL_ERROR "the installed program does not run: ${result} ${version}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
