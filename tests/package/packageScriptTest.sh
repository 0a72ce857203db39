#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/package.sh's command line, before it builds anything: --help, wrong
# usage, and a tool missing (each named with its Debian package), after
# which no package of this version is left in the output folder.
# usage: packageScriptTest.sh
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
work=$(pwd)/build/package-script-test
rm -rf "$work"
mkdir -p "$work/bin" "$work/dist"
# A PATH of every command but cmake and python3.
for command in /usr/bin/* /bin/*; do
    ln -sf "$command" "$work/bin/"
done
rm -f "$work/bin/cmake" "$work/bin/python3"
unset QVDORVAXU_SIGN_PASSWORD
version=$(sed -n 's/^project(qvdorvaxu VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
passed=0
failed=0
# CODE TEXT ARGUMENT...: package.sh exits with CODE and prints TEXT.
expect() {
    local code=$1 text=$2 output actual
    shift 2
    touch "$work/dist/qvdorvaxu-$version-windows.zip"
    output=$(PATH=$work/bin tools/package.sh "$@" 2>&1)
    actual=$?
    if [ $actual -eq "$code" ] && [[ "$output" == *"$text"* ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: package.sh $* (exit code $actual, expected $code and \"$text\"):"
        printf '%s\n' "$output"
    fi
}
expect 0 "usage: tools/package.sh [--reuse]" --help
expect 0 "Exit codes: 0 the package is made" -h
expect 2 "package.sh: unknown option --resue" --resue
expect 2 "package.sh: --output needs a value" --output
expect 2 "package.sh: --timestamp is for --sign" --timestamp http://127.0.0.1:1/
expect 2 "package.sh: --timestamp-optional is for --timestamp URL" --timestamp-optional
expect 2 "QVDORVAXU_SIGN_PASSWORD" --sign tools/package.sh
expect 3 "missing: cmake (Debian package cmake) python3 (Debian package python3)" \
    --output "$work/dist"
if [ -e "$work/dist/qvdorvaxu-$version-windows.zip" ]; then
    failed=$((failed + 1))
    echo "FAILED: the package made before is left after a run that failed"
fi
echo "package.sh: $passed passed, $failed failed"
[ $failed -eq 0 ]
