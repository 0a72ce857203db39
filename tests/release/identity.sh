# SPDX-License-Identifier: MIT
# Sourced by the tests of a build's identity. Defines:
#   expectedRevision SOURCE   the commit the build of SOURCE must name, as git
#                             sees it: 40 hex digits, "-dirty" after them when
#                             tracked files differ; without .git what the
#                             build found (include/qvSourceRevision.h of BUILD)
#   buildId FILE              the GUID and age of FILE's CodeView record, as
#                             objdump -p prints the GUID (the x64 one, which
#                             reads x86 files too) and the age after a
#                             space; empty when it has none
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
buildId() {
    x86_64-w64-mingw32-objdump -p "$1" |
        sed -n 's/^(format RSDS signature \([0-9a-f]*\) age \([0-9]*\).*/\1 \2/p'
}
pdbId() {
    llvm-pdbutil-16 dump --summary "$1" | awk '
        / GUID: / { gsub(/[{}-]/, "", $2); guid = tolower($2) }
        / Age: / { age = $2 }
        END { if (guid != "") print guid, age }'
}
