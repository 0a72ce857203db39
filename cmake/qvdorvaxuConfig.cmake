# SPDX-License-Identifier: MIT
# The package config of qvdorvaxu: the imported target qvdorvaxu::qvdorvaxu,
# the DLL of the consumer's architecture with the import library its linker
# takes (qvdorvaxu.lib for an MSVC-style linker, libqvdorvaxu.dll.a for
# MinGW's) and the header. Serves an installed prefix (bin/, lib/, include/)
# and the release package (x64/ and x86/ beside include/). Refuses, with a
# message, a consumer of another architecture (ARM64 among them) and a
# required component: it has none.
get_filename_component(_qvdorvaxu_root "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

# The architecture the consumer builds for: the compiler's own word where
# CMake has it (MSVC and clang-cl: x64, X86, ARM64, ARM64EC), else the
# Visual Studio platform, else the target processor (a cross build that
# names none is taken by the size of its pointers); only x64 and x86 files
# are here.
set(_qvdorvaxu_arch "")
foreach(_qvdorvaxu_language C CXX)
    if(NOT _qvdorvaxu_arch AND CMAKE_${_qvdorvaxu_language}_COMPILER_ARCHITECTURE_ID)
        set(_qvdorvaxu_arch "${CMAKE_${_qvdorvaxu_language}_COMPILER_ARCHITECTURE_ID}")
    endif()
endforeach()
if(NOT _qvdorvaxu_arch)
    set(_qvdorvaxu_arch "${CMAKE_VS_PLATFORM_NAME}")
endif()
if(NOT _qvdorvaxu_arch)
    set(_qvdorvaxu_arch "${CMAKE_SYSTEM_PROCESSOR}")
endif()
string(TOLOWER "${_qvdorvaxu_arch}" _qvdorvaxu_arch)
set(_qvdorvaxu_refusal "")
if(_qvdorvaxu_arch MATCHES "^(x64|x86|win32|amd64|x86_64|em64t|i[3-6]86|)$"
   AND CMAKE_SIZEOF_VOID_P MATCHES "^(4|8)$")
    # A 32-bit compiler on a 64-bit machine names the machine: the size of
    # a pointer tells the two apart.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(_qvdorvaxu_bin "${_qvdorvaxu_root}/x64")
    else()
        set(_qvdorvaxu_bin "${_qvdorvaxu_root}/x86")
    endif()
else()
    set(_qvdorvaxu_refusal
        "qvdorvaxu ${qvdorvaxu_VERSION} has files for x64 and x86 only, and this project "
        "builds for '${_qvdorvaxu_arch}' with ${CMAKE_SIZEOF_VOID_P}-byte pointers (from the "
        "compiler, the generator platform or CMAKE_SYSTEM_PROCESSOR). Build for x64 or x86.")
endif()

# No components: a required one is refused, an optional one is not found.
set(_qvdorvaxu_unknown "")
foreach(_qvdorvaxu_component IN LISTS qvdorvaxu_FIND_COMPONENTS)
    set(qvdorvaxu_${_qvdorvaxu_component}_FOUND FALSE)
    if(qvdorvaxu_FIND_REQUIRED_${_qvdorvaxu_component})
        list(APPEND _qvdorvaxu_unknown ${_qvdorvaxu_component})
    endif()
endforeach()
if(_qvdorvaxu_unknown AND NOT _qvdorvaxu_refusal)
    list(JOIN _qvdorvaxu_unknown ", " _qvdorvaxu_unknown)
    set(_qvdorvaxu_refusal
        "qvdorvaxu has no components, and this project asks for: ${_qvdorvaxu_unknown}. "
        "find_package(qvdorvaxu CONFIG REQUIRED) without COMPONENTS gives qvdorvaxu::qvdorvaxu.")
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

if(_qvdorvaxu_refusal)
    set(qvdorvaxu_FOUND FALSE)
    string(CONCAT qvdorvaxu_NOT_FOUND_MESSAGE ${_qvdorvaxu_refusal})
elseif(NOT EXISTS "${_qvdorvaxu_bin}/qvdorvaxu.dll" OR NOT EXISTS "${_qvdorvaxu_implib}")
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
unset(_qvdorvaxu_arch)
unset(_qvdorvaxu_language)
unset(_qvdorvaxu_refusal)
unset(_qvdorvaxu_component)
unset(_qvdorvaxu_unknown)
unset(_qvdorvaxu_bin)
unset(_qvdorvaxu_lib)
unset(_qvdorvaxu_implib)
