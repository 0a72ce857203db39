#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The public header under every packing a host may compile with, as C and
# as C++: the header's checks of the record's offsets and size, and its
# alignment (tests/release/packingProbe.c), for
# - the MSVC ABI (clang in cl mode, x86 and x64, compile only): /Zp1, /Zp2,
#   /Zp4, /Zp8, /Zp16, each also with #pragma pack(1) around the include;
# - the build's compilers (MinGW): -fpack-struct without a value and with
#   1, 2, 4, 8 and 16, and none, each also with the pragma (but for
#   -fpack-struct without a value, which ignores every packing pragma).
# Warnings are errors throughout.
# usage: headerPackingTest.sh CLANG "CC [FLAG...]" "CXX [FLAG...]" INCLUDE_DIR...
set -uo pipefail
clang=$1
read -ra cc <<<"$2"
read -ra cxx <<<"$3"
shift 3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
includes=()
for directory in "$@"; do
    includes+=("-I$directory")
done
passed=0
failed=0
# usage: compiles NAME COMMAND...: the command compiles the probe.
compiles() {
    local name=$1
    shift
    if "$@" >"$work/log" 2>&1; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name: $*"
        head -n 20 "$work/log"
    fi
}
for pragma in "" -DQV_PACK_PRAGMA; do
    for target in i686 x86_64; do
        for zp in 1 2 4 8 16; do
            for language in /TC /TP; do
                compiles "$target /Zp$zp $language $pragma" "$clang" --driver-mode=cl \
                    --target=$target-pc-windows-msvc /nologo /W4 /WX /Zp$zp $language $pragma \
                    "${includes[@]}" /c /Fo"$work/probe.obj" -- "$here/packingProbe.c"
            done
        done
    done
    for packing in "" -fpack-struct -fpack-struct=1 -fpack-struct=2 -fpack-struct=4 \
        -fpack-struct=8 -fpack-struct=16; do
        # shellcheck disable=SC2206 # an empty packing or pragma is no flag
        flags=($packing $pragma)
        if [ "$packing" = -fpack-struct ]; then
            # GCC warns that the host's pragma has no effect: that one is
            # not the header's.
            [ -n "$pragma" ] && continue
            flags+=(-DQV_PACK_STRUCT_IGNORES_PRAGMA)
        fi
        compiles "C ${flags[*]}" "${cc[@]}" -std=c89 -pedantic-errors -Wall -Wextra \
            -Werror "${flags[@]}" "${includes[@]}" -c "$here/packingProbe.c" -o "$work/probe.o"
        compiles "C++ ${flags[*]}" "${cxx[@]}" -x c++ -std=c++17 -pedantic-errors -Wall \
            -Wextra -Werror "${flags[@]}" "${includes[@]}" -c "$here/packingProbe.c" \
            -o "$work/probe.o"
    done
done
echo "header packing: $passed compiled, $failed failed"
[ $failed -eq 0 ]
