#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine, headless, in the given prefix (made on
# first use). The prefix is a WoW64 one: it runs x64 and x86 programs.
# usage: wine-run.sh [--started-marker] PREFIX 64|32 PROGRAM [ARGUMENT...]
#
# --started-marker: the program is a test program that writes its start
# marker first (tests/startMarker/). Wine 8.0 at times ends a program while
# it starts, before its main, with exit code 1 and no output. A failed
# program without its marker is that failure and no fault of the program:
# it is noted in PREFIX.start-failures.log and run once more. A failure
# after the marker is the program's own and is never run again.
set -euo pipefail
marked=false
if [ "${1:-}" = --started-marker ]; then
    marked=true
    shift
fi
prefix=$(realpath -m "$1")
bits=$2
shift 2

export WINEPREFIX=$prefix
export WINEDEBUG=${QV_WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=

"$(dirname "$0")/wine-prefix.sh" "$prefix"

# Start a new session apart from our output, unless one runs (as the test
# run's does, tools/wine-session.sh): the server and the session's services
# that a program starts keep its standard output open while they linger,
# and a caller that reads the output (ctest) would wait for them.
if /usr/lib/wine/wineserver </dev/null >/dev/null 2>&1; then
    /usr/lib/wine/wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi

loader=/usr/lib/wine/wine64
[ "$bits" = 32 ] && loader=/usr/lib/wine/wine
$marked || exec "$loader" "$@"

marker=$(mktemp "${TMPDIR:-/tmp}/qv-started.XXXXXX")
trap 'rm -f "$marker"' EXIT
export QV_START_MARKER="Z:${marker//\//\\}"
for attempt in 1 2; do
    rm -f "$marker"
    status=0
    "$loader" "$@" || status=$?
    [ -e "$marker" ] && exit "$status"
    if [ "$status" -eq 0 ]; then
        echo "wine-run.sh: $1 exited with 0 but never reached its main" >&2
        exit 1
    fi
    echo "$(date -u +%Y-%m-%dT%H:%M:%SZ) $* (attempt $attempt): exit code $status before main" \
        >>"$prefix.start-failures.log"
    echo "wine-run.sh: Wine ended $1 before its main (exit code $status), attempt $attempt" >&2
done
exit "$status"
