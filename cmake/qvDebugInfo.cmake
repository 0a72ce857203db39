# SPDX-License-Identifier: MIT
# Ships a DLL, program or driver stripped, with its debug information beside
# it in NAME.debug (objcopy --only-keep-debug), which the stripped file names
# in a GNU debug link so that gdb finds it. Both keep the file's CodeView
# record (-Wl,--build-id): its GUID, the build id, is what a crash dump and
# the .debug file are matched by. With UNSTRIPPED DIR a copy of the file as
# linked stays in DIR, for the checks that read its symbol table. objcopy
# writes the commit time as the time stamp, as the linker does
# (cmake/qvSourceRevision.cmake).
#   qv_split_debug_info(TARGET [UNSTRIPPED DIR])
function(qv_split_debug_info target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "UNSTRIPPED" "")
    set(name $<TARGET_FILE_NAME:${target}>)
    set(keep)
    if(arg_UNSTRIPPED)
        set(keep COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_UNSTRIPPED}
                 COMMAND ${CMAKE_COMMAND} -E copy ${name} ${arg_UNSTRIPPED}/${name})
    endif()
    target_link_options(${target} PRIVATE -Wl,--build-id)
    add_custom_command(TARGET ${target} POST_BUILD ${keep}
        COMMAND ${QV_WITH_COMMIT_TIME} ${CMAKE_OBJCOPY} --only-keep-debug ${name} ${name}.debug
        COMMAND ${QV_WITH_COMMIT_TIME} ${CMAKE_OBJCOPY} --strip-all
                --add-gnu-debuglink=${name}.debug ${name}
        WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
        VERBATIM)
endfunction()
