# SPDX-License-Identifier: MIT
# Windows executables built here run under Wine, in a prefix of the build
# tree's own, through tools/wine-run.sh.
if(WIN32 AND CMAKE_CROSSCOMPILING)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(QV_WINE_BITS 64)
    else()
        set(QV_WINE_BITS 32)
    endif()
    set(QV_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run.sh ${QV_WINE_PREFIX}
                                      ${QV_WINE_BITS})
endif()
