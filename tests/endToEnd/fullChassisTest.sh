#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A full chassis of 256 modules: it installs with every module's interface
# present when the installer returns, the DLL finds every module, and so
# does a host that starts a new Wine session, in which the driver starts
# with the whole chassis. Removes the chassis at the end, so that later
# sessions start quickly.
# usage: fullChassisTest.sh PREFIX BITS QVPXIE QVSIM_SETUP
set -uo pipefail
# shellcheck source=tests/endToEnd/chassisScript.sh
. "$(dirname "$0")/chassisScript.sh" "$@"

modules=256
writeChassis "$work/full.json" $modules

timed "install of $modules modules" setupRun install "$work/full.json"
check "install" "0 installed $modules modules" "$status $(tail -n 1 "$work/out")"
timed "count" run "$qvpxie" count ACME X-1
check "count" "0 $modules" "$status $(cat "$work/out")"
# Every module by its own names.
timed "list" run "$qvpxie" --json list ACME X-1
check "modules with names of their own" "0 $modules $modules" \
    "$status $(grep -o '"name": "[^"]*"' "$work/out" | sort -u | wc -l) $(grep -o '"resourceName": "[^"]*"' "$work/out" | sort -u | wc -l)"

# A new session: the host itself is its first program.
timed "count in a new session" "$(dirname "$0")/../../tools/wine-session.sh" new \
    "$prefix" "$bits" "$qvpxie" count ACME X-1 </dev/null
check "count in a new session" "0 $modules" "$status $(cat "$work/out")"

timed "removal of $modules modules" setupRun remove
check "remove" "0 removed the simulated chassis" "$status $(cat "$work/out")"
finish
