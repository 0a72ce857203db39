#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a Wine prefix once, for unattended runs: no crash dialog and no
# debugger attached to a program that stops at a breakpoint, so that the
# program simply ends. Safe to call from parallel test runs. Wine's output
# while it makes the prefix goes to PREFIX.prefix.log, kept if it fails.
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
exec 3>&2 </dev/null >"$prefix.prefix.log" 2>&1
trap 'echo "wine-prefix.sh: making the prefix $prefix failed; see $prefix.prefix.log" >&3' ERR
"$wine/wine64" wineboot --init
"$wine/wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
for key in 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
           'HKLM\Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug'; do
    "$wine/wine64" reg delete "$key" /v Debugger /f || true
done
"$wine/wineserver" -w
rm -f "$prefix.prefix.log"
touch "$prefix/.qv-ready"
