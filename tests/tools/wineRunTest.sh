#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/wine-run.sh runs a program once more only when Wine ended it before
# its main, told by the start marker or by Wine's report, and passes every
# other outcome through as it was. Wine is played by scripts that follow a
# plan, one step for each time the program is started.
# usage: wineRunTest.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

mkdir -p "$work/wine" "$work/prefix"
touch "$work/prefix/.qv-ready"
# A server always runs; -k, -w and -p are noted.
cat >"$work/wine/wineserver" <<'SH'
#!/usr/bin/env bash
[ $# -eq 0 ] && exit 1
echo "wineserver $*" >>"$FAKE_DIR/calls"
SH
# The loader takes the next step of FAKE_PLAN.
cat >"$work/wine/wine64" <<'SH'
#!/usr/bin/env bash
echo "loader $*" >>"$FAKE_DIR/calls"
read -ra steps <<<"$FAKE_PLAN"
count=$(grep -c '^loader' "$FAKE_DIR/calls")
marker=${QV_START_MARKER#Z:}
marker=${marker//\\//}
case "${steps[$((count - 1))]}" in
startFailure)
    echo "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2
    exit 1 ;;
silentFailure) exit 1 ;;
lateReport)
    echo "error: the device is gone" >&2
    echo "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018" >&2
    exit 1 ;;
ok)
    echo "out"
    printf 'line 1\npartial' >&2 ;;
failure)
    echo "out"
    echo "error: err:virtual:virtual_alloc_first_teb is quoted" >&2
    exit 4 ;;
marked)
    touch "$marker"
    echo "out" ;;
markedFailure)
    touch "$marker"
    exit 3 ;;
esac
SH
cp "$work/wine/wine64" "$work/wine/wine"
chmod +x "$work/wine/"*

# check NAME OPTION PLAN EXIT RUNS NOTED STDOUT STDERR: wine-run.sh with
# OPTION ("-" for none) over PLAN ends with EXIT after RUNS starts of the
# program, NOTED lines in the start-failure log, that standard output and
# standard error (a shell pattern).
check() {
    local name=$1 option=$2 plan=$3 exitCode=$4 runs=$5 noted=$6 stdout=$7 stderr=$8
    local options=()
    [ "$option" = - ] || options=("$option")
    rm -f "$work/calls" "$work/prefix.start-failures.log"
    touch "$work/calls"
    local actual=0
    FAKE_DIR=$work FAKE_PLAN=$plan QV_WINE_DIR=$work/wine \
        "$here/../../tools/wine-run.sh" "${options[@]}" "$work/prefix" 64 program.exe argument \
        >"$work/stdout" 2>"$work/stderr" || actual=$?
    local started loggedLines
    started=$(grep -c '^loader program.exe argument$' "$work/calls")
    loggedLines=0
    [ -e "$work/prefix.start-failures.log" ] &&
        loggedLines=$(wc -l <"$work/prefix.start-failures.log")
    local text
    text=$(cat "$work/stderr"; echo .)
    text=${text%.}
    # shellcheck disable=SC2053 # the expected standard error is a pattern
    if [ "$actual" -ne "$exitCode" ] || [ "$started" -ne "$runs" ] ||
        [ "$loggedLines" -ne "$noted" ] || [ "$(cat "$work/stdout")" != "$stdout" ] ||
        [[ "$text" != $stderr ]]; then
        echo "FAILED: $name: exit $actual, $started starts, $loggedLines noted"
        sed 's/^/  stdout: /' "$work/stdout"
        sed 's/^/  stderr: /' "$work/stderr"
        echo
        failed=$((failed + 1))
    fi
}

nl=$'\n'
twice="wine-run.sh: Wine ended program.exe before its main twice (exit code 1)$nl"
check "Wine's report: run once more" - "startFailure ok" 0 2 1 "out" "line 1${nl}partial"
check "Wine's report twice: the failure stands" - "startFailure startFailure" 1 2 2 "" "$twice"
check "the program's own failure: never run again" - "failure ok" 4 1 0 "out" \
    "error: err:virtual:virtual_alloc_first_teb is quoted$nl"
check "a silent failure without Wine's report is the program's" - "silentFailure ok" 1 1 0 "" ""
check "Wine's report after the program's own words is no start failure" - "lateReport ok" 1 1 0 "" \
    "error: the device is gone${nl}err:virtual:virtual_alloc_first_teb wine: *$nl"
check "marker: a failure before it runs once more" --started-marker "silentFailure marked" 0 2 1 \
    "out" ""
check "marker: two failures before it stand" --started-marker "silentFailure silentFailure" 1 2 2 \
    "" "$twice"
check "marker: a failure after it stands" --started-marker "markedFailure marked" 3 1 0 "" ""
check "marker: success without it is a failure" --started-marker "ok" 1 1 0 "out" \
    "line 1${nl}partial*never reached its main$nl"
check "new session: Wine's report runs once more" --new-session "startFailure ok" 0 2 1 "out" \
    "line 1${nl}partial"
if ! grep -qx "wineserver -k" "$work/calls" || ! grep -qx "wineserver -p" "$work/calls"; then
    echo "FAILED: new session: the session was not ended and a persistent server started"
    failed=$((failed + 1))
fi

# A prefix made on first use: Wine's report on wineboot runs it once more.
mkdir "$work/newprefix"
rm -f "$work/calls"
touch "$work/calls"
FAKE_DIR=$work FAKE_PLAN="startFailure ok ok ok ok ok" QV_WINE_DIR=$work/wine \
    "$here/../../tools/wine-run.sh" "$work/newprefix" 64 program.exe argument \
    >"$work/stdout" 2>"$work/stderr"
actual=$?
if [ "$actual" -ne 0 ] || [ "$(grep -c '^loader wineboot --init$' "$work/calls")" -ne 2 ] ||
    [ ! -e "$work/newprefix/.qv-ready" ] || [ "$(cat "$work/stdout")" != out ] ||
    [ "$(wc -l <"$work/newprefix.start-failures.log")" -ne 1 ]; then
    echo "FAILED: new prefix: exit $actual"
    cat "$work/calls" "$work/stderr"
    failed=$((failed + 1))
fi

[ "$failed" -eq 0 ] && echo "wine-run.sh: every case passed"
[ "$failed" -eq 0 ]
