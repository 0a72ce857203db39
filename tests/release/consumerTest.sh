#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A host vendor's project against the installed package: installs the build
# into a prefix of its own, checks that nothing installed names the build or
# source tree, configures tests/consumer with find_package against that
# prefix alone, builds it and runs its program under Wine; checks that the
# license, the notices and the pkg-config file are installed. With
# OTHER_TOOLCHAIN it also sees refused at configure time, each with its
# message: a project of the other architecture, one for ARM64 with the MSVC
# ABI, one for ARM64 with MinGW that names no CMAKE_SYSTEM_PROCESSOR, a
# native Linux project, and one that asks for a component.
# usage: consumerTest.sh BUILD_DIR TOOLCHAIN WINE_PREFIX BITS VERSION [OTHER_TOOLCHAIN]
set -uo pipefail
build=$1
toolchain=$2
winePrefix=$3
bits=$4
version=$5
otherToolchain=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
work=$build/consumerTest
rm -rf "$work"
mkdir -p "$work"
fail() {
    echo "FAILED: $1"
    [ -f "$work/log" ] && tail -n 30 "$work/log"
    exit 1
}

cmake --install "$build" --prefix "$work/prefix" >"$work/log" 2>&1 || fail "cmake --install"
if grep -rlF -e "$build" -e "$source" "$work/prefix/lib/cmake" "$work/prefix/lib/pkgconfig"; then
    fail "the installed package config names the build or source tree"
fi
for file in share/doc/qvdorvaxu/LICENSE share/doc/qvdorvaxu/THIRD-PARTY-NOTICES.txt \
    lib/pkgconfig/qvdorvaxu.pc; do
    [ -s "$work/prefix/$file" ] || fail "cmake --install put no $file"
done
read -r includes libraries library < <(PKG_CONFIG_LIBDIR="$work/prefix/lib/pkgconfig" \
    pkg-config --cflags --libs qvdorvaxu)
{ [ "$(realpath -m "${includes#-I}")" = "$work/prefix/include" ] &&
    [ "$(realpath -m "${libraries#-L}")" = "$work/prefix/lib" ] && [ "$library" = -lqvdorvaxu ]; } ||
    fail "pkg-config gives: $includes $libraries $library"
# DIR TOOLCHAIN [CMAKE ARGUMENT...]
configure() {
    cmake -S "$source/tests/consumer" -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$2" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$work/prefix" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF \
        "${@:3}" >"$work/log" 2>&1
}
# DIR TOOLCHAIN REASON [CMAKE ARGUMENT...]: configuring fails with REASON.
refused() {
    ! configure "$1" "$2" "${@:4}" || fail "$1: the package was found"
    tr -s ' \n' ' ' <"$work/log" | grep -qF "$3" || fail "$1: refused for another reason"
}
configure "$work/build" "$toolchain" || fail "configuring the consumer"
grep -qxF -- "-- qvdorvaxu $version in $work/prefix/lib/cmake/qvdorvaxu" "$work/log" ||
    fail "find_package found another qvdorvaxu"
cmake --build "$work/build" >"$work/log" 2>&1 || fail "building the consumer"
IFS=. read -r major minor patch <<<"$version"
number=$((major * 10000 + minor * 100 + patch))
"$here/expectOutput.sh" "package $version, header $version ($number): ACME X-1: status 0, 0 modules" \
    "$source/tools/wine-run.sh" "$winePrefix" "$bits" "$work/build/consumer.exe" ||
    fail "the consumer's program"
if [ -n "$otherToolchain" ]; then
    if [ "$bits" = 64 ]; then
        other="holds the DLL for x64 ($work/prefix/bin/qvdorvaxu.dll), and this project builds for 'x86' (from the compiler's target i686-w64-mingw32) with 4-byte pointers. Install the x86 build"
    else
        other="holds the DLL for x86 ($work/prefix/bin/qvdorvaxu.dll), and this project builds for 'x64' (from the compiler's target x86_64-w64-mingw32) with 8-byte pointers. Install the x64 build"
    fi
    refused "$work/other" "$otherToolchain" "qvdorvaxu $version in $work/prefix $other"
    refused "$work/arm64" "$source/tests/consumer/arm64-windows.cmake" \
        "has files for x64 and x86 only, and this project builds for 'arm64' (from the compiler's architecture) with 8-byte pointers"
    # No CMAKE_SYSTEM_PROCESSOR: the compiler's target tells, in the words
    # of the README's sample.
    sample=$(grep -m 1 "^qvdorvaxu $version has files for x64 and x86 only" "$source/README.md")
    [ -n "$sample" ] || fail "README.md has no sample of the refusal for qvdorvaxu $version"
    refused "$work/arm64-mingw" "$source/tests/consumer/arm64-mingw.cmake" "$sample"
    refused "$work/linux" "" "is a Windows DLL (x64 and x86), and this project builds for Linux:"
    grep -qF "(from the compiler's target $(cc -dumpmachine))" <(tr -s ' \n' ' ' <"$work/log") ||
        fail "$work/linux: the refusal names another target"
    refused "$work/component" "$toolchain" \
        "qvdorvaxu has no components, and this project asks for: runtime, tools" \
        "-DQV_COMPONENTS=runtime;tools"
fi
echo "consumer: built against the installed package and ran"
