#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that the benchmarks' same-calls floor (tests/benchmarks/floorScans.c,
# in qvcontrollibrary.dll) makes exactly the Win32 calls of qvdorvaxu.dll: for
# each preset, on simulated chassis of 1 and 18 modules, one warm scan of
# each under Wine's relay log (tests/benchmarks/relayScan.c), the calls each
# DLL made listed by tests/benchmarks/relayCalls.sh, and the two lists
# compared. Prints one line per chassis, with the diff where they differ,
# and what each made of the C runtime's allocation calls (not compared).
# Logs, lists and diffs stay in build/PRESET/relay/. For the run, Wine's
# relay exclusions (SetLastError, critical sections, TLS) are cleared in the
# chassis prefix, and restored after. Not part of the test command.
# usage: tools/relay-compare.sh [PRESET...]   (win64 and win32 by default)
# Exit codes: 0 the lists agree everywhere, 1 they differ somewhere,
# 2 bad usage or a run that could not be made.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
    sed -n '3,15p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
fi
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(win64 win32)
for preset in "${presets[@]}"; do
    if [ "$preset" != win64 ] && [ "$preset" != win32 ]; then
        echo "usage: tools/relay-compare.sh [win64|win32...]" >&2
        exit 2
    fi
done
wine=${QV_WINE_DIR:-/usr/lib/wine}
debugKey='HKCU\Software\Wine\Debug'

chassisFiles=$(mktemp -d)
# shellcheck source=tests/endToEnd/chassisFiles.sh
. tests/endToEnd/chassisFiles.sh
writeChassis "$chassisFiles/chassis1.json" 1
cp tests/benchmarks/chassis18.json "$chassisFiles/chassis18.json"

prefix=
excluded=none
# reg, in the prefix's running session.
reg() {
    WINEPREFIX=$(realpath "$prefix") WINEDEBUG=-all DISPLAY="" "$wine/wine64" reg "$@" \
        </dev/null 2>/dev/null
}
# The functions that the prefix keeps out of relay logs.
relayExclusions() {
    reg query "$debugKey" /v RelayExclude | tr -d '\r' | awk '$1 == "RelayExclude" { print $3 }'
}
# Restores the prefix's relay exclusions and ends its session.
endSession() {
    if [ "$excluded" = none ]; then
        return
    elif [ -n "$excluded" ]; then
        reg add "$debugKey" /v RelayExclude /t REG_SZ /d "$excluded" /f >/dev/null || true
    else
        reg delete "$debugKey" /v RelayExclude /f >/dev/null || true
    fi
    excluded=none
    tools/wine-session.sh end "$prefix" >/dev/null || true
}
trap 'endSession; rm -rf "$chassisFiles"' EXIT

# "N malloc, M free" of a list of C runtime calls.
allocations() {
    printf '%s malloc, %s free' "$(grep -c -E '\.(malloc|calloc|realloc)$' "$1" || true)" \
        "$(grep -c -E '\.free$' "$1" || true)"
}

different=0
for preset in "${presets[@]}"; do
    bits=${preset#win}
    tools/build-preset.sh "$preset" qvrelayscan qvsimulator || exit 2
    prefix=build/$preset/wineprefix-chassis
    setup=build/$preset/bin/qvsim-setup.exe
    [ "$preset" = win64 ] || setup=build/$preset/simulator64/bin/qvsim-setup.exe
    out=build/$preset/relay
    mkdir -p "$out"
    tools/wine-session.sh start "$prefix" >/dev/null || exit 2
    excluded=$(relayExclusions)
    reg add "$debugKey" /v RelayExclude /t REG_SZ /d "" /f >/dev/null
    if [ -n "$(relayExclusions)" ]; then
        echo "$preset: cannot clear Wine's relay exclusions in $prefix"
        exit 2
    fi
    for modules in 1 18; do
        chassis="$modules modules"
        [ "$modules" -gt 1 ] || chassis="1 module"
        tools/wine-run.sh "$prefix" 64 "$setup" install "$chassisFiles/chassis$modules.json" \
            </dev/null >/dev/null || exit 2
        for library in qvdorvaxu qvcontrollibrary; do
            log=$out/$modules-$library
            if ! QV_WINEDEBUG=+relay tools/wine-run.sh "$prefix" "$bits" \
                "build/$preset/bin/qvrelayscan.exe" "$library.dll" </dev/null >/dev/null \
                2>"$log.log"; then
                echo "$preset, $chassis: the scan of $library.dll failed (see $log.log)"
                exit 2
            fi
            tests/benchmarks/relayCalls.sh "$log.log" >"$log.calls" || exit 2
            tests/benchmarks/relayCalls.sh --runtime "$log.log" >"$log.runtime"
        done
        library=$out/$modules-qvdorvaxu
        floor=$out/$modules-qvcontrollibrary
        runtime="C runtime allocations (not compared): library $(allocations "$library.runtime"),"
        runtime+=" floor $(allocations "$floor.runtime")"
        if diff -u "$library.calls" "$floor.calls" >"$out/$modules.diff"; then
            echo "$preset, $chassis: the same $(wc -l <"$library.calls") Win32 calls" \
                "from the library and the floor; $runtime"
        else
            echo "$preset, $chassis: the Win32 calls DIFFER: library" \
                "$(wc -l <"$library.calls"), floor $(wc -l <"$floor.calls"); $runtime;" \
                "$out/$modules.diff (library -, floor +):"
            head -n 40 "$out/$modules.diff"
            different=1
        fi
    done
    endSession
done
exit "$different"
