#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's sample outputs, each made again by its command as written
# (tests/release/readmeSamples.py), against the default chassis installed
# in the test prefix: tools/qvpxie and tools/qvsim-setup run this build's
# tools there.
# usage: readmeSamplesTest.sh PREFIX BITS BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repository=$(cd "$here/../.." && pwd)
export QV_WINEPREFIX=$1 QV_BITS=$2 QV_BUILD_DIR=$3
if ! "$repository/tools/qvsim-setup" install "$repository/simulator/chassis/default.json" \
    </dev/null >/dev/null; then
    echo "FAILED: installing the default chassis"
    exit 1
fi
python3 "$here/readmeSamples.py" "$repository/README.md"
status=$?
"$repository/tools/qvsim-setup" remove </dev/null >/dev/null
exit $status
