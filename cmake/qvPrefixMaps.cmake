# SPDX-License-Identifier: MIT
# No builder's path in what the compiler writes: __FILE__ and the debug
# information name sources relative to the repository ("quarks/tStatus.cpp"),
# and the build folder, where the compiler runs, as ".". Two builds of one
# commit in different folders give the same files. (Of two maps that match,
# the compiler takes the one given last: the build folder lies inside the
# source folder.) clang for Windows would write a mapped __FILE__ with
# backslashes ("quarks\tStatus.cpp"); -fno-file-reproducible keeps the
# slashes the same on every platform.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${QV_SOURCE_DIR}/=>"
                    "$<$<COMPILE_LANGUAGE:C,CXX>:-fdebug-prefix-map=${CMAKE_BINARY_DIR}=.>")
if(WIN32 AND CMAKE_C_COMPILER_ID STREQUAL "Clang")
    add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fno-file-reproducible>")
endif()
