# `cmake --install` puts the DLL, its import library, the public header and a
# package config into the prefix (dist/ by the set-up script), so that a host
# can `find_package(ZemboUtilityLib)`.
include(CMakePackageConfigHelpers)

install(TARGETS ZemboUtilityLib EXPORT ZemboUtilityLibTargets
    RUNTIME DESTINATION bin
    LIBRARY DESTINATION bin
    ARCHIVE DESTINATION lib)
install(FILES include/ZemboUtilityLib.h DESTINATION include)
install(EXPORT ZemboUtilityLibTargets
    NAMESPACE ZemboUtilityLib::
    DESTINATION lib/cmake/ZemboUtilityLib)
configure_package_config_file(cmake/ZemboUtilityLibConfig.cmake.in
    ${CMAKE_BINARY_DIR}/ZemboUtilityLibConfig.cmake
    INSTALL_DESTINATION lib/cmake/ZemboUtilityLib)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ZemboUtilityLibConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${CMAKE_BINARY_DIR}/ZemboUtilityLibConfig.cmake
    ${CMAKE_BINARY_DIR}/ZemboUtilityLibConfigVersion.cmake
    DESTINATION lib/cmake/ZemboUtilityLib)
