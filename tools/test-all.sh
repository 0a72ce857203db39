#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every test: installs what is missing, checks the sources' format, then
# configures, builds and tests each preset (native, the two sanitizer builds,
# Windows x64 and x86 under Wine), makes the release package from those
# builds and tests it unpacked, then runs the static analysis, the fuzz targets
# briefly and the unit tests under Valgrind. Exits non-zero if anything fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

tools/install-deps.sh || { echo "installing the tools failed"; exit 1; }

presets=(linux linux-asan linux-tsan win64 win32)
failed=()
echo "=== format"
tools/check-format.sh || failed+=("format")
for preset in "${presets[@]}"; do
    echo "=== $preset"
    if tools/build-preset.sh "$preset"; then
        ctest --preset "$preset" || failed+=("$preset")
    else
        failed+=("$preset (build)")
    fi
done

# The package from the Windows builds just made.
echo "=== package"
if tools/package.sh --reuse; then
    tests/package/packageTest.sh "$(ls -t dist/qvdorvaxu-*-windows.zip | head -n 1)" ||
        failed+=("package test")
else
    failed+=("package")
fi

echo "=== static analysis"
tools/static-analysis.sh || failed+=("static analysis")

# The fuzz targets, a short run each, and the unit tests under memcheck.
echo "=== fuzz"
tools/fuzz.sh || failed+=("fuzz")
echo "=== valgrind"
tools/valgrind.sh || failed+=("valgrind")

if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all presets passed: ${presets[*]}"
