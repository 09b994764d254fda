# Test executables run under Wine in a prefix inside the build tree, so a
# test never touches the user's own prefix.
if(NOT ZEMBO_WINE)
  message(FATAL_ERROR "The tests run under Wine, which is not installed: run scripts/install-deps.sh")
endif()
set(ZEMBO_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix for the tests")
set(ZEMBO_TEST_ENV
    "WINEPREFIX=${ZEMBO_WINEPREFIX}"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml="
    "WINEARCH=win32"
    # Wine derives the ANSI code page from the locale; the tests expect 1252.
    "LC_ALL=C.UTF-8")

# Prefix creation (once per build tree) and a lingering wineserver, so each
# test executable starts fast.
add_test(NAME wine_prefix
    COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/prepare-prefix.sh ${ZEMBO_WINEPREFIX})
set_tests_properties(wine_prefix PROPERTIES
    FIXTURES_SETUP wine_prefix ENVIRONMENT "${ZEMBO_TEST_ENV}" TIMEOUT 300)

# zembo_add_test(NAME <name> SOURCES <files> [DLL] [LIBS <libs>]
#                [FIXTURES <fixtures>] [TIMEOUT <s>] [ENV <k=v...>])
#   DLL   link the real DLL through its import library, as a host does;
#         otherwise the internal static libraries.
function(zembo_add_test)
  cmake_parse_arguments(T "DLL" "NAME;TIMEOUT" "SOURCES;LIBS;FIXTURES;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_DLL)
    target_link_libraries(${T_NAME} PRIVATE ZemboUtilityLib)
  else()
    target_link_libraries(${T_NAME} PRIVATE zembo_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE UNICODE _UNICODE)
  zembo_warnings(${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_color=no)
  set_tests_properties(${T_NAME} PROPERTIES
      ENVIRONMENT "${ZEMBO_TEST_ENV};${T_ENV}"
      FIXTURES_REQUIRED "wine_prefix;${T_FIXTURES}"
      TIMEOUT ${T_TIMEOUT})
endfunction()
