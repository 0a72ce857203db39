#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the native unit test program (build/linux/bin/qvunittests) under
# Valgrind's memcheck; fails on any memory error and on any definite or
# indirect leak. The death tests run too; the processes they start to die in
# run outside memcheck unless --children is given.
#
#   tools/valgrind.sh                 the unit tests under memcheck
#   tools/valgrind.sh --children      and every process they start (slower:
#                                     each death test starts one)
#   tools/valgrind.sh ... -- ARGS     arguments for the test program, such as
#                                     --gtest_filter=...
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

children=false
arguments=()
while [ $# -gt 0 ]; do
    case "$1" in
    --children) children=true; shift ;;
    --) shift; arguments+=("$@"); break ;;
    -h | --help) sed -n '2,12p' "$0"; exit 0 ;;
    *) echo "unknown option: $1"; exit 2 ;;
    esac
done

# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools cmake ninja:ninja-build valgrind
if ! tools/build-preset.sh linux qvunittests; then
    echo "FAILED: building the unit tests"
    exit 1
fi

# shellcheck disable=SC2054 # the commas separate values of valgrind's options
options=(--tool=memcheck --error-exitcode=99 --track-origins=yes --num-callers=30
    --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect)
program=(build/linux/bin/qvunittests --gtest_brief=1 "${arguments[@]}")

if ! $children; then
    valgrind -q "${options[@]}" "${program[@]}"
    status=$?
    [ "$status" -eq 0 ] && echo "valgrind: no memory error, no leak" || echo "FAILED: valgrind (exit $status)"
    exit "$status"
fi

# A death test takes any exit of its process for the death it expects, so
# the processes' own reports are read instead.
logs=build/linux/valgrind
rm -rf "$logs" && mkdir -p "$logs"
valgrind "${options[@]}" --trace-children=yes --log-file="$logs/%p.log" "${program[@]}"
status=$?
bad=$(grep -L "ERROR SUMMARY: 0 errors" "$logs"/*.log)
if [ "$status" -ne 0 ] || [ -n "$bad" ]; then
    for log in $bad; do cat "$log"; done
    echo "FAILED: valgrind (exit $status) ${bad:+in $bad}"
    exit 1
fi
echo "valgrind: no memory error, no leak in $(find "$logs" -name '*.log' | wc -l) processes"
