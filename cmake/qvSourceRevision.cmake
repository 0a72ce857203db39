# SPDX-License-Identifier: MIT
# The commit a build comes from, found again at every build, so that a build
# of a later commit never carries an earlier one's:
#   include/qvSourceRevision.h   QV_SOURCE_REVISION, the commit id (40 hex
#                                digits, "-dirty" after it when tracked files
#                                differ from the commit), for the version
#                                resources and qvpxie --version
#   sourceDateEpoch.txt          the commit time in seconds since 1970, which
#                                the linker and objcopy take as
#                                SOURCE_DATE_EPOCH for the files' time stamps
#                                (cmake/withCommitTime.sh)
# Without .git (a copy of the tree) the commit is the one that git archive
# wrote into cmake/sourceRevision.txt (export-subst), and without that
# "unknown", with no commit time: the linker then takes the environment's
# SOURCE_DATE_EPOCH, or the current time.
#
# Included by a project: the target qvsourcerevision brings both files up to
# date, written only when they change (nothing rebuilds for nothing).
# Run as a script (cmake -DSOURCE_DIR=... -DBINARY_DIR=... -P this file) it
# writes them.
if(CMAKE_SCRIPT_MODE_FILE)
    set(revision unknown)
    set(epoch "")
    find_program(git NAMES git)
    if(git AND EXISTS ${SOURCE_DIR}/.git)
        execute_process(COMMAND ${git} -C ${SOURCE_DIR} log -1 --format=%H%n%ct
                        OUTPUT_VARIABLE commit RESULT_VARIABLE failed ERROR_QUIET
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT failed)
            string(REPLACE "\n" ";" commit "${commit}")
            list(GET commit 0 revision)
            list(GET commit 1 epoch)
            execute_process(COMMAND ${git} -C ${SOURCE_DIR} status --porcelain
                                    --untracked-files=no
                            OUTPUT_VARIABLE changes ERROR_QUIET)
            if(NOT changes STREQUAL "")
                string(APPEND revision -dirty)
            endif()
        endif()
    else()
        file(STRINGS ${SOURCE_DIR}/cmake/sourceRevision.txt exported REGEX "^(commit|time) ")
        if(exported MATCHES "commit ([0-9a-f]+);time ([0-9]+)")
            set(revision ${CMAKE_MATCH_1})
            set(epoch ${CMAKE_MATCH_2})
        endif()
    endif()
    function(write_if_changed name content)
        file(WRITE ${BINARY_DIR}/${name}.new "${content}")
        file(COPY_FILE ${BINARY_DIR}/${name}.new ${BINARY_DIR}/${name} ONLY_IF_DIFFERENT)
        file(REMOVE ${BINARY_DIR}/${name}.new)
    endfunction()
    write_if_changed(include/qvSourceRevision.h "/* SPDX-License-Identifier: MIT */
/* The commit this build comes from, written by the build. */
#define QV_SOURCE_REVISION \"${revision}\"
")
    write_if_changed(sourceDateEpoch.txt "${epoch}")
    return()
endif()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/include)
add_custom_target(qvsourcerevision
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${QV_SOURCE_DIR} -DBINARY_DIR=${CMAKE_BINARY_DIR}
            -P ${CMAKE_CURRENT_LIST_FILE}
    BYPRODUCTS ${CMAKE_BINARY_DIR}/include/qvSourceRevision.h
               ${CMAKE_BINARY_DIR}/sourceDateEpoch.txt
    VERBATIM)
include_directories(${CMAKE_BINARY_DIR}/include)

# Every link takes the commit time for its time stamps, unless the
# environment sets SOURCE_DATE_EPOCH.
set(QV_WITH_COMMIT_TIME ${QV_SOURCE_DIR}/cmake/withCommitTime.sh
                        ${CMAKE_BINARY_DIR}/sourceDateEpoch.txt)
foreach(language C CXX)
    set(CMAKE_${language}_LINKER_LAUNCHER ${QV_WITH_COMMIT_TIME})
endforeach()
