#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# qvpxie capture and watch against installed chassis. For each chassis
# file: install it, capture it, install the capture, capture again; the two
# captures are one text, and the DLL answers every pair (count, names and
# properties, as qvpxie --json list shows them) alike over the original and
# the replay. The default chassis is listed whole with no pair given, and
# names Latin-1 cannot hold stay apart. Then watch starts with the state and
# prints each change once while a module is unplugged and plugged back.
# usage: chassisCaptureTest.sh PREFIX BITS QVPXIE QVSIM_SETUP
set -uo pipefail
prefix=$1
bits=$2
qvpxie=$3
setup=$4
here=$(cd "$(dirname "$0")" && pwd)
run() { "$here/../../tools/wine-run.sh" "$prefix" "$bits" "$@" </dev/null; }
setupRun() { "$here/../../tools/wine-run.sh" "$prefix" 64 "$setup" "$@" </dev/null; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAILED: $*"
    failed=$((failed + 1))
}

# Every identity field at its limits.
cat >"$work/limits.json" <<'JSON'
{ "modules": [
  { "manufacturer": "ACME", "device": "X-1",
    "identity": "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff" },
  { "manufacturer": "ACME", "device": "X-1",
    "identity": "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00" },
  { "manufacturer": "Northwind", "device": "DMM-6", "description": "Meter, bus 255",
    "identity": { "bus": 255, "device": 255, "function": 255, "attribute0": 255,
                  "attribute101": 0, "attribute102": 255, "idWords": [65535, 0, 65535, 1],
                  "idNumber": "0xffffffffffffffff" } } ] }
JSON

# A module after which every scan fails, with a failing request of either
# severity.
cat >"$work/failing.json" <<'JSON'
{ "modules": [
  { "manufacturer": "ACME", "device": "X-1",
    "identity": "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00" },
  { "manufacturer": "Northwind", "device": "DMM-6", "hardwareId": "QVSIM\\FAILING",
    "identity": "01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 14 15 16 17 18",
    "requests": { "0x226004": "fail:0xC0000185", "0x226008": "fail:0x80000005" } } ] }
JSON

# Names that Latin-1 cannot hold: two makers of CJK names with one device
# name, which stay two pairs; one mixing é with Ω; and names of 255 UTF-16
# units above U+00FF (surrogate pairs among them), which the library files
# as UTF-8 cut to 255 bytes at a character boundary.
cjk=$(printf '\xe4\xb8\xad%.0s' $(seq 246))
smiles=$(printf '\xf0\x9f\x98\x80%.0s' $(seq 126))
cat >"$work/names.json" <<JSON
{ "modules": [
  { "manufacturer": "Northwind$cjk", "device": "DMM$smiles", "description": "Caf\u00e9 \u03a9",
    "identity": "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00" },
  { "manufacturer": "\u6771\u4eac", "device": "X",
    "identity": "12 0e 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4d 3b 2a 01 00 00 00 00" },
  { "manufacturer": "\u5927\u962a", "device": "X",
    "identity": "12 0f 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4e 3b 2a 01 00 00 00 00" },
  { "manufacturer": "\u03a9mega \u00e9", "device": "\u0394-2",
    "identity": "12 10 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4f 3b 2a 01 00 00 00 00" } ] }
JSON

# What the DLL answers for every pair present (qvpxie learns the pairs
# from the modules, then asks the DLL), and for a pair named by hand.
# Each command's standard error follows its standard output: the two reach
# this script by separate ways and would mix in any order.
answers() {
    run "$qvpxie" --json list 2>"$work/answers.err"
    cat "$work/answers.err"
    run "$qvpxie" --json list Northwind DMM-6 2>"$work/answers.err"
    cat "$work/answers.err"
}

roundTrip() {
    local name=$1 file=$2
    setupRun install "$file" >"$work/install.log" 2>&1 || {
        fail "$name: install"
        cat "$work/install.log"
        return
    }
    answers >"$work/$name.original"
    run "$qvpxie" capture "$work/$name.1.json" >"$work/capture.log" 2>&1 || {
        fail "$name: capture"
        cat "$work/capture.log"
        return
    }
    setupRun install "$work/$name.1.json" >"$work/install.log" 2>&1 || {
        fail "$name: install the capture"
        cat "$work/install.log" "$work/$name.1.json"
        return
    }
    answers >"$work/$name.replay"
    run "$qvpxie" capture "$work/$name.2.json" >/dev/null 2>&1 || fail "$name: capture again"
    cmp -s "$work/$name.1.json" "$work/$name.2.json" || {
        fail "$name: the second capture differs"
        diff "$work/$name.1.json" "$work/$name.2.json" | head -20
    }
    cmp -s "$work/$name.original" "$work/$name.replay" || {
        fail "$name: the DLL answers the replay otherwise"
        diff "$work/$name.original" "$work/$name.replay" | head -20
    }
    echo "$name: $(grep -c '"identity"' "$work/$name.1.json") modules round trip"
}

