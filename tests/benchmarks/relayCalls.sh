#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Turns a Wine relay log (WINEDEBUG=+relay) of tests/benchmarks/relayScan.c
# into the list of calls that one module made during the marked scan, one
# "DLL.Function" a line, in order. The module is the one whose range the log
# names ("qvrelay: module BASE END"): a call counts when its return address
# lies in it, so the calls the system DLLs make on its behalf do not. Calls
# into the C runtime (msvcrt, ucrtbase, api-ms-win-crt-*) are the module's
# own logic and are left out, or listed alone with --runtime.
# usage: relayCalls.sh [--runtime] LOG
# Exit codes: 0 listed, 1 the log has no module range or no marked scan,
# 2 bad usage.
set -euo pipefail
runtime=0
case "${1:-}" in
--help | -h)
    sed -n '3,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
--runtime)
    runtime=1
    shift
    ;;
esac
if [ $# -ne 1 ] || [ ! -r "$1" ]; then
    echo "usage: relayCalls.sh [--runtime] LOG" >&2
    exit 2
fi
# Addresses are compared as hexadecimal texts of 16 digits: awk's numbers
# cannot hold every 64-bit address.
awk -v runtime="$runtime" '
function address(text) {
    text = tolower(text)
    sub(/^0x/, "", text)
    while (length(text) < 16) {
        text = "0" text
    }
    return text
}
# Lines that the host writes end in CR LF.
{ sub(/\r$/, "") }
/^qvrelay: module / { low = address($3); high = address($4); next }
/^qvrelay: scan begins/ { inside = 1; scanned = 1; next }
/^qvrelay: scan ends/ { inside = 0; next }
inside && /:Call / && match($0, / ret=[0-9a-fA-F]+$/) {
    from = address(substr($0, RSTART + 5))
    if (from < low || from >= high) {
        next
    }
    name = substr($0, index($0, ":Call ") + 6)
    name = substr(name, 1, index(name, "(") - 1)
    crt = name ~ /^(msvcr[^.]*|ucrtbase|api-ms-win-crt-[^.]*)\./
    if (crt == runtime) {
        print name
    }
}
END {
    if (low == "" || !scanned) {
        print "relayCalls.sh: no module range or no marked scan in the log" > "/dev/stderr"
        exit 1
    }
}' "$1"
