# SPDX-License-Identifier: MIT
# What clang-tidy needs beyond the compile database to parse a cross build's
# code as its compiler does: the compiler's own header search list, which no
# compile command names (a cross compiler's C++ library and system headers),
# less its builtin headers, for which clang-tidy has its own. CMake learnt
# the list from the compiler, whichever it is, with the build's target and
# flags. tools/static-analysis.sh passes each line of
# build/<preset>/analysisArguments.txt to clang-tidy; a native build needs
# none (clang-tidy finds the host's headers itself), and its file is empty.
set(analysisArguments "")
if(CMAKE_CROSSCOMPILING)
    set(builtinHeaders)
    foreach(folder include include-fixed)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${folder}
                        OUTPUT_VARIABLE builtin OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(builtin)
            file(REAL_PATH ${builtin} builtin)
            list(APPEND builtinHeaders ${builtin})
        endif()
    endforeach()
    # Quiet about the warning options only GCC has; the C++ library only
    # from where the compiler takes it.
    string(APPEND analysisArguments "-Wno-unknown-warning-option\n-nostdinc++\n")
    foreach(folder ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
        file(REAL_PATH ${folder} real)
        if(NOT real IN_LIST builtinHeaders)
            string(APPEND analysisArguments "-isystem${folder}\n")
        endif()
    endforeach()
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/analysisArguments.txt CONTENT "${analysisArguments}" @ONLY)
