# SPDX-License-Identifier: MIT
# The marks a Windows security review looks for, on every Windows image of
# ours and on the code linked into them:
# - Control Flow Guard: the compiler checks every indirect call
#   (-mguard=cf), the linker lists the valid targets and sets the image's
#   GUARD_CF flag (--guard-cf); the load-configuration directory that
#   carries the tables is ours (platform/win32/image/loadConfiguration.S).
# - A stack protector (-fstack-protector-strong), with its guard and failure
#   linked in statically (platform/win32/image/stackGuard.c; the kernel
#   driver has its own, stackGuardKernel.c).
# - ASLR with high-entropy addresses on x64 (DYNAMICBASE, HIGH_ENTROPY_VA)
#   and DEP (NX_COMPAT); on x86 NO_SEH: no image of ours registers a
#   structured exception handler, and the GCC-built runtime objects carry
#   none of the marks a SafeSEH table needs.
# tests/release/hardeningTest.sh reads each shipped image and fails on any
# mark missing.
#   qv_hardening(TARGET [KERNEL])   its sources compiled so; an executable or
#                                   a DLL also linked so, with the guard's
#                                   code (KERNEL: the driver's)
if(WIN32)
    enable_language(ASM)
    # Debug information as CodeView, which the PDBs hold, without the
    # compiler's command line (full of builder paths) in each object.
    add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-gcodeview;-gno-codeview-command-line>")
    set(kinds user)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        list(APPEND kinds kernel) # the driver is built for x64 only
    endif()
    foreach(kind ${kinds})
        if(kind STREQUAL user)
            set(guard stackGuard.c)
        else()
            set(guard stackGuardKernel.c)
        endif()
        if(NOT TARGET qvhardening${kind})
            add_library(qvhardening${kind} OBJECT
                        ${QV_SOURCE_DIR}/platform/win32/image/loadConfiguration.S
                        ${QV_SOURCE_DIR}/platform/win32/image/${guard})
            qv_warnings(qvhardening${kind})
            # The assembly needs no debug information; clang would write
            # DWARF with the builder's path for it.
            target_compile_options(qvhardening${kind} PRIVATE "$<$<COMPILE_LANGUAGE:ASM>:-g0>")
        endif()
    endforeach()
    if(TARGET qvhardeningkernel)
        find_path(QV_DDK_DIR wdm.h PATH_SUFFIXES ddk REQUIRED)
        target_include_directories(qvhardeningkernel SYSTEM PRIVATE ${QV_DDK_DIR})
    endif()
endif()

function(qv_hardening target)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 arg "KERNEL" "" "")
    target_compile_options(${target} PRIVATE
                           "$<$<COMPILE_LANGUAGE:C,CXX>:-mguard=cf;-fstack-protector-strong>")
    get_target_property(type ${target} TYPE)
    if(type MATCHES "EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY")
        set(options -Wl,--guard-cf -Wl,--dynamicbase -Wl,--nxcompat)
        if(CMAKE_SIZEOF_VOID_P EQUAL 8)
            list(APPEND options -Wl,--high-entropy-va)
        else()
            list(APPEND options -Wl,--no-seh)
        endif()
        target_link_options(${target} PRIVATE ${options})
        if(arg_KERNEL)
            target_link_libraries(${target} PRIVATE qvhardeningkernel)
        else()
            target_link_libraries(${target} PRIVATE qvhardeninguser)
        endif()
    endif()
endfunction()
