#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The main job: installs what is missing, builds the x64 DLL with its import
# libraries (all that cmake --install takes), the simulated module driver,
# its installer and the host tool, prepares a Wine prefix, installs the
# default simulated chassis and lists every (manufacturer, device) pair of
# it with qvpxie, as a host sees it through the DLL. Says what it does
# before each step. tools/qvpxie and tools/qvsim-setup run the tools in its
# prefix afterwards too.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/utf8-locale.sh
. tools/utf8-locale.sh
qvUtf8Locale demo.sh

echo "=== checking the Debian packages the build needs (tools/install-deps.sh)"
tools/install-deps.sh
echo "=== building the x64 DLL, its import libraries, the simulated module driver," \
    "its installer and qvpxie in build/win64 (minutes the first time; the compiler's" \
    "output goes to build-win64.log, which is kept if the build fails)"
tools/build-preset.sh win64 qvdorvaxu qvmsvcimportlibrary qvpxie qvsimulator

prefix=build/win64/wineprefix-demo
chassis=simulator/chassis/default.json
# One Wine session for all of it (tools/wine-session.sh says why).
if [ -f "$prefix/.qv-ready" ]; then
    echo "=== starting a Wine session in $prefix"
else
    echo "=== making the Wine prefix $prefix and starting its session (about half a minute)"
fi
tools/wine-session.sh start "$prefix" >/dev/null
trap 'tools/wine-session.sh end "$prefix" >/dev/null' EXIT

# tools/qvsim-setup and tools/qvpxie run the tools in the demo's prefix.
echo "=== tools/qvsim-setup install $chassis"
tools/qvsim-setup install "$chassis" </dev/null
echo
echo "=== tools/qvpxie list"
tools/qvpxie list </dev/null
