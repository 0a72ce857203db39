#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The main job: installs what is missing, builds the x64 DLL with its import
# libraries (all that cmake --install takes), the simulated module driver,
# its installer and the host tool, prepares a Wine prefix, installs the
# default simulated chassis and lists every (manufacturer, device) pair of
# it with qvpxie, as a host sees it through the DLL.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
tools/build-preset.sh win64 qvdorvaxu qvmsvcimportlibrary qvpxie qvsimulator

prefix=build/win64/wineprefix-demo
chassis=simulator/chassis/default.json
run() { tools/wine-run.sh "$prefix" 64 "$@" </dev/null; }
# One Wine session for all of it (tools/wine-session.sh says why).
tools/wine-session.sh start "$prefix" >/dev/null
trap 'tools/wine-session.sh end "$prefix" >/dev/null' EXIT

echo "=== the simulated chassis $chassis"
run build/win64/bin/qvsim-setup.exe install "$chassis"
echo
echo "=== qvpxie list"
run build/win64/bin/qvpxie.exe list
