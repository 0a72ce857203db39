#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# qvpxie and qvsim-setup as scripts use them: their output, JSON, exit codes
# and messages, against chassis installed for the purpose.
# usage: hostToolTest.sh PREFIX BITS QVPXIE QVSIM_SETUP
set -uo pipefail
prefix=$1
bits=$2
qvpxie=$3
setup=$4
run() { "$(dirname "$0")/../../tools/wine-run.sh" "$prefix" "$bits" "$@" </dev/null; }
setupRun() { "$(dirname "$0")/../../tools/wine-run.sh" "$prefix" 64 "$setup" "$@" </dev/null; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# expect NAME EXIT_CODE CHECK TEXT -- COMMAND...: the command ends with
# EXIT_CODE, and its stream (stdout or stderr) is TEXT (CHECK stdout= or
# stderr=), has TEXT as a line (stdout~ stderr~), as the start of a line
# (stdout^ stderr^) or as the end of one (stdout$ stderr$).
expect() {
    local name=$1 code=$2 check=$3 text=$4
    shift 5
    "$@" >"$work/stdout" 2>"$work/stderr"
    local actual=$?
    local stream=${check%?}
    local ok=1
    [ "$actual" -eq "$code" ] || ok=0
    case "$check" in
    *=) [ "$(cat "$work/$stream")" = "$text" ] || ok=0 ;;
    *~) grep -qxF -- "$text" "$work/$stream" || ok=0 ;;
    *^) T=$text awk 'index($0, ENVIRON["T"]) == 1 { f = 1 } END { exit !f }' "$work/$stream" ||
        ok=0 ;;
    *\$) T=$text awk '{ t = ENVIRON["T"] }
                     length($0) >= length(t) && substr($0, length($0) - length(t) + 1) == t { f = 1 }
                     END { exit !f }' "$work/$stream" || ok=0 ;;
    esac
    if [ $ok -eq 1 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name (exit code $actual, expected $code; $check '$text')"
        sed 's/^/  stdout: /' "$work/stdout"
        sed 's/^/  stderr: /' "$work/stderr"
    fi
}

identity="12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00"
cat >"$work/chassis.json" <<JSON
{ "modules": [
  { "manufacturer": "ACME", "device": "X-1", "identity": "$identity" },
  { "manufacturer": "Other", "device": "Y", "identity": "$identity" },
  { "manufacturer": "acme", "device": "x-1", "identity": {"bus": 3, "device": 4, "function": 5,
    "attribute0": 1, "attribute101": 2, "attribute102": 3, "idWords": [0, 1, 2, 3],
    "idNumber": 18446744073709551615} } ] }
JSON
cat >"$work/malformed.json" <<JSON
{ "modules": [ { "manufacturer": "A", "device": "B", "identity": "$identity" },
               { "manufacturer": "A", "device": "B", "identity": "12 0d 02" } ] }
JSON
printf '\xEF\xBB\xBF{ "modules": [ { "manufacturer": "ACME", "device": "X-1", "identity": "%s" } ] }' \
    "$identity" >"$work/marked.json"
: >"$work/empty.json"
cat >"$work/failing.json" <<JSON
{ "modules": [ { "manufacturer": "ACME", "device": "X-1", "identity": "$identity",
                 "requests": { "0x226000": "fail:0xC0000185" } } ] }
JSON

name="1234 ab f00 ffff #12a3b4c"
expect "install" 0 stdout~ "installed 3 modules" -- setupRun install "$work/chassis.json"
expect "pairs, one line per pair in file order" 0 stdout= $'ACME\tX-1\nOther\tY' -- \
    setupRun pairs "$work/chassis.json"
expect "count" 0 stdout= "2" -- run "$qvpxie" count Acme X-1
expect "count of an absent pair" 0 stdout= "0" -- run "$qvpxie" count ACME X-2
expect "list" 0 stdout= "ACME / X-1: 2 modules
  #  descriptive name                       resource name               p0  p100  p101  p102
  1  $name              PXI0::18-13.2::INSTR         7    18     3    33
  2  0 1 2 3 #ffffffffffffffff              PXI0::3-4.5::INSTR           1     3     2     3" -- \
    run "$qvpxie" list ACME X-1
expect "list --json" 0 stdout= '{"manufacturer": "Other", "device": "Y", "count": 1, "modules": [{"index": 1, "name": "'"$name"'", "resourceName": "PXI0::18-13.2::INSTR", "properties": {"0": 7, "100": 18, "101": 3, "102": 33}}], "status": 0, "statusName": "kStatusSuccess"}' -- \
    run "$qvpxie" --json list Other Y
expect "count --json" 0 stdout= '{"manufacturer": "x", "device": "y", "count": 0, "status": 0, "statusName": "kStatusSuccess"}' -- \
    run "$qvpxie" count x y --json
expect "info" 0 stdout= "$name: property 0 = 7, 100 = 18, 101 = 3, 102 = 33" -- \
    run "$qvpxie" info "$name"
