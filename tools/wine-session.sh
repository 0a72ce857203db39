#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts or ends the Wine session of a run of programs in each prefix given:
# a persistent server (wineserver -p) and the session it boots, whose
# services (the simulated module driver among them) then stay up from one
# program to the next, until the session is ended. Without it each program
# that finds no server starts a session of its own, which restarts the
# driver; a program may meet a server that is exiting; and the services that
# a program starts keep its standard output open after it ends.
# usage: wine-session.sh start|end PREFIX...
#        wine-session.sh new PREFIX 64|32 PROGRAM [ARGUMENT...]
# new: ends the prefix's session and starts a persistent server; PROGRAM
# is the new session's first program, which boots it (its output stays open
# while the session's services run: send it to a file).
# Wine is QV_WINE_DIR's (default /usr/lib/wine), and its locale UTF-8, as
# for tools/wine-run.sh.
# Exit code: 0, or 1 if a session could not be started; 2 wrong usage.
set -uo pipefail
usage="usage: wine-session.sh start|end PREFIX... | new PREFIX 64|32 PROGRAM [ARGUMENT...]"
tools=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/utf8-locale.sh
. "$tools/utf8-locale.sh"
wineserver=${QV_WINE_DIR:-/usr/lib/wine}/wineserver
action=${1:-}
case "$action" in
-h | --help) echo "$usage"; exit 0 ;;
start | end) [ $# -ge 2 ] ;;
new) [ $# -ge 4 ] ;;
*) false ;;
esac || { echo "$usage" >&2; exit 2; }
shift

qvUtf8Locale wine-session.sh
if [ "$action" = new ]; then
    prefix=$(realpath -m "$1")
    "$tools/wine-prefix.sh" "$prefix" || exit 1
    export WINEPREFIX=$prefix
    "$wineserver" -k >/dev/null 2>&1
    "$wineserver" -w
    "$wineserver" -p </dev/null >/dev/null 2>&1
    exec "$tools/wine-run.sh" "$@"
fi

# One prefix's session; the prefixes' sessions start side by side (a new
# prefix is made first, which takes a while).
# shellcheck disable=SC2317 # called by name, as "$action"
start() {
    if ! "$0" new "$1" 64 cmd.exe /c exit </dev/null >"$1.session.log" 2>&1; then
        echo "cannot start a Wine session in $1 (see $1.session.log)" >&2
        return 1
    fi
    echo "Wine session started in $1"
}
# shellcheck disable=SC2317 # called by name, as "$action"
end() {
    WINEPREFIX=$1 "$wineserver" -k >/dev/null 2>&1
    WINEPREFIX=$1 "$wineserver" -w
    echo "Wine session ended in $1"
}

pids=()
for prefix in "$@"; do
    "$action" "$(realpath -m "$prefix")" &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status
