#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks and runs them, printing their ratios: the native ones,
# then under Wine GetCount over simulated chassis of 1 to 256 modules against
# two floors, memory across load cycles against a control library, and the
# readers' latency while a refresh waits for a module.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build-preset.sh linux qvtracebenchmark qvrefreshbenchmark qvlatencybenchmark
for benchmark in trace refresh latency; do
    "build/linux/bin/qv${benchmark}benchmark" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_color=false
done

# GetCount under Wine, x64 and x86 hosts, over chassis of 1, 18, 64 and 256
# modules, against two floors in one interleaved run: the same Win32 calls
# with no library logic, and the fewest Win32 calls that learn the count.
# Then memory across load cycles of the DLL and of a control library with
# the same SetupAPI calls, and the readers' latency while a module pends.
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
        tools/wine-run.sh "$prefix" "$bits" "build/$preset/bin/qvchassisbenchmark.exe" $rounds \
            </dev/null
    done
    # What a load, a scan of 18 modules and an unload leave behind, for the
    # DLL and for the control library.
    tools/wine-run.sh "$prefix" 64 "$setup" install tests/benchmarks/chassis18.json \
        </dev/null >/dev/null
    for library in qvdorvaxu.dll qvcontrollibrary.dll; do
        for what in load scan; do
            (cd "build/$preset/bin" &&
                ../../../tools/wine-run.sh "../wineprefix-chassis" "$bits" qvloadcycles.exe \
                    "$library" 300 "$what" </dev/null)
        done
    done
    # GetName, GetInformation, GetCount_NoCache while a module pends for 1 s.
    tools/wine-run.sh "$prefix" 64 "$setup" install tests/benchmarks/latencyChassis.json \
        </dev/null >/dev/null
    tools/wine-run.sh "$prefix" "$bits" "build/$preset/bin/qvlatencyhost.exe" </dev/null
    tools/wine-session.sh end "$prefix" >/dev/null
done
