#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Wine wrappers as a person runs them: names on the command line reach
# qvpxie and qvsim-setup intact whatever the locale (none set, one not
# installed, one not UTF-8), the locale taken instead is named once, and
# tools/qvpxie and tools/qvsim-setup run the built tools in a prefix, or
# say what is missing.
# usage: wineToolsTest.sh PREFIX BITS QVPXIE QVSIM_SETUP BUILD_DIR
set -uo pipefail
# shellcheck source=tests/endToEnd/chassisScript.sh
. "$(dirname "$0")/chassisScript.sh" "$@"
build=$5
tools=$(cd "$(dirname "$0")/../../tools" && pwd)

cat >"$work/名前.json" <<'JSON'
{ "modules": [
  { "manufacturer": "Ωmega", "device": "Δ-7",
    "identity": "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00" },
  { "manufacturer": "東京", "device": "東-1",
    "identity": "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4d 3b 2a 01 00 00 00 00" } ] }
JSON

# A UTF-8 locale that is not installed here.
missing=en_US.UTF-8
[ -z "$(LC_ALL=$missing locale charmap 2>&1 >/dev/null)" ] && missing=qv_QV.UTF-8
# withLocale SETTINGS COMMAND...: the command with no locale variable but
# those of SETTINGS (NAME=VALUE words, or "-" for none).
withLocale() {
    local settings=$1
    shift
    [ "$settings" = - ] && settings=
    # shellcheck disable=SC2086
    env -u LANG -u LC_ALL -u LC_CTYPE -u LANGUAGE $settings "$@"
}
unset="no locale is set (LC_ALL, LC_CTYPE and LANG are unset)"
taken="Wine runs under C.UTF-8, so that names reach the program intact"

# The chassis, installed from a file named in CJK with no locale set.
expectRun "install with no locale set" 0 "*" "wine-run.sh: $unset; $taken" -- \
    withLocale - "$tools/wine-run.sh" "$prefix" 64 "$setup" install "$work/名前.json"
check "installed" "installed 2 modules" "$(tail -n 1 "$work/out")"

while IFS='|' read -r label settings notice; do
    expectRun "$label: a Greek pair counted" 0 "1" "$notice" -- \
        withLocale "$settings" "$tools/wine-run.sh" "$prefix" "$bits" "$qvpxie" count Ωmega Δ-7
    expectRun "$label: a CJK pair in JSON" 0 \
        '{"manufacturer": "東京", "device": "東-1", "count": 1, "status": 0, "statusName": "kStatusSuccess"}' \
        "$notice" -- \
        withLocale "$settings" "$tools/wine-run.sh" "$prefix" "$bits" "$qvpxie" --json count 東京 東-1
    expectRun "$label: a file named in CJK" 0 $'Ωmega\tΔ-7\n東京\t東-1' "$notice" -- \
        withLocale "$settings" "$tools/wine-run.sh" "$prefix" 64 "$setup" pairs "$work/名前.json"
done <<CASES
C.UTF-8|LC_ALL=C.UTF-8|
LANG unset|-|wine-run.sh: $unset; $taken
a UTF-8 locale not installed|LANG=$missing|wine-run.sh: the locale $missing (LANG) is not installed (locale -a lists those that are); $taken
a locale not UTF-8|LC_ALL=C|wine-run.sh: the locale C (LC_ALL) is ANSI_X3.4-1968, not UTF-8; $taken
LC_CTYPE before LANG|LANG=C.UTF-8 LC_CTYPE=$missing|wine-run.sh: the locale $missing (LC_CTYPE) is not installed (locale -a lists those that are); $taken
CASES

# The short way: the built tools in a prefix, the locale named once.
wrapped() { withLocale - env QV_WINEPREFIX="$prefix" QV_BITS="$bits" QV_BUILD_DIR="$build" "$@"; }
expectRun "tools/qvpxie" 0 "1" "qvpxie: $unset; $taken" -- wrapped "$tools/qvpxie" count Ωmega Δ-7
expectRun "tools/qvsim-setup" 0 $'Ωmega\tΔ-7\n東京\t東-1' "qvsim-setup: $unset; $taken" -- \
    wrapped "$tools/qvsim-setup" pairs "$work/名前.json"
expectRun "tools/qvpxie passes the exit code" 2 "*" "*" -- wrapped "$tools/qvpxie" count Ωmega
expectRun "a prefix that is not there" 127 "" \
    "qvpxie: no Wine prefix in $work/none (QV_WINEPREFIX); make one with tools/wine-prefix.sh $work/none, then install a chassis in it with tools/qvsim-setup install FILE" -- \
    env QV_WINEPREFIX="$work/none" QV_BITS="$bits" QV_BUILD_DIR="$build" "$tools/qvpxie" pairs
expectRun "a build that is not there" 127 "" \
    "qvsim-setup: $work/simulator64/bin/qvsim-setup.exe is not built; build it with $([ "$bits" = 64 ] && echo 'tools/demo.sh, or ')tools/build-preset.sh win$bits qvsimulator" -- \
    env QV_WINEPREFIX="$prefix" QV_BITS="$bits" QV_BUILD_DIR="$work" "$tools/qvsim-setup" remove

# The system's texts keep no unexpanded insert: Windows' text for error 193
# is "%1 is not a valid Win32 application.", Wine's "Bad EXE format for %1.".
{ printf MZ; head -c 300 /dev/zero; } >"$work/broken.dll"
expectRun "a broken DLL" 3 "*" "*" -- run "$qvpxie" --dll "Z:$work/broken.dll" count A B
check "its error is 193 and shows no insert" "1 0" \
    "$(grep -c 'error 193 (' "$work/err") $(grep -c '%[0-9]' "$work/err")"

expectRun "remove" 0 "removed the simulated chassis" "" -- setupRun remove
finish
