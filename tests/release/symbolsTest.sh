#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A crash dump's addresses in the DLL can be read with its PDB: for each
# export, llvm-symbolizer given the DLL (which names its PDB, found beside
# it) maps the export's address to its function, to
# source/pxiePeripheralModuleDriver.cpp and to a line of that function's
# definition. The PDB names sources under C:\qvdorvaxu\, the root of the
# source tree.
# usage: symbolsTest.sh SOURCE DLL
set -uo pipefail
source=$1
dll=$2
file=source/pxiePeripheralModuleDriver.cpp
failed=0
base=$(llvm-readobj-16 --file-headers "$dll" | sed -n 's/^  ImageBase: //p')
exports=$(llvm-readobj-16 --coff-exports "$dll" |
    awk '/Name: / { name = $2 } /RVA: / { if (name != "") print name, $2; name = "" }')
if [ -z "$exports" ] || [ -z "$base" ]; then
    echo "FAILED: no exports read from $dll"
    exit 1
fi
while read -r name rva; do
    address=$(printf '0x%x' $((base + rva)))
    answer=$(llvm-symbolizer-16 --obj="$dll" "$address")
    function=$(sed -n 1p <<<"$answer")
    position=$(sed -n 2p <<<"$answer")
    position=${position//\\//}
    line=$(sed -n 's/.*:\([0-9][0-9]*\):[0-9]*$/\1/p' <<<"$position")
    # The definition: from the line that names the export at its start to
    # the first closing brace at the start of a line after it.
    range=$(awk -v name="$name" '
        !start && $0 ~ "^[^ /].*[ *]" name "\\(" { start = NR }
        start && /^}/ { print start, NR; exit }' "$source/$file")
    if [ "$function" != "$name" ] || [[ "$position" != "C:/qvdorvaxu/$file:"* ]] ||
        [ -z "$range" ] || [ "${line:-0}" -lt "${range% *}" ] || [ "$line" -gt "${range#* }" ]; then
        echo "FAILED: $name at $address: '$function' at '$position'," \
            "expected $file, lines ${range:-unknown}"
        failed=1
    else
        echo "ok: $name at $address: $file:$line"
    fi
done <<<"$exports"
exit $failed
