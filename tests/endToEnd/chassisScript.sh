# Shared by the chassis scripts of tests/endToEnd (sourced): running the
# host tool and the installer in the test prefix, writing chassis files of
# many modules, and checking steps. Expects prefix, bits, qvpxie, setup and
# work to be set.
passed=0
failed=0

run() { "$(dirname "$0")/../../tools/wine-run.sh" "$prefix" "$bits" "$@" </dev/null; }
setupRun() { "$(dirname "$0")/../../tools/wine-run.sh" "$prefix" 64 "$setup" "$@" </dev/null; }

# writeChassis FILE COUNT: COUNT modules of the pair (ACME, X-1), each with
# a bus location and an ID number of its own (module i: bus 1 + i / 32,
# device i % 32, ID number i).
writeChassis() {
    local file=$1 count=$2 i
    {
        echo '{ "modules": ['
        for ((i = 0; i < count; ++i)); do
            printf '  {"manufacturer": "ACME", "device": "X-1", "identity": {"bus": %d, "device": %d, "function": 0, "attribute0": 7, "attribute101": 3, "attribute102": 33, "idWords": ["0x1234", "0xab", "0xf00", "0xffff"], "idNumber": %d}}%s\n' \
                $((1 + i / 32)) $((i % 32)) "$i" "$([ $((i + 1)) -lt "$count" ] && echo ,)"
        done
        echo '] }'
    } >"$file"
}

# check NAME EXPECTED ACTUAL: one step, passed when the two texts agree.
check() {
    if [ "$2" = "$3" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $1: expected '$2', found '$3'"
    fi
}

# timed NAME COMMAND...: runs the command with its output in $work/out and
# $work/err, prints how long it took and sets status.
timed() {
    local name=$1 start milliseconds
    shift
    start=$(date +%s%N)
    status=0
    "$@" >"$work/out" 2>"$work/err" || status=$?
    milliseconds=$((($(date +%s%N) - start) / 1000000))
    printf '%s: %d.%d s\n' "$name" $((milliseconds / 1000)) $((milliseconds % 1000 / 100))
    [ "$status" -eq 0 ] || sed 's/^/  stderr: /' "$work/err"
}

finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
