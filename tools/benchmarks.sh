#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks and runs them, printing their ratios: the native ones
# (repetitions in random interleaving; the chassis reader on a module of
# 10,000 to 900,000 unknown fields among them), then under Wine GetCount over
# simulated chassis of 1 to 256 modules against two floors, memory across
# load cycles against a control library and what a scan holds per module,
# and the readers' latency while a refresh waits for a module. Each ratio
# to a floor is the median of per-round ratios with their middle half and
# range; a median below 1 is printed as noise (a floor does a subset of the
# library's work). Each run's text and its JSON go side by side into one
# folder, build/benchmarks/<UTC time>/ unless --out says otherwise, in
# Google Benchmark's JSON format, the Windows ones' too
# (tests/benchmarks/benchmarkJson.h), every repetition with its aggregates.
# Compare two runs' times with Google Benchmark's compare.py, their counters
# with tools/compare-counters.py OLD NEW (HACKING.md). Not part of the test
# command.
# usage: tools/benchmarks.sh [--out DIR]
# Exit codes: 0 all ran, 2 bad usage, otherwise that of the build or the
# benchmark that failed.
set -euo pipefail
out=
case "${1:-}" in
--help | -h)
    sed -n '3,20p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
--out)
    if [ $# -ne 2 ]; then
        echo "usage: tools/benchmarks.sh [--out DIR]" >&2
        exit 2
    fi
    out=$2
    ;;
"") ;;
*)
    echo "usage: tools/benchmarks.sh [--out DIR]" >&2
    exit 2
    ;;
esac
if [ -n "$out" ]; then
    mkdir -p "$out"
    out=$(realpath "$out")
fi
cd "$(dirname "$0")/.."
[ -n "$out" ] || out=$PWD/build/benchmarks/$(date -u +%Y%m%dT%H%M%SZ)
mkdir -p "$out"
# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools wine

# run NAME COMMAND...: runs COMMAND, its output shown and kept in NAME.txt.
run() {
    local name=$1
    shift
    "$@" </dev/null 2>&1 | tee "$out/$name.txt"
}

tools/build-preset.sh linux qvtracebenchmark qvrefreshbenchmark qvlatencybenchmark \
    qvchassisreaderbenchmark
for benchmark in trace refresh latency chassisreader; do
    run "native-$benchmark" "build/linux/bin/qv${benchmark}benchmark" \
        --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_display_aggregates_only=true --benchmark_color=false \
        --benchmark_out="$out/native-$benchmark.json" --benchmark_out_format=json
done

# GetCount under Wine, x64 and x86 hosts, over chassis of 1, 18, 64 and 256
# modules, against two floors in one interleaved run: the same Win32 calls
# with no library logic, and the fewest Win32 calls that learn the count.
# Then memory across load cycles of the DLL and of a control library with
# the same Win32 calls, and the readers' latency while a module pends.
chassisFiles=$(mktemp -d)
trap 'rm -rf "$chassisFiles"' EXIT
# shellcheck source=tests/endToEnd/chassisFiles.sh
. tests/endToEnd/chassisFiles.sh
for modules in 1 64 256; do
    writeChassis "$chassisFiles/chassis$modules.json" $modules
done
cp tests/benchmarks/chassis18.json "$chassisFiles/chassis18.json"
for preset in win64 win32; do
    tools/build-preset.sh "$preset" qvchassisbenchmark qvlatencyhost qvloadcycles qvsimulator
    prefix=build/$preset/wineprefix-chassis
    setup=build/$preset/bin/qvsim-setup.exe
    [ "$preset" = win64 ] || setup=build/$preset/simulator64/bin/qvsim-setup.exe
    bits=${preset#win}
    tools/wine-session.sh start "$prefix" >/dev/null
    for modules in 1 18 64 256; do
        rounds=31
        [ "$modules" -gt 64 ] && rounds=11
        tools/wine-run.sh "$prefix" 64 "$setup" install "$chassisFiles/chassis$modules.json" \
            </dev/null >/dev/null
        run "$preset-getcount-$modules" tools/wine-run.sh "$prefix" "$bits" \
            "build/$preset/bin/qvchassisbenchmark.exe" \
            --json "$out/$preset-getcount-$modules.json" $rounds
    done
    # What a load, a scan of 18 modules and an unload leave behind, and what
    # the scan holds per module while the DLL stays loaded, for the DLL and
    # for the control library.
    tools/wine-run.sh "$prefix" 64 "$setup" install tests/benchmarks/chassis18.json \
        </dev/null >/dev/null
    for library in qvdorvaxu qvcontrollibrary; do
        for what in load scan held; do
            name=$preset-loadcycles-$library-$what
            (cd "build/$preset/bin" &&
                run "$name" ../../../tools/wine-run.sh "../wineprefix-chassis" "$bits" \
                    qvloadcycles.exe --json "$out/$name.json" "$library.dll" 300 "$what")
        done
    done
    # GetName, GetInformation, GetCount_NoCache while a module pends for 1 s.
    tools/wine-run.sh "$prefix" 64 "$setup" install tests/benchmarks/latencyChassis.json \
        </dev/null >/dev/null
    run "$preset-latency" tools/wine-run.sh "$prefix" "$bits" \
        "build/$preset/bin/qvlatencyhost.exe" --json "$out/$preset-latency.json"
    tools/wine-session.sh end "$prefix" >/dev/null
done
echo "text and JSON of this run: $out"
