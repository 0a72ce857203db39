#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a command with SOURCE_DATE_EPOCH, which the linker and objcopy write
# as a file's time stamps (PE header, export directory): the environment's
# if it has one, else the commit time in EPOCH_FILE
# (cmake/qvSourceRevision.cmake). Without either they take the current time.
# usage: withCommitTime.sh EPOCH_FILE COMMAND...
epochFile=$1
shift
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && [ -s "$epochFile" ]; then
    SOURCE_DATE_EPOCH=$(cat "$epochFile")
    export SOURCE_DATE_EPOCH
fi
exec "$@"
