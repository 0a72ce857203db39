#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A prefix that the scripts did not make, whose Wine session someone
# started by hand (a plain wineserver -p) and whose simulated driver runs:
# tools/wine-run.sh prepares it on first use without waiting for that
# session to end, which it never does by itself, and runs the host tool in
# it, as tools/qvpxie does. Every step has a bound: a script that waits on
# the server fails the test instead of holding it.
# usage: foreignSessionTest.sh PREFIX BITS QVPXIE QVSIM_SETUP
set -uo pipefail
prefix=$(realpath -m "$1")
bits=$2
qvpxie=$3
setup=$4
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
wine=${QV_WINE_DIR:-/usr/lib/wine}
export WINEPREFIX=$prefix WINEDEBUG=-all DISPLAY='' LC_ALL=C.UTF-8
work=$(mktemp -d)
trap '"$wine/wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAILED: $*"
    sed 's/^/  /' "$work/err" 2>/dev/null
    failed=$((failed + 1))
}
# bounded SECONDS COMMAND...: the command with its output in $work/out and
# $work/err, ended after SECONDS (exit code 124).
bounded() {
    local seconds=$1
    shift
    timeout "$seconds" "$@" </dev/null >"$work/out" 2>"$work/err"
}

# The prefix as Wine itself makes it, once; from an earlier run only the
# mark of the scripts' set-up is taken away.
"$wine/wineserver" -k 2>/dev/null
"$wine/wineserver" -w
if [ ! -f "$prefix/system.reg" ]; then
    rm -rf "$prefix"
    bounded 300 "$wine/wine64" wineboot --init || fail "wineboot --init made no prefix"
    "$wine/wineserver" -w
fi
rm -f "$prefix/.qv-ready"

# A session started by hand, and the driver installed and running in it,
# all without the scripts.
"$wine/wineserver" -p
cat >"$work/chassis.json" <<'JSON'
{ "modules": [ { "manufacturer": "ACME", "device": "X-1",
  "identity": "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00" } ] }
JSON
bounded 300 "$wine/wine64" "$setup" install "$work/chassis.json" ||
    fail "qvsim-setup install in the foreign session (exit code $?)"

# The scripts' first use of the prefix, while its server and driver run.
bounded 120 "$tools/wine-run.sh" "$prefix" "$bits" "$qvpxie" count ACME X-1
status=$?
if [ $status -eq 124 ]; then
    fail "tools/wine-run.sh did not return within 120 s: it waits for the running server to end"
elif [ $status -ne 0 ] || [ "$(cat "$work/out")" != 1 ]; then
    fail "tools/wine-run.sh ... qvpxie count ACME X-1: exit code $status, output '$(cat "$work/out")'"
fi
[ -f "$prefix/.qv-ready" ] || fail "the prefix is not marked prepared"
# The short way, in the same session, read through a pipe.
count=$(QV_WINEPREFIX=$prefix QV_BITS=$bits QV_BUILD_DIR=$(dirname "$(dirname "$qvpxie")") \
    timeout 120 "$tools/qvpxie" count ACME X-1 </dev/null 2>"$work/err")
[ "$count" = 1 ] || fail "tools/qvpxie count ACME X-1 in the session: '$count'"
"$wine/wineserver" -k0 || fail "the session started by hand was ended"

bounded 300 "$wine/wine64" "$setup" remove || fail "qvsim-setup remove (exit code $?)"
if [ $failed -eq 0 ]; then
    echo "a prefix of a session started by hand: prepared and used without waiting"
fi
[ $failed -eq 0 ]
