#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine, headless, in the given prefix (made on
# first use by tools/wine-prefix.sh). The prefix is a WoW64 one: it runs x64
# and x86 programs. QV_WINE_DIR names the folder of another Wine's loaders
# and server (default /usr/lib/wine); QV_WINEDEBUG sets Wine's debug
# channels (default: the errors of its memory manager alone, which say why
# Wine could not start a program); a WINEDLLOVERRIDES of the caller's is
# added to the load order it sets (neither Mono nor Gecko). Outside an
# installed UTF-8 locale Wine runs under C.UTF-8, and says so
# (tools/utf8-locale.sh). Exit code: the
# program's; 2 wrong usage; 127 Wine or its preloader missing.
# usage: wine-run.sh PREFIX 64|32 PROGRAM [ARGUMENT...]
set -euo pipefail
usage="usage: wine-run.sh PREFIX 64|32 PROGRAM [ARGUMENT...]"
case "${1:-}" in -h | --help) echo "$usage"; exit 0 ;; esac
[ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
case "$2" in
64) loader=wine64 ;;
32) loader=wine ;;
*) echo "wine-run.sh: expected 64 or 32, found '$2'; $usage" >&2; exit 2 ;;
esac
prefix=$(realpath -m "$1")
shift 2
wine=${QV_WINE_DIR:-/usr/lib/wine}
# Without its preloader Wine at times cannot reserve the low addresses a
# Windows process needs and ends the program before its main.
for file in "$loader" "$loader-preloader"; do
    if [ ! -x "$wine/$file" ]; then
        echo "wine-run.sh: $wine/$file is missing; install it with" \
            "sudo apt-get install wine64 wine32:i386 wine64-preloader wine32-preloader:i386" \
            "(or set QV_WINE_DIR to the folder of Wine's loaders)" >&2
        exit 127
    fi
done

# shellcheck source=tools/utf8-locale.sh
. "$(dirname "$0")/utf8-locale.sh"
qvUtf8Locale wine-run.sh
"$(dirname "$0")/wine-prefix.sh" "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=${QV_WINEDEBUG:--all,err+virtual}
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}" DISPLAY=
exec "$wine/$loader" "$@"
