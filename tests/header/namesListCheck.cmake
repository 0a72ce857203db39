# SPDX-License-Identifier: MIT
# A names list of the public header names every constant of its enumeration,
# in the same order. Included with HEADER (the header), LIST (the list's
# macro), FIRST (the enumeration's first constant) and PATTERN (a regular
# expression that matches the constants' names) set.
file(READ ${HEADER} text)
string(REGEX MATCH "enum {\n    ${FIRST}[^}]*}" enumeration "${text}")
string(REGEX MATCHALL "${PATTERN} =" constants "${enumeration}")
string(REPLACE " =" "" constants "${constants}")
# The list's definition: from its #define to the blank line after it.
string(FIND "${text}" "#define ${LIST}(ENTRY)" start)
if(start EQUAL -1)
    message(FATAL_ERROR "${HEADER} defines no ${LIST}(ENTRY)")
endif()
string(SUBSTRING "${text}" ${start} -1 list)
string(FIND "${list}" "\n\n" end)
string(SUBSTRING "${list}" 0 ${end} list)
string(REGEX MATCHALL "ENTRY\\(${PATTERN}\\)" names "${list}")
string(REGEX REPLACE "ENTRY\\((${PATTERN})\\)" "\\1" names "${names}")
list(LENGTH constants count)
if(count EQUAL 0 OR NOT constants STREQUAL names)
    message(FATAL_ERROR "the enumeration from ${FIRST}: ${constants}\n${LIST}: ${names}")
endif()
message(STATUS "${LIST} names all ${count} constants from ${FIRST}")
