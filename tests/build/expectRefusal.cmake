# SPDX-License-Identifier: MIT
# Builds TARGET in BUILD_DIR and passes when the build fails with each of the
# messages in the file MESSAGES (one a line) in the compiler's output.
# usage: cmake -DBUILD_DIR=... -DTARGET=... -DMESSAGES=... -P expectRefusal.cmake
execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    RESULT_VARIABLE result)
if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} was built, but it must be refused:\n${output}")
endif()
file(STRINGS ${MESSAGES} expectedMessages)
foreach(expected IN LISTS expectedMessages)
    string(FIND "${output}" "${expected}" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "the refusal does not say \"${expected}\":\n${output}")
    endif()
    message(STATUS "refused with \"${expected}\"")
endforeach()
