#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# qvsim-setup as a person uses it: file names outside any code page, names
# with control characters, Windows device names, wrong usage, other
# encodings, plurals and its version.
# usage: installerTest.sh PREFIX BITS QVPXIE QVSIM_SETUP REVISION_HEADER
set -uo pipefail
# shellcheck source=tests/endToEnd/chassisScript.sh
. "$(dirname "$0")/chassisScript.sh" "$@"
revisionHeader=$5
tools=$(cd "$(dirname "$0")/../../tools" && pwd)

id() { printf '12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff %02x 3b 2a 01 00 00 00 00' "$1"; }
module() { printf '{"manufacturer": "%s", "device": "%s", "identity": "%s"}' "$1" "$2" "$(id "$3")"; }
onlyX1=$(module ACME X-1 1)

# File names no ANSI code page holds, and one that Latin-1 holds: the
# installer opens them by their UTF-16 names and prints them in UTF-8.
echo "{\"modules\": [$onlyX1, $(module Northwind DMM-6 2)]}" >"$work/東.json"
expectRun "a file named in CJK installs" 0 "module 0: ROOT\\QVSIM\\0000  ACME / X-1  (Simulated PXI Express module, QVSIM\\MODULE)
module 1: ROOT\\QVSIM\\0001  Northwind / DMM-6  (Simulated PXI Express module, QVSIM\\MODULE)
installed 2 modules" "" -- setupRun install "$work/東.json"
expectRun "and its pairs are read" 0 $'ACME\tX-1\nNorthwind\tDMM-6' "" -- setupRun pairs "$work/東.json"
expectRun "the DLL sees it installed" 0 "1" "" -- run "$qvpxie" count Northwind DMM-6
printf '{"modules": [%s, {"manufactuer": 1}]}' "$onlyX1" >"$work/tÿpo.json"
expectRun "a fault names the Latin-1 file in UTF-8" 1 "" \
    "qvsim-setup: $work/tÿpo.json: line 1, column 145: module 1, field \"manufactuer\": unknown field; the fields here are description, device, hardwareId, identity, manufacturer and requests; did you mean \"manufacturer\"?" -- \
    setupRun install "$work/tÿpo.json"
expectRun "a missing file named in CJK" 2 "" \
    "qvsim-setup: $work/東京.json: cannot be read: error 2 (File not found.)" -- \
    setupRun pairs "$work/東京.json"

# Windows device names, in any folder, case and extension, are no files
# (a real file of the name does not change that), and neither is a folder.
cp "$work/東.json" "$work/nul.json"
while IFS='|' read -r file device; do
    expectRun "the device $file" 2 "" \
        "qvsim-setup: $file: not a file: $device is a device of Windows, in any folder and with any extension (it reads as nothing); give the chassis file another name" -- \
        setupRun install "$file"
done <<CASES
$work/nul.json|NUL
nul.json|NUL
NUL|NUL
./Aux.Txt|AUX
con|CON
C:\\data\\prn.json|PRN
com1.json|COM1
LPT9|LPT9
CONOUT\$|CONOUT\$
CASES
expectRun "a folder" 2 "" \
    "qvsim-setup: $work: cannot be read: it is a folder; give the chassis file in it" -- \
    setupRun install "$work"
expectRun "and nothing of those was installed" 0 "1" "" -- run "$qvpxie" count Northwind DMM-6

# Names with control characters: one pair a line, every control escaped.
printf '{"modules": [%s, %s, %s]}' "$(module 'AC\nME' 'X\t1' 1)" \
    "$(module 'Red\u001b[31mAlert' '\u009b2J' 2)" "$(module 'Caf\u00e9' 'DEL\u007f' 3)" \
    >"$work/controls.json"
