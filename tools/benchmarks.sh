#!/usr/bin/env bash
# Builds the native benchmarks and runs them, printing their ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target qvtracebenchmark qvrefreshbenchmark qvlatencybenchmark >/dev/null
for benchmark in trace refresh latency; do
    "build/linux/bin/qv${benchmark}benchmark" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_color=false
done
