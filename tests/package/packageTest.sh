#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release package as a host vendor takes it: unpacks the zip into an
# empty folder and checks its layout; installs the default simulated chassis
# with the package's own kit and asks the package's qvpxie (x64 and x86)
# about it; builds the package's examples for x64 and x86 with find_package
# against the unpacked folder alone and runs them, with the package's DLL,
# against the chassis.
# usage: packageTest.sh ZIP
set -uo pipefail
zip=$(realpath "$1")
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools unzip cmake ninja:ninja-build
source=$(pwd)
work=$source/build/package-test
prefix=$source/build/package-wineprefix
rm -rf "$work"
mkdir -p "$work/unpacked"
passed=0
failed=0
result() {
    if [ "$1" -eq 0 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $2"
    fi
}
expect() { tests/release/expectOutput.sh "$@" >/dev/null; }

unzip -q "$zip" -d "$work/unpacked"
name=$(basename "$zip" .zip)
root=$work/unpacked/$name
version=${name#qvdorvaxu-}
version=${version%-windows}

layout="CHANGELOG.md LICENSE README.md examples/CMakeLists.txt examples/listModules.c
    examples/moduleProperties.c include/qvdorvaxu.h include/qvdorvaxuVersion.h
    lib/cmake/qvdorvaxu/qvdorvaxuConfig.cmake lib/cmake/qvdorvaxu/qvdorvaxuConfigVersion.cmake
    simulator/README.md simulator/default.json simulator/qvsim-setup.exe simulator/qvsim.sys"
for architecture in x64 x86; do
    for file in qvdorvaxu.dll qvdorvaxu.dll.debug qvdorvaxu.lib libqvdorvaxu.dll.a qvpxie.exe \
        qvpxie.exe.debug; do
        layout="$layout $architecture/$file"
    done
done
diff <(printf '%s\n' $layout | sort) <(cd "$work/unpacked" && find . -type f | sed "s|^\./$name/||" | sort)
result $? "the package holds what the README lists, under $name/"

tools/wine-session.sh start "$prefix" >/dev/null
result $? "a Wine session starts in $prefix"
trap 'tools/wine-session.sh end "$prefix" >/dev/null' EXIT
tools/wine-run.sh "$prefix" 64 "$root/simulator/qvsim-setup.exe" install \
    "$root/simulator/default.json" >"$work/setup.log" 2>&1
result $? "the package's kit installs the default chassis"
for pair in x64:64:ACME:X-1:3 x86:32:Northwind:DMM-6:2; do
    IFS=: read -r architecture bits manufacturer device count <<<"$pair"
    windowsPath="Z:${root//\//\\}\\$architecture\\qvdorvaxu.dll"
    expect "qvpxie $version
qvdorvaxu.dll $version ($windowsPath)" tools/wine-run.sh "$prefix" "$bits" \
        "$root/$architecture/qvpxie.exe" --version
    result $? "$architecture/qvpxie.exe --version"
    expect "$count" tools/wine-run.sh "$prefix" "$bits" "$root/$architecture/qvpxie.exe" count \
        "$manufacturer" "$device"
    result $? "$architecture/qvpxie.exe count $manufacturer $device"
done

for pair in x64:64:mingw-x86_64 x86:32:mingw-i686; do
    IFS=: read -r architecture bits toolchain <<<"$pair"
    examples=$work/examples-$architecture
    cmake -S "$root/examples" -B "$examples" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/$toolchain.cmake" \
        -DCMAKE_PREFIX_PATH="$root" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
        -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF >"$work/examples-$architecture.log" 2>&1 &&
        grep -qxF "qvdorvaxu_DIR:PATH=$root/lib/cmake/qvdorvaxu" "$examples/CMakeCache.txt" &&
        cmake --build "$examples" >>"$work/examples-$architecture.log" 2>&1
    result $? "the package's examples build for $architecture against the package"
    tests/release/examplesTest.sh "$prefix" "$bits" "$root/simulator/qvsim-setup.exe" \
        "$root/simulator/default.json" "$examples" "$version" >"$work/run-$architecture.log" 2>&1
    result $? "the package's examples run for $architecture (log: $work/run-$architecture.log)"
done

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
