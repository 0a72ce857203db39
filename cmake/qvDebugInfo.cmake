# SPDX-License-Identifier: MIT
# A shipped DLL, program or driver gets its debug information as a PDB
# beside it, NAME.pdb (CodeView, -gcodeview, written by lld), which Windows
# debuggers, crash-dump tools and llvm-symbolizer read. The file's CodeView
# record names the PDB by its GUID and age, which lld makes a hash of the
# PDB's contents, and by its bare file name (/pdbaltpath), so that no
# builder's path is in the file and two builds of one commit give the same
# bytes. /pdbsourcepath makes the paths the PDB records of objects and
# libraries relative to a fixed folder instead of the build folder.
# The DWARF sections that the prebuilt runtime libraries bring (mingw-w64's,
# GCC's) are stripped from the file after the link (llvm-strip
# --strip-debug, which keeps the CodeView record); lld in MinGW mode keeps
# them even with a PDB.
#   qv_pdb(TARGET)
function(qv_pdb target)
    target_link_options(${target} PRIVATE -Wl,--pdb=
                        "-Wl,--Xlink=-pdbaltpath:%_PDB%"
                        "-Wl,--Xlink=-pdbsourcepath:C:\\qvdorvaxu")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_STRIP} --strip-debug $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()
