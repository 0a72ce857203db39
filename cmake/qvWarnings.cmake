# SPDX-License-Identifier: MIT
# Warnings on and treated as errors, for every target of ours: its C and C++
# sources (the resource compiler takes none of these options).
function(qv_warnings target)
    set(warnings -Wall -Wextra -Wpedantic -Werror -Wshadow -Wconversion -Wsign-conversion
                 -Wcast-align -Wformat=2 -Wimplicit-fallthrough)
    set(cxxWarnings -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:${warnings}>"
                                             "$<$<COMPILE_LANGUAGE:CXX>:${cxxWarnings}>")
endfunction()
