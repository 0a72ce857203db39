#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The two example hosts against the default simulated chassis: installs it
# with the simulator kit's installer, runs both programs for two of its
# (manufacturer, device) pairs and compares what they print, then removes
# the chassis. With README_SAMPLE (the README's C sample, built), it runs
# that too.
# usage: examplesTest.sh PREFIX BITS QVSIM_SETUP CHASSIS EXAMPLES_DIR VERSION [README_SAMPLE]
set -uo pipefail
prefix=$1
bits=$2
setup=$3
chassis=$4
examples=$5
version=$6
readmeSample=${7:-}
tools=$(dirname "$0")/../../tools
run=("$tools/wine-run.sh" "$prefix" "$bits")
setupRun() { "$tools/wine-run.sh" "$prefix" 64 "$setup" "$@" </dev/null >/dev/null; }
passed=0
failed=0
expect() {
    if "$(dirname "$0")/expectOutput.sh" "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
}

setupRun install "$chassis" || { echo "FAILED: installing $chassis"; exit 1; }
expect "1  1234 ab f00 ffff #12a3b4c  PXI0::18-13.2::INSTR
2  1234 ab f00 ffff #12a3b4d  PXI0::18-14.0::INSTR
3  1234 ab f00 ffff #12a3c10  PXI0::21-13.0::INSTR
ACME X-1: 3 modules, status 0" "${run[@]}" "$examples/listModules.exe" ACME X-1
expect "4e57 6 100 3 #20240117  0=2  100=19  101=7  102=16
4e57 6 100 3 #20240342  0=2  100=19  101=9  102=16
qvdorvaxu $version: kStatusSuccess" "${run[@]}" "$examples/moduleProperties.exe" Northwind DMM-6
expect "Northwind SW-49: 0 modules, status 0" "${run[@]}" "$examples/listModules.exe" Northwind SW-49
if [ -n "$readmeSample" ]; then
    expect "1234 ab f00 ffff #12a3b4c  PXI0::18-13.2::INSTR
1234 ab f00 ffff #12a3b4d  PXI0::18-14.0::INSTR
1234 ab f00 ffff #12a3c10  PXI0::21-13.0::INSTR
3 modules, status 0" "${run[@]}" "$readmeSample"
fi
setupRun remove || { echo "FAILED: removing the chassis"; failed=$((failed + 1)); }
echo "examples: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
