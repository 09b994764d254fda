# `cmake --install` puts the DLL, its import library, the public header, a
# package config and the cross toolchain file into the prefix (dist/ by the
# set-up script), so that a host configures with
# -DCMAKE_TOOLCHAIN_FILE=<prefix>/lib/cmake/ZemboUtilityLib/toolchain-mingw32.cmake
# and finds the library with `find_package(ZemboUtilityLib)`.
include(CMakePackageConfigHelpers)

set(ZEMBO_PACKAGE_DIR lib/cmake/ZemboUtilityLib)
install(TARGETS ZemboUtilityLib EXPORT ZemboUtilityLibTargets
    RUNTIME DESTINATION bin
    LIBRARY DESTINATION bin
    ARCHIVE DESTINATION lib)
# The installed DLL is stripped; its debug sections and symbols go into
# ZemboUtilityLib.dll.debug beside it, which debuggers find through the DLL's
# debug link. (The install above copies the DLL afresh each time, since
# stripping changes its time.)
install(CODE "
  set(dll \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:ZemboUtilityLib>\")
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug \"\${dll}\" \"\${dll}.debug\"
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-all \"--add-gnu-debuglink=\${dll}.debug\" \"\${dll}\"
                  COMMAND_ERROR_IS_FATAL ANY)
")
install(FILES include/ZemboUtilityLib.h DESTINATION include)
install(EXPORT ZemboUtilityLibTargets
    NAMESPACE ZemboUtilityLib::
    DESTINATION ${ZEMBO_PACKAGE_DIR})
configure_package_config_file(cmake/ZemboUtilityLibConfig.cmake.in
    ${CMAKE_BINARY_DIR}/ZemboUtilityLibConfig.cmake
    INSTALL_DESTINATION ${ZEMBO_PACKAGE_DIR})
# The version file checks the version alone (ARCH_INDEPENDENT): its own
# 32-bit check would turn a host configured without the toolchain file away
# before the package config can say what is needed, which it does below.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ZemboUtilityLibConfigVersion.cmake
    COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES
    ${CMAKE_BINARY_DIR}/ZemboUtilityLibConfig.cmake
    ${CMAKE_BINARY_DIR}/ZemboUtilityLibConfigVersion.cmake
    cmake/toolchain-mingw32.cmake
    DESTINATION ${ZEMBO_PACKAGE_DIR})