roundTrip default "$here/../../simulator/chassis/default.json"
# The whole default chassis, as qvpxie list shows it with no pair.
heading="  #  descriptive name                       resource name               p0  p100  p101  p102"
run "$qvpxie" list >"$work/default.list" 2>"$work/default.err" || fail "default: list"
cat >"$work/default.expected" <<LIST
ACME / X-1: 3 modules
$heading
  1  1234 ab f00 ffff #12a3b4c              PXI0::18-13.2::INSTR         7    18     3    33
  2  1234 ab f00 ffff #12a3b4d              PXI0::18-14.0::INSTR         7    18     3    33
  3  1234 ab f00 ffff #12a3c10              PXI0::21-13.0::INSTR         7    21    14    33

ACME / SG-20: 1 module
$heading
  1  1234 2c 200 1 #7e0031                  PXI0::18-12.0::INSTR         7    18     5    34

Northwind / DMM-6: 2 modules
$heading
  1  4e57 6 100 3 #20240117                 PXI0::19-15.0::INSTR         2    19     7    16
  2  4e57 6 100 3 #20240342                 PXI0::19-13.0::INSTR         2    19     9    16

Northwind / SW-48: 1 module
$heading
  1  4e57 30 210 0 #1f0a                    PXI0::20-14.0::INSTR         2    20    12    48
LIST
cmp -s "$work/default.expected" "$work/default.list" || {
    fail "default: list shows another chassis"
    diff "$work/default.expected" "$work/default.list"
}
roundTrip limits "$work/limits.json"
roundTrip failing "$work/failing.json"
grep -qF '"requests": { "0x226004": "fail:0xC0000185", "0x226008": "fail:0x80000005" }' \
    "$work/failing.1.json" || fail "failing: the failing requests are not in the capture"
grep -qF '"status": -52003' "$work/failing.original" ||
    fail "failing: the DLL's scans did not fail"
roundTrip names "$work/names.json"
{ grep -qF "\"manufacturer\": \"Northwind$cjk\"" "$work/names.1.json" &&
    grep -qF "\"device\": \"DMM$smiles\"" "$work/names.1.json"; } ||
    fail "names: the capture does not keep every unit of the names"
# Every pair found, named as the drivers report them, each with its module.
found=$(head -n 1 "$work/names.replay" | jq -r '.pairs[] | "\(.manufacturer) / \(.device): \(.count)"')
expected=$(printf '%s\n' "Northwind$cjk / DMM$smiles: 1" $'\xe6\x9d\xb1\xe4\xba\xac / X: 1' \
    $'\xe5\xa4\xa7\xe9\x98\xaa / X: 1' $'\xce\xa9mega \xc3\xa9 / \xce\x94-2: 1')
[ "$found" = "$expected" ] || fail "names: the pairs are $found"
# A host passes the names as the library holds them, the long ones cut to
# 255 bytes (9 + 82 three-byte characters; 3 + 63 four-byte ones): qvpxie,
# given them in UTF-8, counts each pair's module.
longMfg="Northwind$(printf '\xe4\xb8\xad%.0s' $(seq 82))"
longDevice="DMM$(printf '\xf0\x9f\x98\x80%.0s' $(seq 63))"
for pair in "$longMfg|$longDevice" $'\xe6\x9d\xb1\xe4\xba\xac|X' $'\xce\xa9mega \xc3\xa9|\xce\x94-2'; do
    counted=$(run "$qvpxie" count "${pair%|*}" "${pair#*|}" 2>&1)
    [ "$counted" = 1 ] || fail "names: count ${pair%|*} / ${pair#*|} gives $counted"
done

# capture's exit codes: 1 when it leaves a module out (a request failing
# with an NTSTATUS Wine does not know gives error 317, which no NTSTATUS
# gives back), the file written with the others; 3 when the file cannot be
# written, and no file made.
cat >"$work/leftOut.json" <<'JSON'
{ "modules": [
  { "manufacturer": "ACME", "device": "X-1",
    "identity": "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00" },
  { "manufacturer": "ACME", "device": "X-1",
    "identity": "12 0e 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4d 3b 2a 01 00 00 00 00",
    "requests": { "0x226008": "fail:0xC0FF0001" } } ] }
