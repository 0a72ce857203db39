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
# runJq FILTER COMMAND...: the command's JSON output through jq's filter.
runJq() {
    local filter=$1
    shift
    run "$@" >"$work/json"
    local status=$?
    jq -r "$filter" "$work/json"
    return $status
}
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

# expectJson NAME EXIT_CODE -- COMMAND...: the command ends with EXIT_CODE
# and its standard output is exactly one JSON object, which for an exit
# code other than 0 holds that "exitCode" and a "reason".
expectJson() {
    local name=$1 code=$2
    shift 3
    "$@" >"$work/stdout" 2>"$work/stderr"
    local actual=$?
    if [ "$actual" -eq "$code" ] &&
        jq -se --argjson code "$code" 'length == 1 and (.[0] | type == "object") and
            ($code == 0 or (.[0].exitCode == $code and (.[0].reason | type == "string")))' \
            "$work/stdout" >/dev/null 2>&1; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name (exit code $actual, expected $code and one JSON object)"
        sed 's/^/  stdout: /' "$work/stdout"
        sed 's/^/  stderr: /' "$work/stderr"
    fi
}

identity="12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00"
second="12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4d 3b 2a 01 00 00 00 00"
third="13 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4e 3b 2a 01 00 00 00 00"
cat >"$work/chassis.json" <<JSON
{ "modules": [
  { "manufacturer": "ACME", "device": "X-1", "identity": "$identity" },
  { "manufacturer": "Other", "device": "Y", "identity": "$second" },
  { "manufacturer": "M\u00fcller", "device": "Caf\u00e9", "identity": "$third" },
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
cat >"$work/pci.json" <<JSON
{ "modules": [ { "manufacturer": "ACME", "device": "X-1", "identity": "$identity",
                 "hardwareId": "PCI\\\\VEN_1234&DEV_5678" } ] }
JSON
cat >"$work/failing.json" <<JSON
{ "modules": [ { "manufacturer": "ACME", "device": "X-1", "identity": "$identity",
                 "requests": { "0x226000": "fail:0xC0000185" } } ] }
JSON

name="1234 ab f00 ffff #12a3b4c"
heading="  #  descriptive name                       resource name               p0  p100  p101  p102"
acmeTable="ACME / X-1: 2 modules
$heading
  1  $name              PXI0::18-13.2::INSTR         7    18     3    33
  2  0 1 2 3 #ffffffffffffffff              PXI0::3-4.5::INSTR           1     3     2     3"
# Names in UTF-8, whatever the library holds them in (Latin-1 here).
muller=$'M\xc3\xbcller'
cafe=$'Caf\xc3\xa9'
expect "install" 0 stdout~ "installed 4 modules" -- setupRun install "$work/chassis.json"
expect "pairs, one line per pair in file order" 0 stdout= $'ACME\tX-1\nOther\tY\n'"$muller"$'\t'"$cafe" -- \
    setupRun pairs "$work/chassis.json"
expect "count" 0 stdout= "2" -- run "$qvpxie" count Acme X-1
expect "count of an absent pair" 0 stdout= "0" -- run "$qvpxie" count ACME X-2
expect "list" 0 stdout= "$acmeTable" -- run "$qvpxie" list ACME X-1
expect "list --json" 0 stdout= '{"manufacturer": "Other", "device": "Y", "count": 1, "modules": [{"index": 1, "name": "1234 ab f00 ffff #12a3b4d", "resourceName": "PXI0::18-13.2::INSTR", "properties": {"0": 7, "100": 18, "101": 3, "102": 33}}], "status": 0, "statusName": "kStatusSuccess"}' -- \
    run "$qvpxie" --json list Other Y
expect "list with no pair: every pair present, its names in UTF-8" 0 stdout= "$acmeTable

Other / Y: 1 module
$heading
  1  1234 ab f00 ffff #12a3b4d              PXI0::18-13.2::INSTR         7    18     3    33

$muller / $cafe: 1 module
$heading
  1  1234 ab f00 ffff #12a3b4e              PXI0::19-13.2::INSTR         7    19     3    33" -- \
    run "$qvpxie" list
expect "a pair named in UTF-8 on the command line" 0 stdout^ "$muller / $cafe: 1 module" -- \
    run "$qvpxie" list "$muller" "$cafe"
expect "pairs" 0 stdout= "ACME / X-1: 2 modules
Other / Y: 1 module
$muller / $cafe: 1 module" -- run "$qvpxie" pairs
expect "pairs --json" 0 stdout= '{"pairs": [{"manufacturer": "ACME", "device": "X-1", "count": 2}, {"manufacturer": "Other", "device": "Y", "count": 1}, {"manufacturer": "'"$muller"'", "device": "'"$cafe"'", "count": 1}], "status": 0, "statusName": "kStatusSuccess"}' -- \
    run "$qvpxie" --json pairs
expect "list of an absent pair names the closest present" 1 stderr= \
    "qvpxie: no module of ACME / X-2; the closest pair present is ACME / X-1 (qvpxie pairs lists them all)" -- \
    run "$qvpxie" list ACME X-2
expect "or one that differs in a case the library keeps" 1 stderr= \
    "qvpxie: no module of $muller / CAF"$'\xc3\x89'"; the closest pair present is $muller / $cafe, which differs in the case of letters the library compares as they are (it folds only A to Z) (qvpxie pairs lists them all)" -- \
    run "$qvpxie" list "$muller" "CAF"$'\xc3\x89'
expect "count --json" 0 stdout= '{"manufacturer": "x", "device": "y", "count": 0, "status": 0, "statusName": "kStatusSuccess"}' -- \
    run "$qvpxie" count x y --json
expect "info" 0 stdout= "$name: property 0 = 7, 100 = 18, 101 = 3, 102 = 33" -- \
    run "$qvpxie" info "$name"
expect "info of an unknown module" 1 stderr~ \
    "qvpxie: PXISA_PeripheralModule_GetInformation returned -52006 (kStatusResourceNotFound)" -- \
    run "$qvpxie" info "1 2 3 4 #5"
expect "doctor on a chassis that answers" 0 'stdout$' \
    "verdict: every module answers; the scan succeeds and files 4 modules." -- run "$qvpxie" doctor
expect "--trace shows the devices found" 0 'stderr$' "] Device found: " -- \
    run "$qvpxie" --trace count ACME X-1
expect "--trace shows the devices opened" 0 'stderr$' \
    '] Opening "\\?\root#qvsim#0002#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}": success' -- \
    run "$qvpxie" --trace list ACME X-1
expect "a malformed file is refused" 1 stderr= \
    "qvsim-setup: $work/malformed.json: line 2, column 66: module 1, field \"identity\": expected 24 bytes, found 3" -- \
    setupRun install "$work/malformed.json"
expect "and installs nothing" 0 stdout= "1" -- run "$qvpxie" count Other Y
expect "unplug" 0 stdout= "module 0 unplugged" -- setupRun unplug 0
expect "unplugged modules are gone" 0 stdout= "1" -- run "$qvpxie" count ACME X-1
expect "unplug twice" 1 stderr= "qvsim-setup: module 0 is not plugged in" -- setupRun unplug 0
expect "unplug a module the chassis lacks" 1 stderr= \
    "qvsim-setup: no module 4: the chassis has modules 0 to 3" -- setupRun unplug 4
expect "plug" 0 stdout= "module 0 plugged in" -- setupRun plug 0
expect "plugged modules are back" 0 stdout= "2" -- run "$qvpxie" count ACME X-1
expect "a file that starts with a byte order mark" 0 stdout~ "installed 1 module" -- \
    setupRun install "$work/marked.json"
expect "an empty file" 1 stderr= \
    "qvsim-setup: $work/empty.json: line 1, column 1: empty, expected an object with the field \"modules\"" -- \
    setupRun install "$work/empty.json"
expect "a file that is not there says why" 2 'stderr^' \
    "qvsim-setup: $work/none.json: cannot be read: error 2 (" -- setupRun install "$work/none.json"
expect "a folder says so" 2 stderr= \
    "qvsim-setup: $work: cannot be read: it is a folder; give the chassis file in it" -- \
    setupRun install "$work"
expect "a failing module" 0 stdout~ "installed 1 module" -- setupRun install "$work/failing.json"
scanFails="PXISA_PeripheralModule_GetCount returned -52003 (kStatusHardwareFault); qvpxie doctor names the module that makes the scan fail"
expect "fails the count, pointing to doctor" 1 stderr= "qvpxie: $scanFails" -- run "$qvpxie" count Other Y
expect "and says so in JSON" 1 stdout= \
    '{"status": -52003, "statusName": "kStatusHardwareFault", "call": "PXISA_PeripheralModule_GetCount", "exitCode": 1, "reason": "'"$scanFails"'"}' -- \
    run "$qvpxie" --json count Other Y
expect "info names where the refresh failed" 1 'stderr^' \
    "qvpxie: qvPeripheralModule_UpdateCache returned -52003 (kStatusHardwareFault), recorded at protons/driver/win32U/tDeviceProxy.h:" -- \
    run "$qvpxie" info "$name"
expect "doctor names the module and its request" 1 'stdout^' \
    "verdict: module 0 (ROOT\\QVSIM\\0000) makes the scan fail: its request 0x226000 (the identity record) fails with error 1117 (" -- \
    run "$qvpxie" doctor
expect "and what the library answers" 1 'stdout$' \
    "as from NTSTATUS 0xC0000185 (STATUS_IO_DEVICE_ERROR); the library answers -52003 (kStatusHardwareFault) for every pair." -- \
    run "$qvpxie" doctor
expect "--json doctor names them too" 1 stdout~ "0 0x226000 failed 1117 -52003" -- \
    runJq '"\(.culprit) \(.modules[0].fault.step | split(" ")[2]) \(.modules[0].requests."0x226000".outcome) \(.modules[0].fault.error) \(.status)"' \
    "$qvpxie" --json doctor

# With --json, one JSON object whatever the exit code, of every command.
expectJson "capture" 0 -- run "$qvpxie" --json capture "$work/capture.json"
expectJson "capture into a folder that is not there" 3 -- \
    run "$qvpxie" --json capture 'C:\nodir\x.json'
expectJson "doctor of a failing chassis" 1 -- run "$qvpxie" --json doctor
for command in "count ACME X-1" "list ACME X-1" "list" "pairs" "info 1" "watch ACME X-1" "metrics"; do
    # shellcheck disable=SC2086 # the command's words, split on purpose
    expectJson "$command, the scan failing" "$([ "${command%% *}" = watch ] && echo 0 || echo 1)" -- \
        run "$qvpxie" --json --for 1 $command
    # shellcheck disable=SC2086 # the command's words, split on purpose
    expectJson "$command, no DLL" 3 -- run "$qvpxie" --json --dll no-such.dll $command
done
expectJson "--version" 0 -- run "$qvpxie" --json --version
expectJson "--version, no DLL" 3 -- run "$qvpxie" --json -V --dll no-such.dll
expectJson "--help" 0 -- run "$qvpxie" --json --help
expect "a PCI hardware ID installs with a warning" 0 'stderr^' \
    "qvsim-setup: warning: $work/pci.json: line 2, column 32: module 0, field \"hardwareId\": \"PCI\\\\VEN_1234&DEV_5678\" holds PCI\\VEN_" -- \
    setupRun install "$work/pci.json"
expect "and doctor explains why every scan fails" 1 'stdout^' \
    "verdict: module 0 (ROOT\\QVSIM\\0000) makes the scan fail: its bus number (SPDRP_BUSNUMBER) cannot be read" -- \
    run "$qvpxie" doctor
expect "remove" 0 stdout= "removed the simulated chassis" -- setupRun remove
expect "an empty chassis" 0 stdout= "0" -- run "$qvpxie" count ACME X-1
expect "list of an absent pair, nothing present" 1 stderr= \
    "qvpxie: no module of ACME / X-1; no module is present" -- run "$qvpxie" list ACME X-1
expectJson "list, nothing present" 1 -- run "$qvpxie" --json list ACME X-1
expect "list with no pair, nothing present" 0 stdout= "no modules present" -- run "$qvpxie" list
expect "plug without a chassis" 1 stderr= \
    "qvsim-setup: no chassis is installed (run: qvsim-setup install FILE)" -- setupRun plug 0
expect "a DLL that is not there, with the system's text" 3 'stderr^' \
    "qvpxie: cannot load no-such.dll: error 126 (" -- run "$qvpxie" --dll no-such.dll count A B
expect "a DLL without the exports, in JSON" 3 stdout= \
    '{"exitCode": 3, "reason": "kernel32.dll has no export PXISA_PeripheralModule_GetCount"}' -- \
    run "$qvpxie" --json --dll kernel32.dll count A B
expect "--help" 0 'stdout^' "usage: qvpxie [OPTION...] COMMAND [ARGUMENT...]" -- run "$qvpxie" --help
expect "-h, whatever else is given" 0 stdout~ "Exit codes:" -- run "$qvpxie" -h --frob count
expect "help" 0 stdout~ "  2  wrong usage" -- run "$qvpxie" help
expect "-V" 0 'stdout^' "qvpxie " -- run "$qvpxie" -V
expect "wrong usage points to --help" 2 stderr~ "qvpxie --help lists the commands, options and exit codes" -- \
    run "$qvpxie" count A
# The usage message names what is wrong; with --json it is the JSON reason.
while IFS='|' read -r reason arguments; do
    # shellcheck disable=SC2086 # the case's arguments, split on purpose
    expect "usage: $reason" 2 stderr~ "qvpxie: $reason" -- run "$qvpxie" $arguments
    # shellcheck disable=SC2086 # the case's arguments, split on purpose
    expect "usage in JSON: $reason" 2 stdout= "{\"exitCode\": 2, \"reason\": \"${reason//\"/\\\"}\"}" -- \
        run "$qvpxie" --json $arguments
done <<'CASES'
count needs MFG and DEVICE|count A
list needs MFG and DEVICE, or nothing|list A
info needs NAME|info
unexpected argument "C" after count|count A B C
unexpected argument "X" after pairs|pairs X
unknown command "frob"|frob A
unknown option --frob|--frob count A B
unknown option -x|-x count A B
--dll needs a path|count A B --dll
no command (list, pairs, count, info, doctor, capture, watch or metrics)|
capture needs FILE|capture
watch needs MFG and DEVICE|watch ACME
--version takes no command, found "count"|--version count A B
--interval needs a whole number of milliseconds from 1 to 3600000, found "0"|--interval 0 watch A B
--for needs a whole number of seconds from 1 to 31536000, found "x"|watch A B --for x
--every needs a whole number of seconds from 1 to 86400, found "0"|metrics --every 0 --out q.prom
--every needs --out FILE, which it rewrites after each scan|metrics --every 60
unexpected argument "X" after metrics|metrics X
CASES
expect "qvsim-setup usage" 2 stderr~ \
    "usage: qvsim-setup install FILE | remove | unplug N | plug N | pairs FILE" -- setupRun
expect "qvsim-setup --help" 0 'stdout^' \
    "usage: qvsim-setup install FILE | remove | unplug N | plug N | pairs FILE" -- setupRun --help
expect "qvsim-setup -V" 0 'stdout^' "qvsim-setup " -- setupRun -V

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
