#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hosts compiled with 1-byte packing read the status record as a host of the
# default packing does: the code the DLL set, its component and file, and the
# line of the statement.
# usage: packedHostTest.sh REFERENCE_HOST PACKED_HOST... -- WINE_RUN...
set -uo pipefail
hosts=()
while [ "$1" != -- ]; do
    hosts+=("$1")
    shift
done
shift
reference=$("$@" "${hosts[0]}" </dev/null | tr -d '\r')
if ! [[ "$reference" =~ ^"164 bytes: code -52005, component qvdorvaxu, file source/pxiePeripheralModuleDriver.cpp, line "[1-9][0-9]*$ ]]; then
    echo "FAILED: the reference host read: $reference"
    exit 1
fi
echo "reference: $reference"
failed=0
for host in "${hosts[@]:1}"; do
    "$(dirname "$0")/expectOutput.sh" "$reference" "$@" "$host" || failed=1
done
exit $failed