JSON
failedBefore=$failed
if setupRun install "$work/leftOut.json" >"$work/install.log" 2>&1; then
    run "$qvpxie" capture "$work/leftOut.1.json" >"$work/capture.out" 2>"$work/capture.err"
    code=$?
    [ "$code" -eq 1 ] || fail "left out: capture exits with $code, not 1"
    grep -q "module 1 (.*) is left out: request 0x226008 failed with error 317" \
        "$work/capture.err" || fail "left out: capture does not say which module it left out"
    [ "$(grep -c '"identity"' "$work/leftOut.1.json" 2>/dev/null)" = 1 ] ||
        fail "left out: the capture does not hold the other module"
    run "$qvpxie" --json capture "$work/leftOut.2.json" >"$work/capture.out" 2>/dev/null
    code=$?
    { jq -e '.exitCode == 1 and .modules == 1 and (.unread | length) == 1' "$work/capture.out" \
        >/dev/null && [ "$code" -eq 1 ]; } || fail "left out: --json capture exits with $code:" \
        "$(cat "$work/capture.out")"
    run "$qvpxie" capture "$work/no such folder/c.json" >/dev/null 2>"$work/capture.err"
    code=$?
    [ "$code" -eq 3 ] || fail "unwritable: capture exits with $code, not 3"
    grep -q "cannot write" "$work/capture.err" || fail "unwritable: capture does not say why"
    [ ! -e "$work/no such folder" ] || fail "unwritable: capture made the folder"
    [ "$failed" -ne "$failedBefore" ] ||
        echo "capture: exit code 1 for a module left out, 3 for a file it cannot write"
else
    fail "left out: install"
    cat "$work/install.log"
fi

# watch: a module unplugged, then plugged back, while it scans.
identity() { echo "0$1 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 0$1 00 00 00 00 00 00 00"; }
cat >"$work/three.json" <<JSON
{ "modules": [
  { "manufacturer": "ACME", "device": "X-1", "identity": "$(identity 1)" },
  { "manufacturer": "ACME", "device": "X-1", "identity": "$(identity 2)" },
  { "manufacturer": "ACME", "device": "X-1", "identity": "$(identity 3)" } ] }
JSON
setupRun install "$work/three.json" >/dev/null 2>&1 || fail "watch: install"
run "$qvpxie" --json --interval 200 --for 15 watch ACME X-1 >"$work/watch.out" 2>"$work/watch.err" &
watcher=$!
# The first record is the starting state.
for _ in $(seq 100); do
    [ -s "$work/watch.out" ] && break
    sleep 0.2
done
setupRun unplug 1 >/dev/null 2>&1 || fail "watch: unplug"
sleep 1.5
setupRun plug 1 >/dev/null 2>&1 || fail "watch: plug"
wait "$watcher" || fail "watch: exit code $?"
# JSON Lines: the state with three modules, then one record per event. A
# scan that meets the module while it leaves may fail (the device is
# removed under it): such a record says so, the next scan that succeeds
# says the scan recovered, and the change is reported against the last
# scan that succeeded. A scan while a device leaves may also miss a module
# that stays (Wine's SetupAPI lists the class's devices while one's keys
# go), which the next scan finds again: each such change is an event too.
# So the records must replay: every event changes the modules the records
# before it left (a change reported twice would not), each scan's records
# end at its count, the unplugged module leaves and comes back, and all
# three are there at the end.
if python3 - "$work/watch.out" <<'PYTHON'; then
import json, sys
records = [json.loads(line) for line in open(sys.argv[1])]
state = records[0]
assert state["kind"] == "state" and state["count"] == 3 and state["status"] == 0, state
present = [module["name"] for module in state["modules"]]
changes = [r for r in records[1:] if r["kind"] in ("added", "removed")]
left = returned = False
for i, record in enumerate(changes):
    name = record["module"]["name"]
    if record["kind"] == "removed":
        assert name in present, ("removed twice", record)
        present.remove(name)
        left = left or name.endswith("#2")
    else:
        assert name not in present, ("added twice", record)
        present.append(name)
        returned = returned or (left and name.endswith("#2"))
    if i + 1 == len(changes) or changes[i + 1]["time"] != record["time"]:
        assert len(present) == record["count"], ("count", record)
assert left and returned and len(present) == 3, (left, returned, present)
assert all(r["time"].endswith("Z") for r in records)
PYTHON
    echo "watch: the state and $(grep -c '"added"\|"removed"' "$work/watch.out") changes that" \
        "replay, and $(grep -c '"scan failed"' "$work/watch.out") failed scans between"
else
    fail "watch: expected the state, then changes that replay to it, the unplugged module leaving and coming back"
    sed 's/^/  stdout: /' "$work/watch.out"
    sed 's/^/  stderr: /' "$work/watch.err"
fi

echo "$failed failed"
[ "$failed" -eq 0 ]
