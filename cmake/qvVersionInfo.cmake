# SPDX-License-Identifier: MIT
# The version resource (VERSIONINFO, compiled by windres) of a DLL, a program
# or a driver, from QV_VERSION: the project's version, which the simulator's
# own build is handed by the top level. Its SourceRevision string is the
# commit (cmake/qvSourceRevision.cmake); FileVersion stays numeric.
#   qv_version_info(TARGET DESCRIPTION TEXT)
function(qv_version_info target description)
    string(REPLACE "." ";" parts "${QV_VERSION}")
    list(GET parts 0 QV_VERSION_MAJOR)
    list(GET parts 1 QV_VERSION_MINOR)
    list(GET parts 2 QV_VERSION_PATCH)
    get_target_property(type ${target} TYPE)
    get_target_property(suffix ${target} SUFFIX)
    set(QV_FILE_SUBTYPE VFT2_UNKNOWN)
    if(suffix STREQUAL ".sys")
        set(QV_FILE_TYPE VFT_DRV)
        set(QV_FILE_SUBTYPE VFT2_DRV_SYSTEM)
    elseif(type STREQUAL "SHARED_LIBRARY")
        set(QV_FILE_TYPE VFT_DLL)
        set(suffix ${CMAKE_SHARED_LIBRARY_SUFFIX})
    else()
        set(QV_FILE_TYPE VFT_APP)
        set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
    endif()
    get_target_property(QV_INTERNAL_NAME ${target} OUTPUT_NAME)
    if(NOT QV_INTERNAL_NAME)
        set(QV_INTERNAL_NAME ${target})
    endif()
    set(QV_FILE_NAME ${QV_INTERNAL_NAME}${suffix})
    set(QV_FILE_DESCRIPTION "${description}")
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/versionInfo/${target}.rc)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/versionInfo.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    # windres writes no dependency file: the commit's header is named here.
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
                                ${CMAKE_BINARY_DIR}/include/qvSourceRevision.h)
    add_dependencies(${target} qvsourcerevision)
endfunction()
