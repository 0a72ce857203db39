#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static analysis of the product code: clang-tidy (checks in .clang-tidy) on
# the portable code with the native build's flags and on platform/win32 with
# the x64 cross build's, then cppcheck. Exits non-zero on any finding.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools cmake ninja:ninja-build clang-tidy cppcheck \
    x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix

for preset in linux win64; do
    [ -f "build/$preset/compile_commands.json" ] || cmake --preset "$preset" >/dev/null || exit 1
done

portable=$(ls quarks/*.cpp protons/*/*.cpp protons/*/*/*.cpp trace/*.cpp source/*.cpp |
    grep -v '^source/dllMain.cpp$')
windows="platform/win32/*.cpp source/dllMain.cpp"
status=0
# One file per run: clang-tidy 14 reports false va_list findings when one
# process analyses several files in a row.
printf '%s\n' $portable | xargs -P "$(nproc)" -n 1 clang-tidy -p build/linux --quiet \
    >build/clang-tidy.log 2>&1 || status=1
# The cross compiler's C++ and Windows header directories, for clang to
# parse as it does (its own compiler headers are clang's business).
system_includes=$(echo | x86_64-w64-mingw32-g++-posix -E -x c++ - -v 2>&1 |
    sed -n '/#include <...> search starts here/,/End of search list/p' | grep '^ /' |
    grep -v '/include$\|/include-fixed$' | sed 's|^ |--extra-arg=-isystem|')
system_includes="$system_includes --extra-arg=-isystem/usr/x86_64-w64-mingw32/include"
# The Windows build's compile commands without the options of clang 16
# that clang-tidy 14 does not know (Control Flow Guard, CodeView, __FILE__).
mkdir -p build/clang-tidy-win64
sed -e 's/ -mguard=cf//g' -e 's/ -gno-codeview-command-line//g' -e 's/ -fno-file-reproducible//g' \
    build/win64/compile_commands.json >build/clang-tidy-win64/compile_commands.json
printf '%s\n' $windows | xargs -P "$(nproc)" -n 1 clang-tidy -p build/clang-tidy-win64 --quiet \
    --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++ \
    --extra-arg=-Wno-unknown-warning-option $system_includes \
    >>build/clang-tidy.log 2>&1 || status=1
if [ $status -ne 0 ]; then
    grep -E 'warning:|error:' build/clang-tidy.log | sort -u
    echo "clang-tidy: findings above"
else
    echo "clang-tidy: clean"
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
