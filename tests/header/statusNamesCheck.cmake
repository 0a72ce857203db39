# SPDX-License-Identifier: MIT
# QVDORVAXU_STATUS_NAMES of the public header names every status code of its
# enumeration, in the same order.
# usage: cmake -DHEADER=include/qvdorvaxu.h -P statusNamesCheck.cmake
set(LIST QVDORVAXU_STATUS_NAMES)
set(FIRST kStatusSuccess)
set(PATTERN "kStatus[A-Za-z]+")
include(${CMAKE_CURRENT_LIST_DIR}/namesListCheck.cmake)
