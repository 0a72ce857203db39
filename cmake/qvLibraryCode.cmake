# SPDX-License-Identifier: MIT
# The DLL's code, natively too, is built without C++ exceptions: out of
# memory is a status there, never a throw, and the exception machinery
# (which itself needs memory, locks and per-thread records when memory has
# run out) has nothing to link. It is built without run-time type
# information as well, so that the DLL needs nothing of the C++ runtime
# library; only where UndefinedBehaviorSanitizer checks the dynamic type of
# objects (linux-asan, linux-fuzz), which needs their type information, is
# it kept. Programs that link this code keep both for their own.
function(qv_library_code target)
    set(options -fno-exceptions)
    if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*undefined")
        list(APPEND options -fno-rtti)
    endif()
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${options}>")
endfunction()
