#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The same commit built twice, at two paths of different lengths in two
# build folders that share nothing, gives the same package: every file of
# the zip and the zip itself have the same SHA-256. One package comes from
# the presets' own builds (tools/package.sh --reuse: build/win64 and
# build/win32, brought up to date), the other from a clean build in a clone
# at a longer path (tools/package.sh, which builds only what ships). When
# the tree has changes that are not committed, the presets' builds hold
# them, so a second clone takes their place: the clones are of the commit.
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
# The time stamps are the commit's (package.sh), not the caller's; the clones
# build all they package (env -u QV_SIMULATOR64_DIR below).
unset SOURCE_DATE_EPOCH
commit=$(git rev-parse HEAD) || exit 1

# package DIR COMMAND...: COMMAND makes a package in DIR/dist; its zip is
# added to zips.
zips=()
package() {
    local folder=$1 start=$SECONDS
    shift
    "$@" >"$folder.log" 2>&1 || { echo "FAILED: packaging in $folder:"; tail -n 20 "$folder.log"; exit 1; }
    zips+=("$(ls "$folder"/dist/qvdorvaxu-*-windows.zip)")
    echo "packaged in $folder in $((SECONDS - start)) s"
}
# clone DIR: a clone of the commit at DIR.
clone() {
    { git clone --quiet --no-hardlinks "$source" "$1" && git -C "$1" checkout --quiet "$commit"; } ||
        { echo "FAILED: cloning $source"; exit 1; }
}

if [ -z "$(git status --porcelain --untracked-files=no)" ]; then
    package "$work/presets" tools/package.sh --reuse --output "$work/presets/dist"
else
    echo "note: the tree has changes that are not committed; two clones build $commit"
    clone "$work/a"
    package "$work/a" env -u QV_SIMULATOR64_DIR "$work/a/tools/package.sh"
fi
clone "$work/second/clone-at-a-longer-path"
package "$work/second/clone-at-a-longer-path" \
    env -u QV_SIMULATOR64_DIR "$work/second/clone-at-a-longer-path/tools/package.sh"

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
