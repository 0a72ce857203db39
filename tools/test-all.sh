#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every test: installs what is missing, checks the sources' format, then runs
# each preset's workflow (configure, build, test: Windows x64 and x86 under
# Wine, native, the two sanitizer builds), makes the release package from
# those builds and tests it unpacked, signed, and against a clean build in a
# clone, then runs the static analysis, the fuzz targets briefly and the
# unit tests under Valgrind. The native builds are made beside the Windows
# steps, at the lowest processor priority. Prints how long each step took;
# exits non-zero if anything fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# Wine under a UTF-8 locale for every step, said once here.
# shellcheck source=tools/utf8-locale.sh
. tools/utf8-locale.sh
qvUtf8Locale test-all.sh

tools/install-deps.sh || { echo "installing the tools failed"; exit 1; }

windowsPresets=(win64 win32)
nativePresets=(linux linux-asan linux-tsan)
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
    # shellcheck disable=SC2012 # the zips' names are ours, without spaces
    tools/package.sh --reuse &&
        tests/package/packageTest.sh "$(ls -t dist/qvdorvaxu-*-windows.zip | head -n 1)"
}

step format tools/check-format.sh
step shellcheck tools/check-scripts.sh

# The native builds (and the fuzz targets') side by side with the Windows
# steps, at the lowest priority (SCHED_IDLE): they take only the processor
# time those leave idle, a quarter of two cores while Wine runs their tests,
# and the native steps then find them made. A build that fails here fails
# again in its step, which reports it; the output is in build/native-builds.log.
mkdir -p build
# A process group of their own (job control while they start), which the
# end of this script ends, also after an interrupt: no build of theirs is
# left running into the next run's.
set -m
(
    chrt --idle -p 0 "$BASHPID"
    start=$SECONDS
    for preset in "${nativePresets[@]}"; do
        tools/build-preset.sh "$preset"
    done
    tools/build-preset.sh linux-fuzz qvfuzzers
    echo "native builds made in $((SECONDS - start)) s"
) </dev/null >build/native-builds.log 2>&1 &
nativeBuilds=$!
set +m
trap 'kill -- -"$nativeBuilds" 2>/dev/null' EXIT
echo "=== native builds: beside the Windows steps (build/native-builds.log)"

for preset in "${windowsPresets[@]}"; do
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
waited=$SECONDS
wait "$nativeBuilds"
echo "=== native builds: $(tail -n 1 build/native-builds.log), waited for $((SECONDS - waited)) s"
for preset in "${nativePresets[@]}"; do
    step "$preset" cmake --workflow --preset "$preset"
done
step "static analysis" tools/static-analysis.sh
# The fuzz targets, a short run each, and the unit tests under memcheck.
step fuzz tools/fuzz.sh
step valgrind tools/valgrind.sh

if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "all presets passed: ${windowsPresets[*]} ${nativePresets[*]}"
