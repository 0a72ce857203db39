#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every tracked C and C++ source is formatted as .clang-format
# says (clang-format --dry-run -Werror); names each file that is not.
# Format one with: clang-format -i FILE
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools git clang-format
log=$(mktemp)
trap 'rm -f "$log"' EXIT
count=$(git ls-files '*.c' '*.cpp' '*.h' | wc -l)
if git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror 2>"$log"; then
    echo "clang-format: all $count tracked sources formatted"
    exit 0
fi
grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$log" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
echo "clang-format: findings above"
exit 1