pairsShown=$'AC\\nME\tX\\t1\nRed\\x1b[31mAlert\t\\u009b2J\nCaf\xc3\xa9\tDEL\\x7f'
expectRun "pairs escapes the controls" 0 "$pairsShown" "" -- setupRun pairs "$work/controls.json"
expectRun "so does install" 0 "module 0: ROOT\\QVSIM\\0000  AC\\nME / X\\t1  (Simulated PXI Express module, QVSIM\\MODULE)
module 1: ROOT\\QVSIM\\0001  Red\\x1b[31mAlert / \\u009b2J  (Simulated PXI Express module, QVSIM\\MODULE)
module 2: ROOT\\QVSIM\\0002  Café / DEL\\x7f  (Simulated PXI Express module, QVSIM\\MODULE)
installed 3 modules" "" -- setupRun install "$work/controls.json"
# A field name and a file name with controls, in messages (Windows takes no
# control characters in a file name).
printf '{"modules": [{"x\\u001by\\u009bz": 1}]}' >"$work/field.json"
expectRun "a field name in a message" 1 "" \
    "qvsim-setup: $work/field.json: line 1, column 15: module 0, field \"x\\u001by\\u009bz\": unknown field; the fields here are description, device, hardwareId, identity, manufacturer and requests" -- \
    setupRun pairs "$work/field.json"
expectRun "a file name from the command line" 2 "" \
    "qvsim-setup: $work/a\\x1b[2Jb\\nc.json: cannot be read: error 123 (Invalid name.)" -- \
    setupRun pairs "$work/a"$'\x1b[2Jb\nc.json'

# Other encodings are named.
printf '\xff\xfe{\0"\0m\0o\0d\0u\0l\0e\0s\0"\0:\0 \0[\0]\0}\0' >"$work/utf16.json"
expectRun "a UTF-16 file" 1 "" \
    "qvsim-setup: $work/utf16.json: line 1, column 1: expected UTF-8, found UTF-16 LE (the byte order mark FF FE); save the file as UTF-8" -- \
    setupRun install "$work/utf16.json"

# Plurals, and the numbers a chassis has.
echo "{\"modules\": [$onlyX1]}" >"$work/one.json"
expectRun "one module" 0 "module 0: ROOT\\QVSIM\\0000  ACME / X-1  (Simulated PXI Express module, QVSIM\\MODULE)
installed 1 module" "" -- setupRun install "$work/one.json"
expectRun "a chassis of one module" 1 "" "qvsim-setup: no module 1: the chassis has only module 0" -- \
    setupRun unplug 1
echo '{"modules": []}' >"$work/none.json"
expectRun "no module" 0 "installed 0 modules" "" -- setupRun install "$work/none.json"
expectRun "a chassis of none" 1 "" "qvsim-setup: no module 0: the chassis has none" -- \
    setupRun plug 0

# Every usage error exits 2 and names what is wrong; -- ends the options.
usage="usage: qvsim-setup install FILE | remove | unplug N | plug N | pairs FILE
qvsim-setup --help shows the commands"
while IFS='|' read -r reason arguments; do
    # shellcheck disable=SC2086
    expectRun "usage: $arguments" 2 "" "qvsim-setup: $reason
$usage" -- setupRun $arguments
done <<'CASES'
no command (install, remove, unplug, plug or pairs)|
unknown command "frob"|frob
install needs FILE|install
unexpected argument "b.json" after install|install a.json b.json
unexpected argument "x" after remove|remove x
unplug needs N|unplug
plug needs N|plug
unknown option -5; an argument that starts with - goes after -- (qvsim-setup pairs -- -5.json)|unplug -5
unknown option --frob; an argument that starts with - goes after -- (qvsim-setup pairs -- --frob.json)|--frob pairs a.json
--version takes no command, found "remove"|--version remove
CASES
for n in x -1 1.5 4294967296 ""; do
    expectRun "N is a number: '$n'" 2 "" \
        "qvsim-setup: unplug needs N, a module's number from 0 in file order; found \"$n\"" -- \
        setupRun unplug -- "$n"
done
cp "$work/one.json" "$work/-dash.json"
expectRun "-- ends the options" 0 $'ACME\tX-1' "" -- \
    bash -c "cd '$work' && '$tools/wine-run.sh' '$prefix' 64 '$setup' pairs -- -dash.json </dev/null"
expectRun "--help, whatever else is given" 0 "*" "" -- setupRun frob --help -x
check "--help names the exit codes" 1 "$(grep -c '^Exit codes: 0 success; 1 FILE has a fault' "$work/out")"
revision=$(sed -n 's/^#define QV_SOURCE_REVISION "\(.*\)"$/\1/p' "$revisionHeader")
expectRun "--version names the commit" 0 \
    "qvsim-setup $(sed -n 's/^project(qvdorvaxu VERSION \([0-9.]*\).*/\1/p' \
        "$(dirname "$0")/../../CMakeLists.txt"), commit $revision" "" -- setupRun --version
check "the commit is one" 1 "$(grep -cE ', commit [0-9a-f]{40}(-dirty)?$' "$work/out")"

# No message of the installer ever shows an insert unexpanded.
expectRun "remove" 0 "removed the simulated chassis" "" -- setupRun remove
finish
