# SPDX-License-Identifier: MIT
# A consumer that builds for Windows on ARM64 with clang for MinGW, naming
# no CMAKE_SYSTEM_PROCESSOR: the package must refuse it from the compiler's
# target, since it has no ARM64 files. Configures only.
set(CMAKE_SYSTEM_NAME Windows)
find_program(QV_CLANG NAMES clang-14 clang REQUIRED)
set(CMAKE_C_COMPILER ${QV_CLANG})
set(CMAKE_C_COMPILER_TARGET aarch64-w64-mingw32)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
