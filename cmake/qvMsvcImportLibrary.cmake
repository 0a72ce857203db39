# SPDX-License-Identifier: MIT
# qvdorvaxu.lib: the short import library that MSVC's lib.exe makes and
# MSVC-style linkers (link.exe, lld-link) take, also on x86 with /SAFESEH,
# which refuses the linker-made MinGW one. Made from the module-definition
# file by llvm-dlltool, in lib/ beside libqvdorvaxu.dll.a.
find_program(QV_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QV_DLLTOOL_MACHINE i386:x86-64)
else()
    set(QV_DLLTOOL_MACHINE i386)
endif()
set(QV_MSVC_IMPORT_LIBRARY ${CMAKE_BINARY_DIR}/lib/qvdorvaxu.lib)
add_custom_command(OUTPUT ${QV_MSVC_IMPORT_LIBRARY}
    COMMAND ${QV_LLVM_DLLTOOL} -m ${QV_DLLTOOL_MACHINE} -d ${CMAKE_SOURCE_DIR}/source/qvdorvaxu.def
            -l ${QV_MSVC_IMPORT_LIBRARY}
    DEPENDS ${CMAKE_SOURCE_DIR}/source/qvdorvaxu.def
    VERBATIM)
add_custom_target(qvmsvcimportlibrary ALL DEPENDS ${QV_MSVC_IMPORT_LIBRARY})
