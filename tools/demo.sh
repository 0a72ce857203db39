#!/usr/bin/env bash
# The main job: installs what is missing, builds qvdorvaxu.dll for x64 and
# x86, and lets a host program load each under Wine, find the exports by
# name and ordinal, and show what the library answers.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
for preset in win64 win32; do
    echo "=== qvdorvaxu.dll ($preset)"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target qvdorvaxu qvhostcheck >/dev/null
    bits=${preset#win}
    tools/wine-run.sh "build/$preset/wineprefix" "$bits" "build/$preset/bin/qvhostcheck.exe"
done
