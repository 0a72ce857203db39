# SPDX-License-Identifier: MIT
# The package config of qvdorvaxu: the imported target qvdorvaxu::qvdorvaxu,
# the DLL of the consumer's architecture with the import library its linker
# takes (qvdorvaxu.lib for an MSVC-style linker, libqvdorvaxu.dll.a for
# MinGW's) and the header. Serves an installed prefix (bin/, lib/, include/:
# one architecture, as its DLL's PE header says) and the release package
# (x64/ and x86/ beside include/). Refuses, with a message naming what the
# consumer builds for and what is here, a consumer that does not build for
# Windows, one of another architecture (ARM64 among them) or of the
# architecture a prefix lacks, and a required component: it has none.
get_filename_component(_qvdorvaxu_root "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

# The machine a DLL is built for, from its PE header: x64, x86, arm64, or
# the machine field in hexadecimal.
function(_qvdorvaxu_dll_machine dll result)
    file(READ "${dll}" _offset OFFSET 60 LIMIT 4 HEX)
    string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" _offset "${_offset}")
    math(EXPR _offset "0x${_offset} + 4")
    file(READ "${dll}" _machine OFFSET ${_offset} LIMIT 2 HEX)
    set(_names 6486 x64 4c01 x86 64aa arm64)
    list(FIND _names "${_machine}" _at)
    if(_at EQUAL -1)
        set(${result} "machine 0x${_machine}" PARENT_SCOPE)
    else()
        math(EXPR _at "${_at} + 1")
        list(GET _names ${_at} _name)
        set(${result} ${_name} PARENT_SCOPE)
    endif()
endfunction()

# What the consumer builds for: the architecture (x64, x86, arm64, arm or
# the word found) and where it was learnt. The compiler's own word where
# CMake has it (MSVC and clang-cl: x64, X86, ARM64, ARM64EC), else the
# compiler's target triple (its --target, or -dumpmachine), else the Visual
# Studio platform, else CMAKE_SYSTEM_PROCESSOR.
set(_qvdorvaxu_arch "")
set(_qvdorvaxu_from "")
get_property(_qvdorvaxu_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
list(FILTER _qvdorvaxu_languages INCLUDE REGEX "^(C|CXX)$")
foreach(_qvdorvaxu_language IN LISTS _qvdorvaxu_languages)
    if(NOT _qvdorvaxu_arch AND CMAKE_${_qvdorvaxu_language}_COMPILER_ARCHITECTURE_ID)
        set(_qvdorvaxu_arch "${CMAKE_${_qvdorvaxu_language}_COMPILER_ARCHITECTURE_ID}")
        set(_qvdorvaxu_from "the compiler's architecture")
    endif()
endforeach()
foreach(_qvdorvaxu_language IN LISTS _qvdorvaxu_languages)
    if(_qvdorvaxu_arch)
        break()
    endif()
    set(_qvdorvaxu_triple "${CMAKE_${_qvdorvaxu_language}_COMPILER_TARGET}")
    if(NOT _qvdorvaxu_triple AND
       CMAKE_${_qvdorvaxu_language}_FLAGS MATCHES "(^| )(--target=|-target )([^ ]+)")
        set(_qvdorvaxu_triple "${CMAKE_MATCH_3}")
    endif()
    if(NOT _qvdorvaxu_triple AND CMAKE_${_qvdorvaxu_language}_COMPILER)
        execute_process(COMMAND ${CMAKE_${_qvdorvaxu_language}_COMPILER} -dumpmachine
                        OUTPUT_VARIABLE _qvdorvaxu_triple OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET RESULT_VARIABLE _qvdorvaxu_failed)
        if(_qvdorvaxu_failed)
            set(_qvdorvaxu_triple "")
        endif()
    endif()
    if(_qvdorvaxu_triple MATCHES "^([^-]+)-")
        set(_qvdorvaxu_arch "${CMAKE_MATCH_1}")
        set(_qvdorvaxu_from "the compiler's target ${_qvdorvaxu_triple}")
    endif()
endforeach()
if(NOT _qvdorvaxu_arch AND CMAKE_VS_PLATFORM_NAME)
    set(_qvdorvaxu_arch "${CMAKE_VS_PLATFORM_NAME}")
    set(_qvdorvaxu_from "the Visual Studio platform")
endif()
if(NOT _qvdorvaxu_arch AND CMAKE_SYSTEM_PROCESSOR)
    set(_qvdorvaxu_arch "${CMAKE_SYSTEM_PROCESSOR}")
    set(_qvdorvaxu_from "CMAKE_SYSTEM_PROCESSOR")
endif()
string(TOLOWER "${_qvdorvaxu_arch}" _qvdorvaxu_arch)
if(_qvdorvaxu_arch MATCHES "^(amd64|x86_64|em64t)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    # An x64 compiler building 32-bit code (-m32), or a 32-bit compiler on
    # an x64 machine: the pointers tell.
    set(_qvdorvaxu_arch x86)
elseif(_qvdorvaxu_arch MATCHES "^(x64|amd64|x86_64|em64t)$")
    set(_qvdorvaxu_arch x64)
elseif(_qvdorvaxu_arch MATCHES "^(x86|win32|i[3-6]86)$")
    set(_qvdorvaxu_arch x86)
elseif(_qvdorvaxu_arch MATCHES "^(arm64|aarch64|arm64ec)")
    set(_qvdorvaxu_arch arm64)
endif()
set(_qvdorvaxu_target "'${_qvdorvaxu_arch}' (from ${_qvdorvaxu_from})")
if(NOT _qvdorvaxu_arch)
    set(_qvdorvaxu_target "an architecture CMake does not name")
endif()
string(APPEND _qvdorvaxu_target " with ${CMAKE_SIZEOF_VOID_P}-byte pointers")

set(_qvdorvaxu_refusal "")
set(_qvdorvaxu_bin "")
if(NOT WIN32)
    set(_qvdorvaxu_refusal
        "qvdorvaxu ${qvdorvaxu_VERSION} is a Windows DLL (x64 and x86), and this project builds "
        "for ${CMAKE_SYSTEM_NAME}: ${_qvdorvaxu_target}. Build for Windows (a toolchain file "
        "with CMAKE_SYSTEM_NAME Windows, such as MinGW-w64's, or Visual Studio).")
elseif(NOT (_qvdorvaxu_arch STREQUAL "x64" AND CMAKE_SIZEOF_VOID_P EQUAL 8) AND
       NOT (_qvdorvaxu_arch STREQUAL "x86" AND CMAKE_SIZEOF_VOID_P EQUAL 4))
    set(_qvdorvaxu_refusal
        "qvdorvaxu ${qvdorvaxu_VERSION} has files for x64 and x86 only, and this project builds "
        "for ${_qvdorvaxu_target}. Build for x64 or x86.")
elseif(EXISTS "${_qvdorvaxu_root}/${_qvdorvaxu_arch}/qvdorvaxu.dll")
    set(_qvdorvaxu_bin "${_qvdorvaxu_root}/${_qvdorvaxu_arch}")
    set(_qvdorvaxu_lib "${_qvdorvaxu_bin}")
elseif(EXISTS "${_qvdorvaxu_root}/bin/qvdorvaxu.dll")
    # An installed prefix: the architecture of its DLL.
    set(_qvdorvaxu_bin "${_qvdorvaxu_root}/bin")
    set(_qvdorvaxu_lib "${_qvdorvaxu_root}/lib")
    _qvdorvaxu_dll_machine("${_qvdorvaxu_bin}/qvdorvaxu.dll" _qvdorvaxu_has)
    if(NOT _qvdorvaxu_has STREQUAL _qvdorvaxu_arch)
        set(_qvdorvaxu_refusal
            "qvdorvaxu ${qvdorvaxu_VERSION} in ${_qvdorvaxu_root} holds the DLL for "
            "${_qvdorvaxu_has} (${_qvdorvaxu_bin}/qvdorvaxu.dll), and this project builds for "
            "${_qvdorvaxu_target}. Install the ${_qvdorvaxu_arch} build into a prefix of its "
            "own and name that one (CMAKE_PREFIX_PATH or qvdorvaxu_DIR), or use the release "
            "package, which holds both.")
    endif()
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

if(MSVC OR CMAKE_C_SIMULATE_ID STREQUAL "MSVC" OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
    set(_qvdorvaxu_implib "${_qvdorvaxu_lib}/qvdorvaxu.lib")
else()
    set(_qvdorvaxu_implib "${_qvdorvaxu_lib}/libqvdorvaxu.dll.a")
endif()

if(_qvdorvaxu_refusal)
    set(qvdorvaxu_FOUND FALSE)
    string(CONCAT qvdorvaxu_NOT_FOUND_MESSAGE ${_qvdorvaxu_refusal})
elseif(NOT _qvdorvaxu_bin OR NOT EXISTS "${_qvdorvaxu_implib}")
    set(qvdorvaxu_FOUND FALSE)
    set(qvdorvaxu_NOT_FOUND_MESSAGE
        "no qvdorvaxu.dll and ${_qvdorvaxu_implib} for ${_qvdorvaxu_arch} under ${_qvdorvaxu_root}")
elseif(NOT TARGET qvdorvaxu::qvdorvaxu)
    add_library(qvdorvaxu::qvdorvaxu SHARED IMPORTED)
    set_target_properties(qvdorvaxu::qvdorvaxu PROPERTIES
        IMPORTED_LOCATION "${_qvdorvaxu_bin}/qvdorvaxu.dll"
        IMPORTED_IMPLIB "${_qvdorvaxu_implib}"
        INTERFACE_INCLUDE_DIRECTORIES "${_qvdorvaxu_root}/include")
endif()
foreach(_qvdorvaxu_variable root arch from languages language triple failed target refusal bin
                            lib has component unknown implib)
    unset(_qvdorvaxu_${_qvdorvaxu_variable})
endforeach()
unset(_qvdorvaxu_variable)
