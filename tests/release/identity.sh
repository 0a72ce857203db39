# SPDX-License-Identifier: MIT
# Sourced by the tests of a build's identity. Defines:
#   expectedRevision SOURCE   the commit the build of SOURCE must name, as git
#                             sees it: 40 hex digits, "-dirty" after them when
#                             tracked files differ; without .git what the
#                             build found (include/qvSourceRevision.h of BUILD)
#   buildId OBJDUMP FILE      the GUID of FILE's CodeView record, as objdump
#                             -p prints it; empty when it has none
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
    "$1" -p "$2" | sed -n 's/^(format RSDS signature \([0-9a-f]*\) age .*/\1/p'
}
