# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Chassis description files of many modules, for the chassis scripts and
# the benchmarks (sourced).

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
