#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets (preset linux-fuzz: clang, libFuzzer, ASan and
# UBSan) and runs each from its seed corpus in tests/fuzz/corpus/<target>/ for
# a bounded time, side by side, as many at a time as there are processors.
# Fails when a target crashes, leaks, hangs on an input or breaks one of its
# checks; the input that did it is kept in build/linux-fuzz/artifacts/.
#
#   tools/fuzz.sh                    each target 20 seconds, from the seeds only
#   tools/fuzz.sh --seconds N        each target N seconds
#   tools/fuzz.sh --long MINUTES     each target MINUTES minutes, growing the
#                                    corpus kept in build/linux-fuzz/corpus/
#   tools/fuzz.sh [...] TARGET...    only these targets
#
# Replay one input: build/linux-fuzz/bin/qv<target>fuzz FILE (target in
# lower case).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

targets=(hardwareId moduleRecord statusRecord trace refresh chassis)
seconds=20
long=false
jobs=$(nproc)
chosen=()
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --long) seconds=$(($2 * 60)); long=true; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h | --help) sed -n '2,16p' "$0"; exit 0 ;;
    *) chosen+=("$1"); shift ;;
    esac
done
[ ${#chosen[@]} -gt 0 ] && targets=("${chosen[@]}")

# The longest input each target is given.
declare -A maxLength=([hardwareId]=1024 [moduleRecord]=1100 [statusRecord]=4096 [trace]=4096
    [refresh]=6000 [chassis]=16384)
# Tokens that the hardware identifier parse looks for.
declare -A dictionary=([hardwareId]=tests/fuzz/hardwareId.dict [refresh]=tests/fuzz/hardwareId.dict
    [chassis]=tests/fuzz/chassis.dict)

# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools cmake ninja:ninja-build clang clang++:clang
build=build/linux-fuzz
if ! tools/build-preset.sh linux-fuzz qvfuzzers; then
    echo "FAILED: building the fuzz targets"
    exit 1
fi

symbolizer=$(command -v llvm-symbolizer || true)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0${symbolizer:+:external_symbolizer_path=$symbolizer}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Logs of short and long runs apart, so that one may run beside the other.
logs="$build/logs-short"
$long && logs="$build/logs-long"
mkdir -p "$build/artifacts" "$logs"

run() {
    local target=$1
    local program
    program="$build/bin/qv$(echo "$target" | tr '[:upper:]' '[:lower:]')fuzz"
    # The corpus the run grows: kept between long runs, made afresh otherwise
    # so that a short run depends on the committed seeds alone.
    local corpus="$build/corpus/$target"
    if ! $long; then
        corpus="$build/corpus-short/$target"
        rm -rf "$corpus"
    fi
    mkdir -p "$corpus"
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
        -max_len="${maxLength[$target]:-4096}" -print_final_stats=1
        -artifact_prefix="$build/artifacts/$target-")
    [ -n "${dictionary[$target]:-}" ] && options+=(-dict="${dictionary[$target]}")
    "$program" "${options[@]}" "$corpus" "tests/fuzz/corpus/$target" >"$logs/$target.log" 2>&1
    echo $? >"$logs/$target.status"
}

summary() {
    local target=$1 status=$2 log="$logs/$1.log"
    local last runs
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    if [ "$status" -eq 0 ]; then
        printf '%-13s ok      %s runs; %s\n' "$target" "${runs:-?}" \
            "$(echo "$last" | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+')"
    else
        printf '%-13s FAILED  (exit %s); the log ends:\n' "$target" "$status"
        tail -n 60 "$log"
    fi
}

echo "fuzzing ${targets[*]}: $seconds s each, $jobs at a time"
failed=()
started=()
running=0
for target in "${targets[@]}"; do
    if [ ! -d "tests/fuzz/corpus/$target" ]; then
        echo "no such target: $target"
        failed+=("$target")
        continue
    fi
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    rm -f "$logs/$target.status"
    run "$target" &
    started+=("$target")
    running=$((running + 1))
done
wait
for target in "${started[@]}"; do
    status=$(cat "$logs/$target.status" 2>/dev/null || echo "none")
    [ "$status" = none ] && status=255
    summary "$target" "$status"
    [ "$status" -eq 0 ] || failed+=("$target")
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: ${failed[*]} (inputs in $build/artifacts/)"
    exit 1
fi
echo "fuzzing passed: ${targets[*]}"
