#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The same commit built twice, in two clones at two paths of different
# lengths, one after the other, gives the same package: every file of the
# zip and the zip itself have the same SHA-256. Each clone makes its package
# from a clean build of its own (tools/package.sh, which builds only what
# ships); nothing is shared between the two but the machine's tools. The
# clones are of the source's commit: changes not committed are not built.
# usage: reproducibleTest.sh
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools git sha256sum:coreutils
source=$(pwd)
work=$source/build/reproducible
rm -rf "$work"
mkdir -p "$work"
unset SOURCE_DATE_EPOCH
commit=$(git rev-parse HEAD) || exit 1
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    echo "note: the tree has changes that are not committed; the clones build $commit"

zips=()
for clone in "$work/a" "$work/second/clone-at-a-longer-path"; do
    git clone --quiet --no-hardlinks "$source" "$clone" && git -C "$clone" checkout --quiet "$commit" ||
        { echo "FAILED: cloning $source"; exit 1; }
    start=$(date +%s)
    "$clone/tools/package.sh" >"$clone.log" 2>&1 ||
        { echo "FAILED: packaging in $clone:"; tail -n 20 "$clone.log"; exit 1; }
    zips+=("$(ls "$clone"/dist/qvdorvaxu-*-windows.zip)")
    echo "packaged in $clone in $(($(date +%s) - start)) s"
done

for i in 0 1; do
    mkdir -p "$work/unpacked$i"
    unzip -q "${zips[$i]}" -d "$work/unpacked$i"
    (cd "$work/unpacked$i" && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum) \
        >"$work/sums$i"
done
failed=0
if ! diff "$work/sums0" "$work/sums1"; then
    failed=1
    while read -r _ file; do
        echo "FAILED: $file differs in $(cmp -l "$work/unpacked0/$file" "$work/unpacked1/$file" |
            wc -l) bytes"
    done < <(diff "$work/sums0" "$work/sums1" | sed -n 's/^< //p')
fi
sums=$(sha256sum "${zips[@]}" | cut -d' ' -f1 | sort -u)
[ "$(wc -l <<<"$sums")" -eq 1 ] || { echo "FAILED: the zips differ"; failed=1; }
if [ $failed -eq 0 ]; then
    echo "reproducible: $(wc -l <"$work/sums0") files and the zip ($sums) the same in both builds"
    rm -rf "$work"
fi
exit $failed
