#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# qvpxie metrics against installed chassis, its output read by promtool as
# Prometheus reads it: the default chassis (and the README's sample of it),
# a chassis whose scan fails, names with quotes, backslashes, line feeds,
# Latin-1 and CJK; --out and --every while a reader reads the file in a loop
# and never finds it partial, until Ctrl-C (SIGINT, which Wine hands the
# program as a console interrupt) ends it with exit code 0.
# usage: metricsTest.sh PREFIX BITS QVPXIE QVSIM_SETUP PROMTOOL README
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/endToEnd/chassisScript.sh
. "$here/chassisScript.sh"
promtool=$5
readme=$6
set -uo pipefail

# expectExit NAME CODE: the last command's exit code, kept in status.
expectExit() { check "$1: exit code" "$2" "$status"; }
# checkMetrics NAME FILE: promtool takes the file whole, lint included.
checkMetrics() {
    local output
    output=$("$promtool" check metrics <"$2" 2>&1)
    check "$1: promtool check metrics" "0 ''" "$? '$output'"
}
# hasLine NAME FILE LINE: the file holds the line.
hasLine() {
    if grep -qxF -- "$3" "$2"; then
        check "$1" "" ""
    else
        check "$1" "a line '$3'" "$(cat "$2")"
    fi
}
# A Windows path of a file in the work folder.
windowsPath() { echo "Z:${1//\//\\}"; }

identity="12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00"
cat >"$work/failing.json" <<JSON
{ "modules": [
  { "manufacturer": "ACME", "device": "X-1", "identity": "$identity" },
  { "manufacturer": "ACME", "device": "X-1", "requests": { "0x226000": "fail:0xC0000185" },
    "identity": "12 0e 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4d 3b 2a 01 00 00 00 00" },
  { "manufacturer": "Northwind", "device": "DMM-6",
    "identity": "13 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4e 3b 2a 01 00 00 00 00" } ] }
JSON
cat >"$work/names.json" <<JSON
{ "modules": [
  { "manufacturer": "Say \"hi\"", "device": "C:\\\\dev\\\\x", "identity": "$identity" },
  { "manufacturer": "two\nlines", "device": "M\u00fcller",
    "identity": "13 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4e 3b 2a 01 00 00 00 00" },
  { "manufacturer": "\u6771\u4eac", "device": "\u5927\u962a \"\\\\\n",
    "identity": "12 0e 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4d 3b 2a 01 00 00 00 00" } ] }
JSON

# The default chassis, on standard output.
setupRun install "$here/../../simulator/chassis/default.json" >/dev/null 2>&1 ||
    check "install the default chassis" 0 1
timed "metrics, default chassis" run "$qvpxie" metrics
expectExit "default chassis" 0
cp "$work/out" "$work/default.prom"
checkMetrics "default chassis" "$work/default.prom"
hasLine "default chassis: the scan succeeded" "$work/default.prom" "qvdorvaxu_scan_success 1"
hasLine "default chassis: its 7 modules" "$work/default.prom" "qvdorvaxu_scan_modules 7"
hasLine "default chassis: a pair's count" "$work/default.prom" \
    'qvdorvaxu_pair_modules{manufacturer="Northwind",device="DMM-6"} 2'
hasLine "default chassis: a module" "$work/default.prom" \
    'qvdorvaxu_module_info{manufacturer="ACME",device="SG-20",index="1",descriptive_name="1234 2c 200 1 #7e0031",resource_name="PXI0::18-12.0::INSTR"} 1'
hasLine "default chassis: a property" "$work/default.prom" \
    'qvdorvaxu_module_property{manufacturer="ACME",device="X-1",index="3",property="101"} 14'
# The scan ended between the start of qvpxie and its end.
ended=$(sed -n 's/^qvdorvaxu_scan_timestamp_seconds \([0-9]*\)\.[0-9]\{3\}$/\1/p' "$work/default.prom")
now=$(date +%s)
check "default chassis: the scan's end is now" 1 \
    "$([ -n "$ended" ] && [ "$ended" -le "$now" ] && [ "$ended" -ge $((now - 60)) ] && echo 1)"

