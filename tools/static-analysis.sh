#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static analysis of the product code (quarks protons trace source platform):
# clang-tidy (checks in .clang-tidy) through run-clang-tidy over the compile
# databases of the builds, each file once, with the flags of the build it is
# compiled in (the portable code with the native build's, the Windows-only
# files with the x64 cross build's), then cppcheck. Exits non-zero on any
# finding.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools cmake ninja:ninja-build jq run-clang-tidy:clang-tidy cppcheck

# The builds whose compile databases are read; each product file is analysed
# once, with the flags of the first of them that compiles it.
presets=(linux win64)
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null || exit 1
done

# Its standard input with every character that a regular expression reads
# as an operator escaped.
escape() {
    sed 's/[][\.*^$+?(){}|]/\\&/g'
}
root=$(escape <<<"$PWD")
# The product code's files of a build's compile database, one a line.
productFiles() {
    jq -r '.[].file' "build/$1/compile_commands.json" | sort -u |
        grep -E "^$root/(quarks|protons|trace|source|platform)/" | grep -v '\.S$' # no assembly
}
# The files of a list as run-clang-tidy's path patterns, each matching it alone.
pathPatterns() {
    escape <"$1" | sed 's/^/^/; s/$/$/'
}
status=0
taken=build/analysis-files.txt
rm -f build/clang-tidy.log "$taken"
touch "$taken"
for preset in "${presets[@]}"; do
    files=build/analysis-$preset.txt
    productFiles "$preset" | comm -23 - "$taken" >"$files"
    sort -u -o "$taken" "$taken" "$files"
    mapfile -t patterns < <(pathPatterns "$files")
    mapfile -t arguments < <(sed 's/^/-extra-arg=/' "build/$preset/analysisArguments.txt")
    [ ${#patterns[@]} -gt 0 ] || { echo "clang-tidy: no product code in build/$preset"; exit 1; }
    # The compile commands without the options of clang 16 that clang-tidy
    # 14 does not know (Control Flow Guard, CodeView, __FILE__'s slashes).
    database=build/analysis-$preset
    mkdir -p "$database"
    sed -e 's/ -mguard=cf//g' -e 's/ -gno-codeview-command-line//g' \
        -e 's/ -fno-file-reproducible//g' "build/$preset/compile_commands.json" \
        >"$database/compile_commands.json"
    run-clang-tidy -quiet -j "$(nproc)" -p "$database" "${arguments[@]}" "${patterns[@]}" \
        >>build/clang-tidy.log 2>&1 || status=1
done
if [ $status -ne 0 ]; then
    # run-clang-tidy has clang-tidy colour its output.
    sed 's/\x1b\[[0-9;]*m//g' build/clang-tidy.log | grep -E 'warning:|error:' |
        sed "s|^$PWD/||" | sort -u
    echo "clang-tidy: findings above"
else
    echo "clang-tidy: clean ($(wc -l <"$taken") files)"
fi

# cppcheck on the same code; the library's own configuration of what is
# deliberate lives in tools/cppcheck-suppressions.txt, each with its reason.
if cppcheck --quiet --error-exitcode=1 --std=c++17 --language=c++ \
    --enable=warning,performance,portability --inline-suppr \
    --suppressions-list=tools/cppcheck-suppressions.txt \
    -I . -I include -D__GNUC__ -D_WIN32 \
    quarks protons trace source platform 2>build/cppcheck.log; then
    echo "cppcheck: clean"
else
    cat build/cppcheck.log
    echo "cppcheck: findings above"
    status=1
fi
exit $status
