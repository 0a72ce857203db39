#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds a preset, only the given targets if there are any,
# with the output in build-PRESET.log: removed when all went well, kept and
# its end shown otherwise.
# usage: build-preset.sh PRESET [TARGET...]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools cmake ninja:ninja-build
preset=$1
shift
log=build-$preset.log
build=(cmake --build --preset "$preset")
[ $# -gt 0 ] && build+=(--target "$@")
if { cmake --preset "$preset" && "${build[@]}"; } >"$log" 2>&1; then
    rm -f "$log"
    exit 0
fi
tail -n 40 "$log"
exit 1
