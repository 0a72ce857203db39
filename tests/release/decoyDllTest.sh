#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# DLL planting: a qvdorvaxu.dll in the current directory, and in a folder on
# PATH, is never loaded by a program whose own folder lacks the DLL
# (qvpxie, the listModules example); put beside the program, it is.
# usage: decoyDllTest.sh WORK DLL QVPXIE LIST_MODULES WINE_RUN...
set -uo pipefail
work=$1
dll=$2
qvpxie=$3
listModules=$4
shift 4
run=("$@")
rm -rf "$work"
mkdir -p "$work/program" "$work/current" "$work/onPath"
cp "$qvpxie" "$listModules" "$work/program/"
cp "$dll" "$work/current/"
cp "$dll" "$work/onPath/"
export WINEPATH="Z:${work//\//\\}\\onPath"
failed=0
# Runs PROGRAM from the folder of the decoy and expects the exit code and
# the text in its output (standard output and error).
# usage: expect CODE TEXT PROGRAM [ARGUMENT...]
expect() {
    local code=$1 text=$2 output actual
    shift 2
    local program=$work/program/$1
    shift
    output=$(cd "$work/current" && "${run[@]}" "$program" "$@" 2>&1 </dev/null)
    actual=$?
    output=${output//$'\r'/}
    if [ "$actual" -ne "$code" ] || [[ "$output" != *"$text"* ]]; then
        echo "FAILED: ${program##*/} $* (exit code $actual, expected $code and \"$text\"):"
        printf '%s\n' "$output"
        failed=1
    elif [[ "$output" == *"\\current\\"* || "$output" == *"\\onPath\\"* ]]; then
        echo "FAILED: a decoy was loaded: $output"
        failed=1
    fi
}
expect 3 "qvpxie: cannot load qvdorvaxu.dll: error 126" qvpxie.exe --version
expect 3 "cannot load qvdorvaxu.dll: error 126" qvpxie.exe count ACME X-1
expect 2 "no qvdorvaxu.dll" listModules.exe ACME X-1
# The same programs with the DLL beside them load that one.
cp "$dll" "$work/program/"
expect 0 "\\program\\qvdorvaxu.dll)" qvpxie.exe --version
expect 0 "ACME X-1: 0 modules" listModules.exe ACME X-1
[ $failed -eq 0 ] && echo "no decoy loaded; the DLL beside the program is"
exit $failed
