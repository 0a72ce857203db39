#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# DLL planting, with decoys (DECOYS/NAME.dll) that write a marker beside them:
# NAME.loaded when they are loaded, NAME.called when one of their functions
# is called.
# - A qvdorvaxu.dll in the current directory and one in a folder on PATH:
#   qvpxie and listModules, which load the DLL from their own folder only,
#   take neither; moduleProperties, linked with the import library, takes
#   the one in the current directory, then the one on PATH, as the README
#   says; with the DLL beside them, each program takes that one.
# - System DLLs: every DLL the shipped binaries import is a KnownDLL, which
#   Windows takes from System32 whatever lies beside the program; the ones
#   they load at run time have decoys. Each decoy, put beside the programs under native-first load order
#   (WINEDLLOVERRIDES=NAME=n,b, the order in which Windows loads a DLL that
#   is not a KnownDLL), has none of its functions called, and the programs
#   work; a program that imports it (CONTROL) calls it. Wine 8.0 has no
#   KnownDLLs: a decoy setupapi.dll would be taken here, so none is tried,
#   and Wine's own setupapi.dll imports version.dll from the program's
#   folder, so that its decoy is loaded into every program that loads
#   SetupAPI (on Windows, SetupAPI and its imports come from System32).
set -uo pipefail
work=$1
objdump=$2
decoys=$3
dll=$4
qvpxie=$5
listModules=$6
moduleProperties=$7
control=$8
shift 8
shippedPrograms=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    shippedPrograms+=("$1")
    shift
done
shift
run=("$@")
# In KnownDLLs from Windows 7 to Windows 11.
knownDlls=" advapi32 gdi32 kernel32 msvcrt ntdll ole32 oleaut32 rpcrt4 sechost setupapi shell32 "
knownDlls+=" shlwapi user32 ws2_32 "
rm -rf "$work"
mkdir -p "$work/program" "$work/current" "$work/onpath" "$work/planted"
cp "$qvpxie" "$listModules" "$moduleProperties" "$work/program/"
export WINEPATH="Z:${work//\//\\}\\onpath"
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

# Runs PROGRAM (a path below WORK) from the current directory (WORK/current)
# and expects the exit code (or "any"), the text in its output (standard
# output and error) and the markers written: MARKERS is the list of their
# paths below WORK, separated by spaces, or "none". Markers named in
# tolerated are left out.
# usage: expect MARKERS CODE TEXT PROGRAM [ARGUMENT...]
tolerated=""
expect() {
    local expected=$1 code=$2 text=$3 output actual markers
    shift 3
    find "$work" \( -name '*.loaded' -o -name '*.called' \) -delete
    output=$(cd "$work/current" && "${run[@]}" "$work/$1" "${@:2}" 2>&1 </dev/null)
    actual=$?
    output=${output//$'\r'/}
    # Wine names a DLL found by a search as the importer spelled it.
    markers=$(cd "$work" && find . \( -name '*.loaded' -o -name '*.called' \) | sed 's|^\./||' |
        tr '[:upper:]' '[:lower:]' |
        while read -r marker; do
            [[ " $tolerated " == *" $marker "* ]] || echo "$marker"
        done | sort | paste -sd ' ')
    if [ "$code" != any ] && [ "$actual" -ne "$code" ] || [[ "$output" != *"$text"* ]]; then
        fail "$* (exit code $actual, expected $code and \"$text\"):"
        printf '%s\n' "$output"
    fi
    if [ "${markers:-none}" != "$expected" ]; then
        fail "$*: markers written: ${markers:-none}; expected: $expected"
    fi
}

cp "$decoys/qvdorvaxu.dll" "$work/current/"
cp "$decoys/qvdorvaxu.dll" "$work/onpath/"
expect none 3 "qvpxie: cannot load qvdorvaxu.dll: error 126" program/qvpxie.exe --version
expect none 3 "cannot load qvdorvaxu.dll: error 126" program/qvpxie.exe count ACME X-1
expect none 2 "no qvdorvaxu.dll" program/listModules.exe ACME X-1
# Linked with the import library, the loader's own search: the current
# directory, then PATH.
expect "current/qvdorvaxu.dll.called current/qvdorvaxu.dll.loaded" any "" \
    program/moduleProperties.exe ACME X-1
rm "$work/current/qvdorvaxu.dll"
expect "onpath/qvdorvaxu.dll.called onpath/qvdorvaxu.dll.loaded" any "" \
    program/moduleProperties.exe ACME X-1
# The same programs with the DLL beside them load that one.
cp "$decoys/qvdorvaxu.dll" "$work/current/"
cp "$dll" "$work/program/"
expect none 0 "\\program\\qvdorvaxu.dll)" program/qvpxie.exe --version
expect none 0 "ACME X-1: 0 modules" program/listModules.exe ACME X-1
expect none 0 ": kStatusSuccess" program/moduleProperties.exe ACME X-1

# The shipped binaries' imports: KnownDLLs only. Any other DLL is resolved
# from the program's folder first, before the program's code runs.
systemDecoys=()
for decoy in "$decoys"/*.dll; do
    [ "$(basename "$decoy")" = qvdorvaxu.dll ] || systemDecoys+=("$decoy")
done
for binary in "$dll" "$qvpxie" "${shippedPrograms[@]}"; do
    imports=$("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
    [ -n "$imports" ] || fail "$binary: no import table found"
    for name in $imports; do
        [[ "$knownDlls" == *" ${name%.dll} "* ]] && continue
        fail "$(basename "$binary") imports $name, which is no KnownDLL: a $name beside the" \
            "program would be loaded with it. Load it at run time from System32 (LoadLibraryExW" \
            "with its full path), and add a decoy of it (tests/release/CMakeLists.txt)"
        [[ "$name" == api-ms-win-* ]] && echo "  (an API set: Windows 10 and later resolve it" \
            "from their schema; Windows 7 and 8.1 load the copy found first)"
    done
done

# The system DLLs' decoys beside the programs, under native-first order.
overrides=()
for decoy in "${systemDecoys[@]}"; do
    overrides+=("$(basename "$decoy" .dll)=n,b")
    tolerated+=" planted/$(basename "$decoy").loaded"
done
export WINEDLLOVERRIDES
WINEDLLOVERRIDES=$(IFS=';' && echo "${overrides[*]}")
cp "$dll" "$qvpxie" "$listModules" "$control" "${shippedPrograms[@]}" "${systemDecoys[@]}" \
    "$work/planted/"
expect none 0 "\\planted\\qvdorvaxu.dll)" planted/qvpxie.exe --version
expect none 0 "ACME X-1: 0 modules" planted/listModules.exe ACME X-1
for program in "${shippedPrograms[@]}"; do
    expect none 0 "$(basename "$program" .exe)" "planted/$(basename "$program")" --version
done
# The control: a program that imports the decoys' DLLs and calls them.
called=$(for name in $("$objdump" -p "$control" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    tr '[:upper:]' '[:lower:]' | sort); do
    [ -e "$work/planted/$name" ] && echo "planted/$name.called"
done | paste -sd ' ')
[ -n "$called" ] || fail "$(basename "$control") imports none of the decoys"
expect "$called" any "" "planted/$(basename "$control")" 0.0.0 none qvpxie.exe

[ $failed -eq 0 ] &&
    echo "no decoy taken: qvdorvaxu.dll from beside the program, ${#systemDecoys[@]} system" \
        "DLLs from System32; moduleProperties took the current directory's and PATH's"
exit $failed