# The README's sample is this output, but for the commit, the duration and
# the time; "..." there stands for one or more lines left out.
python3 - "$readme" "$work/default.prom" <<'PYTHON' >"$work/sample.out" 2>&1 ||
import re, sys
readme, output = open(sys.argv[1], encoding="utf-8").read(), open(sys.argv[2], encoding="utf-8").read()
marker = readme.find("<!-- The test command compares this sample with qvpxie metrics")
block = re.compile(r"^```\n(.*?)^```$", re.S | re.M).search(readme, marker) if marker >= 0 else None
if block is None:
    sys.exit("README.md: no sample of qvpxie metrics announced for the test command")
def normal(text):
    text = re.sub(r'commit="[^"]*"', 'commit="COMMIT"', text)
    return re.sub(r"^(qvdorvaxu_scan_(duration|timestamp)_seconds) [0-9.]+$", r"\1 N", text, flags=re.M)
sample, real = normal(block.group(1)).splitlines(), normal(output).splitlines()
pattern = "".join(r"(?:[^\n]*\n)+" if line == "..." else re.escape(line) + r"\n" for line in sample)
if not sample or not re.fullmatch(pattern, "\n".join(real) + "\n"):
    print("README.md's sample of qvpxie metrics is not the default chassis' output:")
    print("\n".join(real))
    sys.exit(1)
PYTHON
    echo "exit code $?" >>"$work/sample.out"
check "the README's sample is the default chassis' output" "" "$(cat "$work/sample.out")"

# With --json, the same text (but for the times) in one object.
run "$qvpxie" --json metrics >"$work/json" 2>"$work/err"
check "default chassis --json: the status" "0 0 kStatusSuccess 7 null" \
    "$? $(jq -r '"\(.status) \(.statusName) \(.modules) \(.file)"' "$work/json" 2>&1)"
untimed() { grep -v '^qvdorvaxu_scan_\(duration\|timestamp\)_seconds '; }
check "default chassis --json: the text" "$(untimed <"$work/default.prom")" \
    "$(jq -j .metrics "$work/json" | untimed)"

# A chassis whose scan fails at its second module: the file is still
# written, says so, and holds what the library filed before the failure.
setupRun install "$work/failing.json" >/dev/null 2>&1 || check "install the failing chassis" 0 1
rm -f "$work/failing.prom"
timed "metrics --out, failing chassis" run "$qvpxie" metrics --out "$(windowsPath "$work/failing.prom")"
expectExit "failing chassis" 1
check "failing chassis: nothing on standard output" "" "$(cat "$work/out")"
check "failing chassis: the reason, pointing to doctor" \
    "qvpxie: qvPeripheralModule_UpdateCache returned -52003 (kStatusHardwareFault), recorded at" \
    "$(sed 's/ protons.*//' "$work/err")"
checkMetrics "failing chassis" "$work/failing.prom"
hasLine "failing chassis: the status says it failed" "$work/failing.prom" \
    'qvdorvaxu_scan_status_code{status_name="kStatusHardwareFault"} -52003'
hasLine "failing chassis: and the success gauge" "$work/failing.prom" "qvdorvaxu_scan_success 0"
hasLine "failing chassis: the module filed before the failure" "$work/failing.prom" \
    'qvdorvaxu_module_info{manufacturer="ACME",device="X-1",index="1",descriptive_name="1234 ab f00 ffff #12a3b4c",resource_name="PXI0::18-13.2::INSTR"} 1'
hasLine "failing chassis: one module of its pair" "$work/failing.prom" \
    'qvdorvaxu_pair_modules{manufacturer="ACME",device="X-1"} 1'
hasLine "failing chassis: none of the pair after it" "$work/failing.prom" \
    'qvdorvaxu_pair_modules{manufacturer="Northwind",device="DMM-6"} 0'
hasLine "failing chassis: one module in all" "$work/failing.prom" "qvdorvaxu_scan_modules 1"
run "$qvpxie" --json metrics >"$work/json" 2>/dev/null
check "failing chassis --json: one object with the exit code" "1 -52003 1 qvPeripheralModule_UpdateCache" \
    "$? $(jq -r '"\(.status) \(.exitCode) \(.call)"' "$work/json" 2>&1)"

# Names as drivers may report them, as label values: escaped, in UTF-8.
setupRun install "$work/names.json" >/dev/null 2>&1 || check "install the names chassis" 0 1
timed "metrics, names chassis" run "$qvpxie" metrics
expectExit "names chassis" 0
cp "$work/out" "$work/names.prom"
checkMetrics "names chassis" "$work/names.prom"
hasLine "names: quotes and backslashes" "$work/names.prom" \
    'qvdorvaxu_pair_modules{manufacturer="Say \"hi\"",device="C:\\dev\\x"} 1'
