#!/usr/bin/env bash
# Runs a Windows program under Wine, headless, in the given prefix (made on
# first use). The prefix is a WoW64 one: it runs x64 and x86 programs.
# usage: wine-run.sh PREFIX 64|32 PROGRAM [ARGUMENT...]
set -euo pipefail
prefix=$(realpath -m "$1")
bits=$2
shift 2

export WINEPREFIX=$prefix
export WINEDEBUG=${QV_WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=

"$(dirname "$0")/wine-prefix.sh" "$prefix"

# Start a new session apart from our output: the server and the session's
# services that a program starts keep its standard output open while they
# linger, and a caller that reads the output (ctest) would wait for them.
if /usr/lib/wine/wineserver </dev/null >/dev/null 2>&1; then
    /usr/lib/wine/wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi

if [ "$bits" = 32 ]; then
    exec /usr/lib/wine/wine "$@"
fi
exec /usr/lib/wine/wine64 "$@"
