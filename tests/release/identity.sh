# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the tests of a build's identity. Defines:
#   expectedRevision SOURCE   the commit the build of SOURCE must name, as git
#                             sees it: 40 hex digits, "-dirty" after them when
#                             tracked files differ; without .git what the
#                             build found (include/qvSourceRevision.h of BUILD)
#   buildId FILE              the GUID of FILE's CodeView record, as objdump
#                             -p prints it (the x64 one, which reads x86
#                             files too); empty when it has none
#   recordId FILE             the record's GUID and age, a space between
#   pdbId PDB                 the GUID and age of a PDB (llvm-pdbutil), in
#                             the same form
expectedRevision() {
    local source=$1 build=${2:-}
    if [ -e "$source/.git" ]; then
        local commit
        commit=$(git -C "$source" rev-parse HEAD) || return 1
        [ -z "$(git -C "$source" status --porcelain --untracked-files=no)" ] || commit+=-dirty
        printf '%s\n' "$commit"
    else
        sed -n 's/^#define QV_SOURCE_REVISION "\(.*\)"$/\1/p' "$build/include/qvSourceRevision.h"
    fi
}
recordId() {
    x86_64-w64-mingw32-objdump -p "$1" |
        sed -n 's/^(format RSDS signature \([0-9a-f]*\) age \([0-9]*\).*/\1 \2/p'
}
buildId() {
    local record
    record=$(recordId "$1")
    printf '%s\n' "${record% *}"
}
pdbId() {
    llvm-pdbutil-16 dump --summary "$1" | awk '
        / GUID: / { gsub(/[{}-]/, "", $2); guid = tolower($2) }
        / Age: / { age = $2 }
        END { if (guid != "") print guid, age }'
}
