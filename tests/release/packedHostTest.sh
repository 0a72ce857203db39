#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hosts compiled with other packings read the status record as a host of the
# default packing does: each exits with 0 and prints the same record line
# (size, the code the DLL set, its component and file, the line of the
# statement) as the reference host, the first.
# usage: packedHostTest.sh REFERENCE_HOST HOST... -- WINE_RUN...
set -uo pipefail
hosts=()
while [ "$1" != -- ]; do
    hosts+=("$1")
    shift
done
shift
# usage: recordLine HOST WINE_RUN...: runs it; prints its record line, fails
# unless it exits with 0 and prints one.
recordLine() {
    local output line code
    output=$("${@:2}" "$1" </dev/null)
    code=$?
    output=${output//$'\r'/}
    line=$(grep -E '^[0-9]+ bytes: ' <<<"$output")
    if [ "$code" -ne 0 ] || [ "$(grep -c . <<<"$line")" -ne 1 ]; then
        echo "FAILED: $1 (exit code $code):" >&2
        printf '%s\n' "$output" >&2
        return 1
    fi
    printf '%s\n' "$line"
}
run=("$@")
reference=$(recordLine "${hosts[0]}" "${run[@]}") || exit 1
if ! [[ "$reference" =~ ^"164 bytes: code -52005, component qvdorvaxu, file source/pxiePeripheralModuleDriver.cpp, line "[1-9][0-9]*$ ]]; then
    echo "FAILED: the reference host read: $reference"
    exit 1
fi
echo "reference: $reference"
failed=0
for host in "${hosts[@]:1}"; do
    if line=$(recordLine "$host" "${run[@]}") && [ "$line" = "$reference" ]; then
        echo "$(basename "$host"): the same"
    else
        echo "FAILED: $(basename "$host") read: ${line:-nothing}"
        failed=1
    fi
done
exit $failed
