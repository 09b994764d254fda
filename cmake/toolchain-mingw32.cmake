# Cross build for 32-bit Windows with Debian's MinGW-w64 (posix thread model),
# for the library and for hosts (installed beside the package config).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ZEMBO_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${ZEMBO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEMBO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${ZEMBO_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP      ${ZEMBO_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${ZEMBO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages may live outside the sysroot (a host finds dist/ this way).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Programs built here run under Wine (the tests, a host's own checks), when
# it is installed.
find_program(ZEMBO_WINE wine)
if(ZEMBO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEMBO_WINE})
endif()
