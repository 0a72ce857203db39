#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# THIRD-PARTY-NOTICES.txt names every component linked into the shipped
# files of a build, as the module lists of their PDBs name them
# (linkedComponents.py); and the check fails, naming the component, for a
# copy of the notices that lacks any one of them.
# usage: noticesTest.sh SOURCE BIN_DIR...
set -uo pipefail
source=$1
shift
maps=()
for folder in "$@"; do
    maps+=("$folder"/*.pdb)
done
notices=$source/THIRD-PARTY-NOTICES.txt
check=("$source/tools/release/linkedComponents.py" --source "$source")
listed=$("${check[@]}" --notices "$notices" "${maps[@]}") || { echo "FAILED: the notices"; exit 1; }
printf '%s\n' "$listed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
mapfile -t linked < <(printf '%s\n' "$listed" | cut -d: -f2 | sed 's/^ //' | sort -u)
[ ${#linked[@]} -gt 0 ] || { echo "FAILED: no third-party component found linked"; exit 1; }
for component in "${linked[@]}"; do
    grep -vxF "Component: $component" "$notices" >"$work/notices.txt"
    if "${check[@]}" --notices "$work/notices.txt" "${maps[@]}" >/dev/null 2>"$work/errors"; then
        echo "FAILED: notices without $component pass"
        failed=1
    elif ! grep -qF "links $component, which" "$work/errors"; then
        echo "FAILED: notices without $component fail for another reason:"
        cat "$work/errors"
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "named: ${linked[*]}; each one's absence is found"
exit $failed
