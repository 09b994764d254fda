# zlib: the MinGW static library from libz-mingw-w64-dev.
find_library(ZEMBO_ZLIB_STATIC NAMES libz.a REQUIRED)
find_path(ZEMBO_ZLIB_INCLUDE zlib.h REQUIRED)
add_library(zembo::zlib INTERFACE IMPORTED)
set_target_properties(zembo::zlib PROPERTIES
    INTERFACE_LINK_LIBRARIES "${ZEMBO_ZLIB_STATIC}"
    INTERFACE_INCLUDE_DIRECTORIES "${ZEMBO_ZLIB_INCLUDE}")

# minizip: compiled from contrib/minizip of Debian's zlib source package,
# which scripts/install-deps.sh unpacks into the environment's ZEMBO_DEPS_DIR
# when it is set and not empty (an absolute path), else into .deps/ here. A
# new build tree takes the same folder by default.
set(zembo_deps_default "${CMAKE_SOURCE_DIR}/.deps")
if(NOT DEFINED CACHE{ZEMBO_DEPS_DIR} AND NOT "$ENV{ZEMBO_DEPS_DIR}" STREQUAL "")
  set(zembo_deps_default "$ENV{ZEMBO_DEPS_DIR}")
  if(NOT IS_ABSOLUTE "${zembo_deps_default}")
    message(FATAL_ERROR "ZEMBO_DEPS_DIR must be an absolute path, not ${zembo_deps_default}")
  endif()
endif()
set(ZEMBO_DEPS_DIR "${zembo_deps_default}" CACHE PATH
    "Where scripts/install-deps.sh unpacked Debian's zlib source package (for minizip)")
file(GLOB ZEMBO_MINIZIP_DIR LIST_DIRECTORIES true ${ZEMBO_DEPS_DIR}/zlib-*/contrib/minizip)
if(NOT ZEMBO_MINIZIP_DIR)
  message(FATAL_ERROR "minizip sources not found under ${ZEMBO_DEPS_DIR} (ZEMBO_DEPS_DIR); "
                      "run scripts/install-deps.sh with the same ZEMBO_DEPS_DIR in the environment")
endif()
list(GET ZEMBO_MINIZIP_DIR 0 ZEMBO_MINIZIP_DIR)
add_library(zembo_minizip STATIC
    ${ZEMBO_MINIZIP_DIR}/ioapi.c
    ${ZEMBO_MINIZIP_DIR}/iowin32.c
    ${ZEMBO_MINIZIP_DIR}/unzip.c
    ${ZEMBO_MINIZIP_DIR}/zip.c)
target_include_directories(zembo_minizip SYSTEM PUBLIC ${ZEMBO_MINIZIP_DIR})
target_compile_definitions(zembo_minizip PRIVATE _CRT_SECURE_NO_WARNINGS)
target_compile_options(zembo_minizip PRIVATE -w)
# unzip.c defines NOUNCRYPT itself, just before it includes zlib.h, which
# leaves encrypted entries unreadable. A zlib.h that the minizip sources find
# first undefines it again, so traditional PKWARE decryption is compiled in.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/minizip-crypt/zlib.h
     CONTENT "#undef NOUNCRYPT\n#include_next <zlib.h>\n")
target_include_directories(zembo_minizip BEFORE PRIVATE ${CMAKE_BINARY_DIR}/minizip-crypt)
target_link_libraries(zembo_minizip PUBLIC zembo::zlib)
add_library(zembo::minizip ALIAS zembo_minizip)

# GoogleTest, cross-compiled from Debian's sources.
if(ZEMBO_BUILD_TESTS OR ZEMBO_BUILD_BENCH)
  set(ZEMBO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${ZEMBO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
