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

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wine64=/usr/lib/wine/wine64
"$wine64" wineboot --init >/dev/null 2>&1
"$wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
for key in 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
           'HKLM\Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug'; do
    "$wine64" reg delete "$key" /v Debugger /f >/dev/null 2>&1 || true
done
/usr/lib/wine/wineserver -w
touch "$prefix/.qv-ready"
