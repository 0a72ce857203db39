# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Shared by the chassis scripts of tests/endToEnd, sourced with their
# arguments PREFIX BITS QVPXIE QVSIM_SETUP: running the host tool and the
# installer in the test prefix, a work folder, and checking steps.
prefix=$(realpath -m "$1")
bits=$2
# shellcheck disable=SC2034 # for the scripts that source this
qvpxie=$3
setup=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
# shellcheck source=tests/endToEnd/chassisFiles.sh
. "$(dirname "${BASH_SOURCE[0]}")/chassisFiles.sh"

run() { "$(dirname "$0")/../../tools/wine-run.sh" "$prefix" "$bits" "$@" </dev/null; }
setupRun() { "$(dirname "$0")/../../tools/wine-run.sh" "$prefix" 64 "$setup" "$@" </dev/null; }

# check NAME EXPECTED ACTUAL: one step, passed when the two texts agree.
check() {
    if [ "$2" = "$3" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $1: expected '$2', found '$3'"
    fi
}

# timed NAME COMMAND...: runs the command with its output in $work/out and
# $work/err, prints how long it took and sets status.
timed() {
    local name=$1 start milliseconds
    shift
    start=$(date +%s%N)
    status=0
    "$@" >"$work/out" 2>"$work/err" || status=$?
    milliseconds=$((($(date +%s%N) - start) / 1000000))
    printf '%s: %d.%d s\n' "$name" $((milliseconds / 1000)) $((milliseconds % 1000 / 100))
    [ "$status" -eq 0 ] || sed 's/^/  stderr: /' "$work/err"
}

# expectRun NAME CODE STDOUT STDERR -- COMMAND...: the command ends with
# CODE and writes exactly STDOUT and STDERR to its streams; "*" takes any
# text. Its output stays in $work/out and $work/err.
expectRun() {
    local name=$1 code=$2 out=$3 err=$4 actual
    shift 5
    "$@" >"$work/out" 2>"$work/err"
    actual=$?
    if [ "$actual" = "$code" ] && { [ "$out" = "*" ] || [ "$(cat "$work/out")" = "$out" ]; } &&
        { [ "$err" = "*" ] || [ "$(cat "$work/err")" = "$err" ]; }; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name: exit code $actual (expected $code)"
        [ "$out" = "*" ] || diff <(printf '%s\n' "$out") "$work/out" | sed 's/^/  stdout /'
        [ "$err" = "*" ] || diff <(printf '%s\n' "$err") "$work/err" | sed 's/^/  stderr /'
    fi
}

finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
