# SPDX-License-Identifier: MIT
# QVDORVAXU_PROPERTY_NAMES of the public header names every property of its
# enumeration, in the same order.
# usage: cmake -DHEADER=include/qvdorvaxu.h -P propertyNamesCheck.cmake
set(LIST QVDORVAXU_PROPERTY_NAMES)
set(FIRST QVDORVAXU_PROPERTY_ATTRIBUTE0)
set(PATTERN "QVDORVAXU_PROPERTY_[A-Z0-9_]+")
include(${CMAKE_CURRENT_LIST_DIR}/namesListCheck.cmake)
