# SPDX-License-Identifier: MIT
# What every file that ships gets: its version resource, the hardening marks
# (cmake/qvHardening.cmake; KERNEL for the driver), its PDB
# (cmake/qvDebugInfo.cmake), and a link map, linkMaps/NAME.map (lld's),
# from which the notices test, the package's bill of materials and the
# check of what the DLL holds learn what was linked into it.
#   qv_shipped_binary(TARGET DESCRIPTION [KERNEL])
include(${CMAKE_CURRENT_LIST_DIR}/qvVersionInfo.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/qvDebugInfo.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/qvHardening.cmake)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/linkMaps)
function(qv_shipped_binary target description)
    qv_version_info(${target} "${description}")
    # Relative to the build folder, where the linker runs: no builder's path
    # in the PDB's record of the command line.
    target_link_options(${target} PRIVATE -Wl,--Map=linkMaps/$<TARGET_FILE_NAME:${target}>.map)
    qv_hardening(${target} ${ARGN})
    qv_pdb(${target})
endfunction()
