# SPDX-License-Identifier: MIT
# A consumer that builds for Windows on ARM64 (clang for the MSVC ABI): the
# package must refuse it, since it has no ARM64 files. Configures only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
find_program(QV_CLANG NAMES clang-14 clang REQUIRED)
set(CMAKE_C_COMPILER ${QV_CLANG})
set(CMAKE_C_COMPILER_TARGET aarch64-pc-windows-msvc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
