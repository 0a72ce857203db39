#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# qvpxie capture and watch against installed chassis. For each chassis
# file: install it, capture it, install the capture, capture again; the two
# captures are one text, and the DLL answers every pair (count, names and
# properties, as qvpxie --json list shows them) alike over the original and
# the replay. Then watch prints one line when a module is unplugged and one
# when it is plugged back.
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

# Names of 255 UTF-16 units above U+00FF (surrogate pairs among them); the
# library narrows them to their ASCII start, which the pairs are asked by.
cjk=$(printf '\xe4\xb8\xad%.0s' $(seq 246))
smiles=$(printf '\xf0\x9f\x98\x80%.0s' $(seq 126))
cat >"$work/names.json" <<JSON
{ "modules": [
  { "manufacturer": "Northwind$cjk", "device": "DMM$smiles", "description": "Caf\u00e9 \u03a9",
    "identity": "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00" } ] }
JSON

# What the DLL answers for every pair the library sees.
answers() {
    local pair
    for pair in "ACME X-1" "ACME SG-20" "Northwind DMM-6" "Northwind SW-48" "Northwind DMM"; do
        # shellcheck disable=SC2086
        run "$qvpxie" --json list $pair 2>&1
    done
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
roundTrip limits "$work/limits.json"
roundTrip failing "$work/failing.json"
grep -qF '"requests": { "0x226004": "fail:0xC0000185", "0x226008": "fail:0x80000005" }' \
    "$work/failing.1.json" || fail "failing: the failing requests are not in the capture"
grep -qF '"status": -52003' "$work/failing.original" ||
    fail "failing: the DLL's scans did not fail"
roundTrip names "$work/names.json"
grep -qF "\"manufacturer\": \"Northwind$cjk\"" "$work/names.1.json" &&
    grep -qF "\"device\": \"DMM$smiles\"" "$work/names.1.json" ||
    fail "names: the capture does not keep every unit of the names"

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
for _ in $(seq 100); do
    grep -q "watching" "$work/watch.err" && break
    sleep 0.2
done
setupRun unplug 1 >/dev/null 2>&1 || fail "watch: unplug"
sleep 1.5
setupRun plug 1 >/dev/null 2>&1 || fail "watch: plug"
wait "$watcher" || fail "watch: exit code $?"
# A scan that meets the module while it leaves may fail (the device is
# removed under it): such a line says so, and the next scan that succeeds
# reports the change against the last one that did.
removed='"count": 2, "added": [], "removed": [{"name": "1234 ab f00 ffff #2", "resourceName": "PXI0::2-13.2::INSTR"}]}'
added='"count": 3, "added": [{"name": "1234 ab f00 ffff #2", "resourceName": "PXI0::2-13.2::INSTR"}], "removed": []}'
grep -F '"status": 0,' "$work/watch.out" >"$work/watch.changes"
if [ "$(wc -l <"$work/watch.changes")" -ne 2 ] ||
    [ "$(sed -n 1p "$work/watch.changes" | grep -cF -- "$removed")" -ne 1 ] ||
    [ "$(sed -n 2p "$work/watch.changes" | grep -cF -- "$added")" -ne 1 ] ||
    grep -vF '"status": 0,' "$work/watch.out" | grep -qv '"status": -'; then
    fail "watch: expected a line for the unplugged module and one for its return"
    sed 's/^/  stdout: /' "$work/watch.out"
    sed 's/^/  stderr: /' "$work/watch.err"
else
    echo "watch: the two changes, and $(($(wc -l <"$work/watch.out") - 2)) failed scans between"
fi

echo "$failed failed"
[ "$failed" -eq 0 ]
