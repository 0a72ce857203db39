# SPDX-License-Identifier: MIT
# Windows binaries built by clang 16 and linked by lld 16 in MinGW mode,
# against Debian's mingw-w64 headers and import libraries and GCC's
# libstdc++ and libgcc (POSIX thread model): CodeView debug information and a
# PDB for each binary, Control Flow Guard, a stack protector. Included by
# mingw-x86_64.cmake and mingw-i686.cmake with QV_MINGW_TRIPLE set.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER clang-16)
set(CMAKE_CXX_COMPILER clang++-16)
set(CMAKE_C_COMPILER_TARGET ${QV_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${QV_MINGW_TRIPLE})
set(CMAKE_ASM_COMPILER clang-16)
set(CMAKE_ASM_COMPILER_TARGET ${QV_MINGW_TRIPLE})
set(CMAKE_RC_COMPILER llvm-windres-16)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(CMAKE_RC_FLAGS_INIT "-F pe-x86-64")
else()
    set(CMAKE_RC_FLAGS_INIT "-F pe-i386")
endif()
set(CMAKE_AR /usr/bin/llvm-ar-16)
set(CMAKE_RANLIB /usr/bin/llvm-ranlib-16)
set(CMAKE_OBJDUMP /usr/bin/${QV_MINGW_TRIPLE}-objdump)
set(CMAKE_OBJCOPY /usr/bin/llvm-objcopy-16)
set(CMAKE_STRIP /usr/bin/llvm-strip-16)

# GCC's folder: libstdc++'s headers (clang does not find Debian's) and the
# static libstdc++, libgcc and libssp-free support libraries.
set(QV_GCC_DIR /usr/lib/gcc/${QV_MINGW_TRIPLE}/12-posix)
set(CMAKE_CXX_FLAGS_INIT "-isystem ${QV_GCC_DIR}/include/c++ \
-isystem ${QV_GCC_DIR}/include/c++/${QV_MINGW_TRIPLE} -isystem ${QV_GCC_DIR}/include/c++/backward")
set(linker "-fuse-ld=lld --ld-path=/usr/bin/ld.lld-16 -L${QV_GCC_DIR}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${linker} -pthread")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${linker}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${linker}")

set(CMAKE_FIND_ROOT_PATH /usr/${QV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