hasLine "names: a line feed, and Latin-1 as UTF-8" "$work/names.prom" \
    "qvdorvaxu_pair_modules{manufacturer=\"two\\nlines\",device=\"M"$'\xc3\xbc'"ller\"} 1"
hasLine "names: CJK with all three" "$work/names.prom" \
    "qvdorvaxu_pair_modules{manufacturer=\""$'\xe6\x9d\xb1\xe4\xba\xac'"\",device=\""$'\xe5\xa4\xa7\xe9\x98\xaa'" \\\"\\\\\\n\"} 1"
check "names: every module's series in the same terms" 3 \
    "$(grep -c '^qvdorvaxu_module_info{manufacturer="\(Say \\"hi\\"\|two\\nlines\|'$'\xe6\x9d\xb1\xe4\xba\xac''\)",' "$work/names.prom")"

# --every with a reader: the default chassis rewritten every second while
# the file is read in a loop; every read is a whole file.
setupRun install "$here/../../simulator/chassis/default.json" >/dev/null 2>&1 ||
    check "install the default chassis again" 0 1
mkdir -p "$work/textfile"
prom=$work/textfile/qvdorvaxu.prom
lines=$(wc -l <"$work/default.prom")
# Started as itself, not in a subshell, so that SIGINT reaches it.
"$here/../../tools/wine-run.sh" "$prefix" "$bits" "$qvpxie" metrics --every 1 \
    --out "$(windowsPath "$prom")" </dev/null >"$work/every.out" 2>"$work/every.err" &
writer=$!
# The reader: reads the file over and over, as fast as it can, until it has
# seen six rewrites; each read must be a whole file: as many lines as one,
# ended by a line feed, the last the last property's sample. Each whole
# text it read goes through promtool too.
python3 - "$prom" "$lines" "$work/reads" <<'PYTHON' >"$work/reader.out"
import os, re, sys, time
path, lines, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]
os.makedirs(folder, exist_ok=True)
last = re.compile(rb'qvdorvaxu_module_property\{[^\n]*property="102"\} [0-9]+\n\Z')
texts, reads, partial, deadline = set(), 0, 0, time.monotonic() + 60
while len(texts) < 6 and time.monotonic() < deadline:
    try:
        with open(path, "rb") as file:
            text = file.read()
    except FileNotFoundError:
        continue
    reads += 1
    if text.count(b"\n") != lines or not last.search(text):
        partial += 1
        with open(os.path.join(folder, "partial"), "wb") as file:
            file.write(text)
    elif text not in texts:
        texts.add(text)
        with open(os.path.join(folder, "%d.prom" % len(texts)), "wb") as file:
            file.write(text)
print(reads, len(texts), partial)
PYTHON
read -r reads rewrites partial <"$work/reader.out"
kill -INT "$writer"
wait "$writer"
status=$?
echo "--every: $reads reads of $rewrites texts"
check "--every: rewrites seen by the reader (at least 6)" 1 "$([ "$rewrites" -ge 6 ] && echo 1)"
check "--every: reads that found a partial file" "0" "$partial"
[ "$partial" -eq 0 ] || tail -n 3 "$work/reads/partial" | sed 's/^/  partial: /'
for text in "$work"/reads/*.prom; do
    checkMetrics "--every: a text the reader read" "$text"
done
expectExit "--every, interrupted" 0
# Ended by its own handler, after its last rewrite (Wine's own handler
# would end it with exit code 0 too, at once, without a word).
check "--every: stopped by Ctrl-C, on standard error alone" \
    "qvpxie: interrupted; $(windowsPath "$prom") holds the last scan" \
    "$(cat "$work/every.out" "$work/every.err")"
checkMetrics "--every: the last file" "$prom"
check "--every: no temporary file left" "qvdorvaxu.prom" "$(ls "$work/textfile")"

# A file that cannot be written: exit code 3 and the reason (the usage
# errors are hostToolTest.sh's).
run "$qvpxie" metrics --out 'C:\no-such-folder\qvdorvaxu.prom' >"$work/out" 2>"$work/err"
status=$?
expectExit "a folder that is not there" 3
check "a folder that is not there: the reason" \
    "qvpxie: cannot create C:\\no-such-folder\\qvdorvaxu.prom." \
    "$(sed 's/[0-9]*\.tmp: error 3 (.*)$//' "$work/err")"

setupRun remove >/dev/null 2>&1
finish
