# SPDX-License-Identifier: MIT
# What every file that ships gets: its version resource, its debug
# information split off (with the build id that matches the two), and a link
# map, linkMaps/NAME.map, from which the notices test and the package's bill
# of materials learn what was linked into it.
#   qv_shipped_binary(TARGET DESCRIPTION [UNSTRIPPED DIR])
include(${CMAKE_CURRENT_LIST_DIR}/qvVersionInfo.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/qvDebugInfo.cmake)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/linkMaps)
function(qv_shipped_binary target description)
    qv_version_info(${target} "${description}")
    target_link_options(${target} PRIVATE
                        -Wl,-Map=${CMAKE_BINARY_DIR}/linkMaps/$<TARGET_FILE_NAME:${target}>.map)
    qv_split_debug_info(${target} ${ARGN})
endfunction()
