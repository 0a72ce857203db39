#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts or ends the Wine session of a test run in each prefix given: a
# persistent server (wineserver -p) and the session it boots, whose services
# (the simulated module driver among them) then stay up from one test
# program to the next, until the session is ended. Without it each program
# that finds no server starts a session of its own, which restarts the
# driver, and a program may meet a server that is exiting.
# usage: wine-session.sh start|end PREFIX...
set -uo pipefail
action=$1
shift
cd "$(dirname "$0")/.." || exit 1

status=0
for prefix in "$@"; do
    prefix=$(realpath -m "$prefix")
    export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
    case "$action" in
    start)
        # A session left running (a test list taken before the run, a run
        # that was stopped) ends first, so that the server is ours; the
        # server outlives this script and does not hold our output open. The
        # first program boots the session and returns once its services
        # have started; they keep its output, so it goes to a file.
        if ! tools/wine-run.sh --new-session "$prefix" 64 cmd.exe /c exit </dev/null \
            >"$prefix.session.log" 2>&1; then
            echo "cannot start a Wine session in $prefix (see $prefix.session.log)"
            status=1
            continue
        fi
        echo "Wine session started in $prefix"
        ;;
    end)
        /usr/lib/wine/wineserver -k >/dev/null 2>&1
        /usr/lib/wine/wineserver -w
        echo "Wine session ended in $prefix"
        ;;
    *)
        echo "usage: wine-session.sh start|end PREFIX..." >&2
        exit 2
        ;;
    esac
done
exit $status
