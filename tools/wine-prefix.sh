#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a Wine prefix once, for unattended runs: no crash dialog and no
# debugger attached to a program that stops at a breakpoint, so that the
# program simply ends. A prefix made otherwise gets the same settings the
# first time it is used. Safe to call from parallel test runs. Wine's output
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
# A server that runs already is not ours to wait for: a session started by
# hand (wineserver -p), or one whose programs or services still run. It
# takes the settings below at once and saves them with its registry;
# waiting for it to end (wineserver -w) could wait for ever. A server that
# this script starts ends with the last of its programs and is waited for,
# so that the prefix is complete on disk. (-k0 sends no signal: it only
# asks whether a server holds the prefix's lock.)
ownServer=1
"$wine/wineserver" -k0 2>/dev/null && ownServer=0
exec 3>&2 </dev/null >"$prefix.prefix.log" 2>&1
trap 'echo "wine-prefix.sh: making the prefix $prefix failed; see $prefix.prefix.log" >&3' ERR
# Only a new prefix is booted here: Wine brings an existing one up to date
# itself, and booting one again in its running session can leave the
# simulated driver unable to stop.
if [ ! -f "$prefix/system.reg" ]; then
    "$wine/wine64" wineboot --init
fi
"$wine/wine64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
for key in 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
           'HKLM\Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug'; do
    "$wine/wine64" reg delete "$key" /v Debugger /f || true
done
if [ "$ownServer" -eq 1 ]; then
    "$wine/wineserver" -w
fi
rm -f "$prefix.prefix.log"
touch "$prefix/.qv-ready"
