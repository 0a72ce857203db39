#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One chassis replaces another, ten times in a row: 18 modules, then ten
# times 128 and 18 again; after each install the DLL counts what was
# installed.
# usage: chassisReplacementTest.sh PREFIX BITS QVPXIE QVSIM_SETUP
set -uo pipefail
# shellcheck source=tests/endToEnd/chassisScript.sh
. "$(dirname "$0")/chassisScript.sh" "$@"

writeChassis "$work/small.json" 18
writeChassis "$work/large.json" 128

installAndCount() {
    local modules=$1 file=$2 round=$3
    timed "round $round: install of $modules modules" setupRun install "$file"
    check "round $round: install of $modules" "0 installed $modules modules" \
        "$status $(tail -n 1 "$work/out")"
    run "$qvpxie" count ACME X-1 >"$work/out" 2>"$work/err"
    check "round $round: count of $modules" "0 $modules" "$? $(cat "$work/out")"
}

installAndCount 18 "$work/small.json" 0
for round in 1 2 3 4 5 6 7 8 9 10; do
    installAndCount 128 "$work/large.json" $round
    installAndCount 18 "$work/small.json" $round
done
finish
