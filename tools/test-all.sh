#!/usr/bin/env bash
# Every test: installs what is missing, then configures, builds and tests
# each preset (native, the two sanitizer builds, Windows x64 and x86 under
# Wine), then runs the static analysis. Exits non-zero if anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh || { echo "installing the tools failed"; exit 1; }

presets=(linux linux-asan linux-tsan win64 win32)
failed=()
for preset in "${presets[@]}"; do
    echo "=== $preset"
    if cmake --preset "$preset" >"build-$preset.log" 2>&1 &&
        cmake --build --preset "$preset" >>"build-$preset.log" 2>&1; then
        rm -f "build-$preset.log"
        ctest --preset "$preset" || failed+=("$preset")
    else
        tail -n 40 "build-$preset.log"
        failed+=("$preset (build)")
    fi
done

echo "=== static analysis"
tools/static-analysis.sh || failed+=("static analysis")

if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all presets passed: ${presets[*]}"
