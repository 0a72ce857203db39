# SPDX-License-Identifier: MIT
# cmake --install: the DLL and the host tool (each with its debug
# information) in bin/, the two import libraries in lib/, the header in
# include/, the package config and its version file in lib/cmake/qvdorvaxu/.
# The release package takes its version file, which serves both
# architectures, from packageConfig/ of the build tree.
include(CMakePackageConfigHelpers)

install(TARGETS qvdorvaxu qvpxie RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
install(FILES ${CMAKE_BINARY_DIR}/bin/qvdorvaxu.dll.debug ${CMAKE_BINARY_DIR}/bin/qvpxie.exe.debug
        DESTINATION bin)
install(FILES ${QV_MSVC_IMPORT_LIBRARY} DESTINATION lib)
install(FILES ${CMAKE_SOURCE_DIR}/include/qvdorvaxu.h
              ${CMAKE_BINARY_DIR}/include/qvdorvaxuVersion.h
        DESTINATION include)

# An installed prefix holds one architecture: its version file refuses a
# consumer of the other.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/qvdorvaxuConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/qvdorvaxuConfig.cmake
              ${CMAKE_BINARY_DIR}/qvdorvaxuConfigVersion.cmake
        DESTINATION lib/cmake/qvdorvaxu)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packageConfig/qvdorvaxuConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion ARCH_INDEPENDENT)
