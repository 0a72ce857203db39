#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a built tool, qvpxie or qvsim-setup, under Wine, as tools/qvpxie and
# tools/qvsim-setup do: in the demo's prefix (build/win64/wineprefix-demo,
# which tools/demo.sh makes and fills with the default chassis) or in
# QV_WINEPREFIX; in the prefix's Wine session when one runs
# (tools/wine-session.sh start PREFIX), otherwise in one of its own, which
# takes seconds to start. The tool is the x64 build's (build/win64); with
# QV_BITS=32, qvpxie is the x86 build's (build/win32; qvsim-setup is x64
# only); QV_BUILD_DIR names another build folder. Names on the command line
# reach the tool intact in any locale (tools/utf8-locale.sh). Exit code:
# the tool's; 127 when the tool or the prefix is not there.
# usage: wine-tool.sh qvpxie|qvsim-setup [ARGUMENT...]
set -euo pipefail
tools=$(dirname "$(realpath "$0")")
repository=$(dirname "$tools")
tool=${1:-}
case "$tool" in
qvpxie | qvsim-setup) shift ;;
*)
    echo "usage: wine-tool.sh qvpxie|qvsim-setup [ARGUMENT...]" >&2
    exit 2
    ;;
esac
bits=${QV_BITS:-64}
case "$bits" in
64 | 32) ;;
*)
    echo "$tool: QV_BITS is 64 or 32, found '$bits'" >&2
    exit 2
    ;;
esac
[ "$tool" = qvpxie ] || bits=64
build=${QV_BUILD_DIR:-$repository/build/win${QV_BITS:-64}}
program=$build/bin/$tool.exe
# A win32 build makes the x64 installer in a build of its own.
[ -f "$program" ] || [ "$tool" != qvsim-setup ] || program=$build/simulator64/bin/$tool.exe
if [ ! -f "$program" ]; then
    target=$tool
    [ "$tool" = qvpxie ] || target=qvsimulator
    how="tools/build-preset.sh win${QV_BITS:-64} $target"
    [ "${QV_BITS:-64}" = 32 ] || how="tools/demo.sh, or $how"
    echo "$tool: $program is not built; build it with $how" >&2
    exit 127
fi
prefix=${QV_WINEPREFIX:-$repository/build/win64/wineprefix-demo}
if [ ! -f "$prefix/system.reg" ]; then
    if [ -n "${QV_WINEPREFIX:-}" ]; then
        echo "$tool: no Wine prefix in $prefix (QV_WINEPREFIX); make one with" \
            "tools/wine-prefix.sh $prefix, then install a chassis in it with" \
            "tools/qvsim-setup install FILE" >&2
    else
        echo "$tool: no Wine prefix in $prefix yet; tools/demo.sh makes it and installs the" \
            "default chassis (or set QV_WINEPREFIX to a prefix of your own)" >&2
    fi
    exit 127
fi
# shellcheck source=tools/utf8-locale.sh
. "$tools/utf8-locale.sh"
qvUtf8Locale "$tool"
exec "$tools/wine-run.sh" "$prefix" "$bits" "$program" "$@"
