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

# The tools that write the shipped files' bytes, for the package's bill of
# materials (tools/release/buildTools.py): linkMaps/buildTools.txt holds the
# compilers with their target and flags, the link options of the DLL (the
# compiler driver that links it says which linker it runs) and the other
# tools, one "KEY=VALUE" a line.
#   qv_write_build_tools(TARGET [TOOL=PATH]...)   TOOL: what the tool does
function(qv_write_build_tools target)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" configuration)
    set(lines)
    foreach(language C CXX)
        list(APPEND lines "compiler ${language}=${CMAKE_${language}_COMPILER}"
             "target ${language}=${CMAKE_${language}_COMPILER_TARGET}"
             "flags ${language}=${CMAKE_${language}_FLAGS} ${CMAKE_${language}_FLAGS_${configuration}}")
    endforeach()
    list(APPEND lines "link flags=${CMAKE_SHARED_LINKER_FLAGS}"
         "link options=$<JOIN:$<TARGET_PROPERTY:${target},LINK_OPTIONS>,\t>"
         "tool resource compiler=${CMAKE_RC_COMPILER}"
         "tool debug information splitter=${CMAKE_OBJCOPY}")
    foreach(tool IN LISTS ARGN)
        string(REPLACE "=" ";" tool "${tool}")
        list(GET tool 0 role)
        list(GET tool 1 path)
        list(APPEND lines "tool ${role}=${path}")
    endforeach()
    list(JOIN lines "\n" content)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/linkMaps/buildTools.txt CONTENT "${content}\n"
         TARGET ${target})
endfunction()
