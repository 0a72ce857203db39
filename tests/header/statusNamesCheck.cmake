# SPDX-License-Identifier: MIT
# QVDORVAXU_STATUS_NAMES of the public header names every status code of its
# enumeration, in the same order.
# usage: cmake -DHEADER=include/qvdorvaxu.h -P statusNamesCheck.cmake
file(READ ${HEADER} text)
string(REGEX MATCH "enum {\n    kStatusSuccess[^}]*}" enumeration "${text}")
string(REGEX MATCHALL "kStatus[A-Za-z]+ =" codes "${enumeration}")
string(REPLACE " =" "" codes "${codes}")
# The list's definition: from its #define to the blank line after it.
string(FIND "${text}" "#define QVDORVAXU_STATUS_NAMES(ENTRY)" start)
string(SUBSTRING "${text}" ${start} -1 list)
string(FIND "${list}" "\n\n" end)
string(SUBSTRING "${list}" 0 ${end} list)
string(REGEX MATCHALL "ENTRY\\(kStatus[A-Za-z]+\\)" names "${list}")
string(REGEX REPLACE "ENTRY\\(([A-Za-z]+)\\)" "\\1" names "${names}")
list(LENGTH codes count)
if(count EQUAL 0 OR NOT codes STREQUAL names)
    message(FATAL_ERROR "status codes: ${codes}\nQVDORVAXU_STATUS_NAMES: ${names}")
endif()
message(STATUS "QVDORVAXU_STATUS_NAMES names all ${count} status codes")
