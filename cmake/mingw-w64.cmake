# Cross build of tarnwell.exe for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, so that
# std::thread works), linked statically: the program needs no DLL beyond those of Windows itself.
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Programs that the build runs (the message packer) and the tests that ctest runs go through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARNWELL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNWELL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNWELL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNWELL_MINGW}-windres)

# Headers and libraries come from the MinGW tree only (zlib from libz-mingw-w64-dev), never from the host's
# /usr/include or /usr/lib; header-only Debian packages are exposed one folder at a time
# (cmake/header_only_packages.cmake).
set(CMAKE_FIND_ROOT_PATH /usr/${TARNWELL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
# The same host file as seen by a program running under Wine: Wine's drive Z: is the host's root.
set(TARNWELL_EMULATOR_PATH_PREFIX "Z:")
# GoogleTest is built from the sources of Debian's googletest package.
set(TARNWELL_GTEST_SOURCE_DIR /usr/src/googletest)
