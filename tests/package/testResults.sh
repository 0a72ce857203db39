# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the package's test scripts: counts their checks.
passed=0
failed=0
# result STATUS TEXT: one check, passed when STATUS is 0; TEXT names it.
result() {
    if [ "$1" -eq 0 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $2"
    fi
}
# summary NAME: the counts, and a status of 0 when nothing failed.
summary() {
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
