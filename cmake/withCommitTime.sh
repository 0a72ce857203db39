#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a link with SOURCE_DATE_EPOCH as the time stamp of the file it writes
# (PE header, export and debug directories): the environment's if it has
# one, else the commit time in EPOCH_FILE (cmake/qvSourceRevision.cmake).
# GNU ld reads SOURCE_DATE_EPOCH itself; lld 16 does not, so a link by the
# clang driver for a Windows target is also handed the time as lld's
# /timestamp. Without either the linker takes the current time.
# usage: withCommitTime.sh EPOCH_FILE COMMAND...
epochFile=$1
shift
# The compiler driver hands the linker every folder of LIBRARY_PATH, and lld
# records its command line in the PDB: a builder's own folders would make
# the bytes differ from machine to machine.
unset LIBRARY_PATH
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && [ -s "$epochFile" ]; then
    SOURCE_DATE_EPOCH=$(cat "$epochFile")
fi
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    export SOURCE_DATE_EPOCH
    case " $* " in
    *" --target="*-w64-mingw32" "*) exec "$@" "-Wl,--Xlink=-timestamp:$SOURCE_DATE_EPOCH" ;;
    esac
fi
exec "$@"
