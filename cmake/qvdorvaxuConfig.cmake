# SPDX-License-Identifier: MIT
# The package config of qvdorvaxu: the imported target qvdorvaxu::qvdorvaxu,
# the DLL of the consumer's architecture with the import library its linker
# takes (qvdorvaxu.lib for an MSVC-style linker, libqvdorvaxu.dll.a for
# MinGW's) and the header. Serves an installed prefix (bin/, lib/, include/)
# and the release package (x64/ and x86/ beside include/).
get_filename_component(_qvdorvaxu_root "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_qvdorvaxu_bin "${_qvdorvaxu_root}/x64")
else()
    set(_qvdorvaxu_bin "${_qvdorvaxu_root}/x86")
endif()
set(_qvdorvaxu_lib "${_qvdorvaxu_bin}")
if(NOT EXISTS "${_qvdorvaxu_bin}/qvdorvaxu.dll")
    set(_qvdorvaxu_bin "${_qvdorvaxu_root}/bin")
    set(_qvdorvaxu_lib "${_qvdorvaxu_root}/lib")
endif()
if(MSVC OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
    set(_qvdorvaxu_implib "${_qvdorvaxu_lib}/qvdorvaxu.lib")
else()
    set(_qvdorvaxu_implib "${_qvdorvaxu_lib}/libqvdorvaxu.dll.a")
endif()

if(NOT EXISTS "${_qvdorvaxu_bin}/qvdorvaxu.dll" OR NOT EXISTS "${_qvdorvaxu_implib}")
    set(qvdorvaxu_FOUND FALSE)
    set(qvdorvaxu_NOT_FOUND_MESSAGE
        "no qvdorvaxu.dll and ${_qvdorvaxu_implib} for this architecture under ${_qvdorvaxu_root}")
elseif(NOT TARGET qvdorvaxu::qvdorvaxu)
    add_library(qvdorvaxu::qvdorvaxu SHARED IMPORTED)
    set_target_properties(qvdorvaxu::qvdorvaxu PROPERTIES
        IMPORTED_LOCATION "${_qvdorvaxu_bin}/qvdorvaxu.dll"
        IMPORTED_IMPLIB "${_qvdorvaxu_implib}"
        INTERFACE_INCLUDE_DIRECTORIES "${_qvdorvaxu_root}/include")
endif()
unset(_qvdorvaxu_root)
unset(_qvdorvaxu_bin)
unset(_qvdorvaxu_lib)
unset(_qvdorvaxu_implib)
