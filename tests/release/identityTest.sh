#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Which build is this: every shipped file's version resource names the
# version and the commit (versionResourceCheck, as Windows tools read it);
# qvpxie --version names the version, the commit and the build id of itself
# and of the DLL it loads; the commit is the source tree's, the build ids
# are those of the files' CodeView records, and each file's .debug holds the
# same build id, so that a crash dump finds its debug information.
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
    ids[$file]=$(buildId "$path")
    [[ "${ids[$file]}" =~ ^[0-9a-f]{32}$ ]] || fail "$file has no CodeView record with a build id"
    [ "$(buildId "$path.debug")" = "${ids[$file]}" ] ||
        fail "$file.debug does not hold the build id ${ids[$file]} of $file"
done

"$@" "$build/bin/qvversionresourcecheck.exe" "$version" "$revision" "${windowsPaths[@]}" ||
    fail "the version resources"

windowsDll="Z:${build//\//\\}\\bin\\qvdorvaxu.dll"
"$(dirname "$0")/expectOutput.sh" \
    "qvpxie $version, commit $revision, build id ${ids[qvpxie.exe]}
qvdorvaxu.dll $version, commit $revision, build id ${ids[qvdorvaxu.dll]} ($windowsDll)" \
    "$@" "$build/bin/qvpxie.exe" --version || failed=1
[ $failed -eq 0 ] && echo "qvpxie --version, the build ids and the .debug files agree"
exit $failed
