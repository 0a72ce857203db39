#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks every tracked shell script (a name ending in .sh, or a first line
# that starts a shell) with shellcheck, following the files each sources;
# prints the findings and exits non-zero if there are any. A finding that
# is not a fault is suppressed on its line, with the reason:
#   # shellcheck disable=SC2086 # the command's words, split on purpose
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools git shellcheck
scripts=()
while IFS= read -r -d '' file; do
    if [[ "$file" == *.sh ]] || head -n 1 "$file" | grep -qE '^#!(/usr)?/bin/(env )?(ba)?sh( |$)'; then
        scripts+=("$file")
    fi
done < <(git ls-files -z)
if shellcheck --external-sources "${scripts[@]}"; then
    echo "shellcheck: all ${#scripts[@]} shell scripts clean"
    exit 0
fi
echo "shellcheck: findings above"
exit 1
