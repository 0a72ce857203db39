#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a Wine prefix once, for unattended runs: no crash dialog and no
# debugger attached to a program that stops at a breakpoint, so that the
# program simply ends. Safe to call from parallel test runs.
# usage: wine-prefix.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "$1")
[ -f "$prefix/.qv-ready" ] && exit 0

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.qv-ready" ] && exit 0

export WINEPREFIX=$prefix WINEDEBUG=-all,err+virtual WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wine=${QV_WINE_DIR:-/usr/lib/wine}
# shellcheck source=tools/wine-start-failure.sh
. "$(dirname "$0")/wine-start-failure.sh"
# Runs a program of Wine's, once more when Wine reports that it could not
# start it.
wine64() {
    local try status
    for try in 1 2; do
        status=0
        "$wine/wine64" "$@" </dev/null >/dev/null 2>"$prefix.prefix.log" || status=$?
        [ "$status" -eq 0 ] && return 0
        [[ "$(head -n 1 "$prefix.prefix.log")" == "$wineStartReport"* ]] || return "$status"
        noteStartFailure "$prefix" "$try" "$status" wine64 "$@"
    done
    return "$status"
}
wine64 wineboot --init
wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
for key in 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
           'HKLM\Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug'; do
    wine64 reg delete "$key" /v Debugger /f || true
done
"$wine/wineserver" -w
rm -f "$prefix.prefix.log"
touch "$prefix/.qv-ready"
