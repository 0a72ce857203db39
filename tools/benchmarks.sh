#!/usr/bin/env bash
# Builds the benchmarks and runs them, printing their ratios: the native ones,
# then GetCount over a simulated chassis under Wine, and the readers' latency
# while a refresh waits for a module, natively and under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build-preset.sh linux qvtracebenchmark qvrefreshbenchmark qvlatencybenchmark
for benchmark in trace refresh latency; do
    "build/linux/bin/qv${benchmark}benchmark" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_color=false
done

# GetCount over 18 simulated modules under Wine, x64 and x86 hosts, against
# a program that makes the same Win32 calls with no library logic.
for preset in win64 win32; do
    tools/build-preset.sh "$preset" qvchassisbenchmark qvlatencyhost qvsimulator
    prefix=build/$preset/wineprefix-chassis
    setup=build/$preset/bin/qvsim-setup.exe
    [ "$preset" = win64 ] || setup=build/$preset/simulator64/bin/qvsim-setup.exe
    tools/wine-run.sh "$prefix" 64 "$setup" install tests/benchmarks/chassis18.json >/dev/null
    tools/wine-run.sh "$prefix" "${preset#win}" "build/$preset/bin/qvchassisbenchmark.exe" 31
    # GetName, GetInformation, GetCount_NoCache while a module pends for 1 s.
    tools/wine-run.sh "$prefix" 64 "$setup" install tests/benchmarks/latencyChassis.json >/dev/null
    tools/wine-run.sh "$prefix" "${preset#win}" "build/$preset/bin/qvlatencyhost.exe"
done
