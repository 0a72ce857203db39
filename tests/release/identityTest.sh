#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Which build is this: every shipped file's version resource names the
# version and the commit (versionResourceCheck, as Windows tools read it);
# qvpxie --version names the version, the commit and the build id of itself
# and of the DLL it loads; the commit is the source tree's, the build ids
# are those of the files' CodeView records, and each file's PDB (NAME.pdb
# beside it, the name the record gives) has the same GUID and age, so that
# a crash dump finds its symbols.
# usage: identityTest.sh SOURCE BUILD VERSION WINE_RUN...
set -uo pipefail
source=$1
build=$2
version=$3
shift 3
# shellcheck source=tests/release/identity.sh
. "$(dirname "$0")/identity.sh"
failed=0
fail() {
    echo "FAILED: $1"
    failed=1
}

revision=$(expectedRevision "$source" "$build")
[[ "$revision" =~ ^([0-9a-f]{40}(-dirty)?|unknown)$ ]] || fail "no commit for $source: '$revision'"
declare -A ids
windowsPaths=()
for file in qvdorvaxu.dll qvpxie.exe qvsim-setup.exe qvsim.sys; do
    path=$build/bin/$file
    [ -e "$path" ] || path=$build/simulator64/bin/$file
    windowsPaths+=("Z:$path")
    record=$(recordId "$path")
    ids[$file]=${record% *}
    [[ "$record" =~ ^[0-9a-f]{32}\ [0-9]+$ ]] || fail "$file has no CodeView record with a build id"
    pdb=${path%.*}.pdb
    # The headers read whole first: grep -q would end objdump early.
    headers=$(x86_64-w64-mingw32-objdump -p "$path")
    grep -q "pdb $(basename "$pdb"))$" <<<"$headers" ||
        fail "the CodeView record of $file does not name $(basename "$pdb") alone"
    [ "$(pdbId "$pdb")" = "$record" ] ||
        fail "$(basename "$pdb") has GUID and age '$(pdbId "$pdb")', $file names '$record'"
done

"$@" "$build/bin/qvversionresourcecheck.exe" "$version" "$revision" "${windowsPaths[@]}" ||
    fail "the version resources"

windowsDll="Z:${build//\//\\}\\bin\\qvdorvaxu.dll"
"$(dirname "$0")/expectOutput.sh" \
    "qvpxie $version, commit $revision, build id ${ids[qvpxie.exe]}
qvdorvaxu.dll $version, commit $revision, build id ${ids[qvdorvaxu.dll]} ($windowsDll)" \
    "$@" "$build/bin/qvpxie.exe" --version || failed=1
[ $failed -eq 0 ] && echo "qvpxie --version, the build ids and the PDBs agree"
exit $failed
