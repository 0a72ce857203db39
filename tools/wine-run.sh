#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine, headless, in the given prefix (made on
# first use). The prefix is a WoW64 one: it runs x64 and x86 programs.
# usage: wine-run.sh [--started-marker | --new-session] PREFIX 64|32 PROGRAM [ARGUMENT...]
#
# Wine 8.0 at times ends a program while it starts, before its main, with
# exit code 1 and no output. That failure is no fault of the program: it is
# noted in PREFIX.start-failures.log and the program is run once more. Any
# other failure is the program's own and is never run again. It is told
# apart in one of two ways:
# - --started-marker: the program is a test program that writes its start
#   marker first (tests/startMarker/); a failed program without its marker
#   never reached its main.
# - otherwise: by Wine's own report of it, "err:virtual:virtual_alloc_first_teb
#   wine: failed to map the shared user data", the first line of the failed
#   program's standard error. Wine's error channel of its memory manager is
#   on for this (unless QV_WINEDEBUG says otherwise) and the report is kept
#   out of the program's standard error, which passes through as it comes:
#   a program run again shows the second run's output alone.
# --new-session: ends the prefix's session, if one runs, and starts a
#   persistent server; the program is the new session's first program. Its
#   standard error reaches ours when it ends: the session's services, which
#   it starts, keep it open.
set -euo pipefail
marked=false
newSession=false
case "${1:-}" in
--started-marker) marked=true; shift ;;
--new-session) newSession=true; shift ;;
esac
prefix=$(realpath -m "$1")
bits=$2
shift 2
program=$1
wine=${QV_WINE_DIR:-/usr/lib/wine}
# shellcheck source=tools/wine-start-failure.sh
. "$(dirname "$0")/wine-start-failure.sh"

export WINEPREFIX=$prefix
export WINEDEBUG=${QV_WINEDEBUG:--all,err+virtual}
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=

"$(dirname "$0")/wine-prefix.sh" "$prefix"

if $newSession; then
    "$wine/wineserver" -k >/dev/null 2>&1 || true
    "$wine/wineserver" -w
    "$wine/wineserver" -p </dev/null >/dev/null 2>&1
elif "$wine/wineserver" </dev/null >/dev/null 2>&1; then
    # Start a new session apart from our output, unless one runs (as the
    # test run's does, tools/wine-session.sh): the server and the session's
    # services that a program starts keep its standard output open while
    # they linger, and a caller that reads the output (ctest) would wait for
    # them.
    "$wine/wine64" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi

loader=$wine/wine64
[ "$bits" = 32 ] && loader=$wine/wine

work=$(mktemp -d "${TMPDIR:-/tmp}/qv-wine-run.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Copies standard input to standard error as it comes, but for Wine's report
# of a failed start as its first line, which goes to $work/startReport.
passErrors() {
    local line ending first=true
    for (( ; ; )); do
        ending='\n'
        if ! IFS= read -r line; then
            [ -n "$line" ] || return 0
            ending= # the last line has no line break
        fi
        if $first && [[ "$line" == "$wineStartReport"* ]]; then
            printf '%s\n' "$line" >"$work/startReport"
        else
            printf "%s$ending" "$line" >&2
        fi
        first=false
    done
}

# Runs the program once and sets status.
attempt() {
    rm -f "$work/marker" "$work/startReport"
    status=0
    if $marked; then
        "$loader" "$@" || status=$?
    elif $newSession; then
        "$loader" "$@" 2>"$work/stderr" || status=$?
        passErrors <"$work/stderr"
    else
        set +e
        {
            "$loader" "$@" 2>&1 1>&3 3>&- | passErrors 3>&-
            status=${PIPESTATUS[0]}
        } 3>&1
        set -e
    fi
}

# Whether the program of the last attempt never reached its main.
neverStarted() {
    if $marked; then
        [ ! -e "$work/marker" ]
    else
        [ "$status" -ne 0 ] && [ -s "$work/startReport" ]
    fi
}

$marked && export QV_START_MARKER="Z:${work//\//\\}\\marker"
for try in 1 2; do
    attempt "$@"
    neverStarted || exit "$status"
    if [ "$status" -eq 0 ]; then
        echo "wine-run.sh: $program exited with 0 but never reached its main" >&2
        exit 1
    fi
    noteStartFailure "$prefix" "$try" "$status" "$@"
done
# A run that succeeded the second time shows only the program's own output;
# the log keeps the first failure.
echo "wine-run.sh: Wine ended $program before its main twice (exit code $status)" >&2
exit "$status"
