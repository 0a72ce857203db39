#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every test: installs what is missing, checks the sources' format, then runs
# each preset's workflow (configure, build, test: native, the two sanitizer
# builds, Windows x64 and x86 under Wine), makes the release package from
# those builds and tests it unpacked, signed, and made again from two clean
# clones, then runs the static analysis, the fuzz targets briefly and the
# unit tests under Valgrind. Prints how long each step took; exits non-zero
# if anything fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

tools/install-deps.sh || { echo "installing the tools failed"; exit 1; }

presets=(linux linux-asan linux-tsan win64 win32)
failed=()
# step NAME COMMAND...: one step, timed; its name is noted if it fails.
step() {
    local name=$1 start=$SECONDS
    shift
    echo "=== $name"
    "$@" || failed+=("$name")
    echo "=== $name: $((SECONDS - start)) s"
}

# The package from the Windows builds just made.
package() {
    tools/package.sh --reuse &&
        tests/package/packageTest.sh "$(ls -t dist/qvdorvaxu-*-windows.zip | head -n 1)"
}

step format tools/check-format.sh
for preset in "${presets[@]}"; do
    step "$preset" cmake --workflow --preset "$preset"
    # win32 takes the x64 driver and installer that win64 built, instead of
    # building them again (QV_SIMULATOR64_DIR, CMakeLists.txt).
    if [ "$preset" = win64 ] && [[ " ${failed[*]} " != *" win64 "* ]]; then
        export QV_SIMULATOR64_DIR=$PWD/build/win64/bin
    fi
done
step package package
step "package.sh" tests/package/packageScriptTest.sh
step signing tests/package/signingTest.sh
step "reproducible package" tests/package/reproducibleTest.sh
step "static analysis" tools/static-analysis.sh
# The fuzz targets, a short run each, and the unit tests under memcheck.
step fuzz tools/fuzz.sh
step valgrind tools/valgrind.sh

if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all presets passed: ${presets[*]}"
