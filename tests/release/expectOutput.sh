#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command and passes when it exits with 0 and its standard output is
# exactly the expected text, its lines ended by CR LF (a Windows program's
# text mode) or LF alike.
# usage: expectOutput.sh EXPECTED COMMAND...
set -uo pipefail
expected=$1
shift
actual=$("$@" </dev/null)
code=$?
actual=${actual//$'\r'/}
if [ "$code" -ne 0 ] || [ "$actual" != "$expected" ]; then
    echo "FAILED: $* (exit code $code)"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
    exit 1
fi
printf '%s\n' "$actual"