expect "info of an unknown module" 1 stderr~ \
    "qvpxie: PXISA_PeripheralModule_GetInformation returned -52006 (kStatusResourceNotFound)" -- \
    run "$qvpxie" info "1 2 3 4 #5"
expect "--trace shows the devices found" 0 'stderr$' "] Device found: " -- \
    run "$qvpxie" --trace count ACME X-1
expect "--trace shows the devices opened" 0 'stderr$' \
    '] Opening "\\?\root#qvsim#0002#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}": success' -- \
    run "$qvpxie" --trace list ACME X-1
expect "a malformed file is refused" 1 stderr= \
    "qvsim-setup: $work/malformed.json: module 1, field \"identity\": expected 24 bytes, found 3" -- \
    setupRun install "$work/malformed.json"
expect "and installs nothing" 0 stdout= "1" -- run "$qvpxie" count Other Y
expect "unplug" 0 stdout= "module 0 unplugged" -- setupRun unplug 0
expect "unplugged modules are gone" 0 stdout= "1" -- run "$qvpxie" count ACME X-1
expect "unplug twice" 1 stderr= "qvsim-setup: module 0 is not plugged in" -- setupRun unplug 0
expect "unplug a module the chassis lacks" 1 stderr= \
    "qvsim-setup: no module 3: the chassis has modules 0 to 2" -- setupRun unplug 3
expect "plug" 0 stdout= "module 0 plugged in" -- setupRun plug 0
expect "plugged modules are back" 0 stdout= "2" -- run "$qvpxie" count ACME X-1
expect "a file that starts with a byte order mark" 0 stdout~ "installed 1 modules" -- \
    setupRun install "$work/marked.json"
expect "an empty file" 1 stderr= "qvsim-setup: $work/empty.json: empty" -- \
    setupRun install "$work/empty.json"
expect "a file that is not there" 1 stderr= "qvsim-setup: $work/none.json: cannot be read" -- \
    setupRun install "$work/none.json"
expect "a failing module" 0 stdout~ "installed 1 modules" -- setupRun install "$work/failing.json"
expect "fails the count" 1 stderr= \
    "qvpxie: PXISA_PeripheralModule_GetCount returned -52003 (kStatusHardwareFault)" -- \
    run "$qvpxie" count Other Y
expect "and says so in JSON" 1 stdout= \
    '{"status": -52003, "statusName": "kStatusHardwareFault", "call": "PXISA_PeripheralModule_GetCount"}' -- \
    run "$qvpxie" --json count Other Y
expect "info names where the refresh failed" 1 'stderr^' \
    "qvpxie: qvPeripheralModule_UpdateCache returned -52003 (kStatusHardwareFault), recorded at protons/driver/win32U/tDeviceProxy.h:" -- \
    run "$qvpxie" info "$name"
expect "remove" 0 stdout= "removed the simulated chassis" -- setupRun remove
expect "an empty chassis" 0 stdout= "0" -- run "$qvpxie" count ACME X-1
expect "plug without a chassis" 1 stderr= \
    "qvsim-setup: no chassis is installed (run: qvsim-setup install FILE)" -- setupRun plug 0
expect "a DLL that is not there" 3 stderr~ "qvpxie: cannot load no-such.dll: error 126" -- \
    run "$qvpxie" --dll no-such.dll count A B
expect "and says so in JSON" 3 stdout= '{"exitCode": 3, "reason": "cannot load no-such.dll: error 126"}' -- \
    run "$qvpxie" --dll no-such.dll count A B --json
expect "a DLL without the exports, in JSON" 3 stdout= \
    '{"exitCode": 3, "reason": "kernel32.dll has no export PXISA_PeripheralModule_GetCount"}' -- \
    run "$qvpxie" --json --dll kernel32.dll count A B
expect "qvpxie usage" 2 stderr~ "usage: qvpxie [--json] [--dll PATH] [--trace] count MFG DEVICE" -- \
    run "$qvpxie" count A
# The usage message names what is wrong; with --json it is the JSON reason.
while IFS='|' read -r reason arguments; do
    # shellcheck disable=SC2086
    expect "usage: $reason" 2 stderr~ "qvpxie: $reason" -- run "$qvpxie" $arguments
    # shellcheck disable=SC2086
    expect "usage in JSON: $reason" 2 stdout= "{\"exitCode\": 2, \"reason\": \"${reason//\"/\\\"}\"}" -- \
        run "$qvpxie" --json $arguments
done <<'CASES'
count needs MFG and DEVICE|count A
info needs NAME|info
unexpected argument "C" after count|count A B C
unknown command "frob"|frob A
unknown option --frob|--frob count A B
--dll needs a path|count A B --dll
no command (count, list, info, capture or watch)|
capture needs FILE|capture
watch needs MFG and DEVICE|watch ACME
--interval needs a whole number of milliseconds from 1 to 3600000|--interval 0 watch A B
--for needs a whole number of seconds from 1 to 31536000|watch A B --for x
CASES
expect "qvsim-setup usage" 2 stderr= \
    "usage: qvsim-setup install FILE | remove | unplug N | plug N | pairs FILE" -- setupRun

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
