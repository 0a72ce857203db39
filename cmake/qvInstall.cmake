# SPDX-License-Identifier: MIT
# cmake --install: the DLL and the host tool (each with its PDB) in bin/, the two import libraries in lib/, the header in
# include/, the package config and its version file in lib/cmake/qvdorvaxu/,
# the pkg-config file in lib/pkgconfig/, the license and the third-party
# notices in share/doc/qvdorvaxu/. The release package takes its version
# file, which serves both architectures, from packageConfig/ of the build
# tree.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

install(TARGETS qvdorvaxu qvpxie RUNTIME DESTINATION bin ARCHIVE DESTINATION lib)
install(FILES ${CMAKE_BINARY_DIR}/bin/qvdorvaxu.pdb ${CMAKE_BINARY_DIR}/bin/qvpxie.pdb
        DESTINATION bin)
install(FILES ${QV_MSVC_IMPORT_LIBRARY} DESTINATION lib)
install(FILES ${CMAKE_SOURCE_DIR}/include/qvdorvaxu.h
              ${CMAKE_BINARY_DIR}/include/qvdorvaxuVersion.h
        DESTINATION include)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QV_ARCHITECTURE x64)
else()
    set(QV_ARCHITECTURE x86)
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/qvdorvaxu.pc.in ${CMAKE_BINARY_DIR}/qvdorvaxu.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/qvdorvaxu.pc DESTINATION lib/pkgconfig)

# An installed prefix holds one architecture: the config refuses a consumer
# of the other with a message of its own (the version file would refuse it
# with CMake's "not compatible"), so the version file checks the version
# alone.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/qvdorvaxuConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/qvdorvaxuConfig.cmake
              ${CMAKE_BINARY_DIR}/qvdorvaxuConfigVersion.cmake
        DESTINATION lib/cmake/qvdorvaxu)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packageConfig/qvdorvaxuConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion ARCH_INDEPENDENT)
