# Where a source differs by operating system it comes as one file per system beside a shared header:
# name_posix.cpp for Linux and other POSIX systems, name_win32.cpp for Windows. tarnwell_system_sources keeps
# in the list named by VAR only the files of the system being built for.
function(tarnwell_system_sources VAR)
  if(WIN32)
    list(FILTER ${VAR} EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER ${VAR} EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${VAR} ${${VAR}} PARENT_SCOPE)
endfunction()
