#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the release package dist/qvdorvaxu-<version>-windows.zip from a clean
# build of both architectures (presets win64 and win32, in build/package/):
#
#   tools/package.sh           a clean build of its own
#   tools/package.sh --reuse   the builds of the presets in build/win64 and
#                              build/win32, brought up to date (the test run,
#                              which has just made them from a clean clone)
#
#   qvdorvaxu-<version>-windows/
#     x64/, x86/     qvdorvaxu.dll, qvdorvaxu.lib (MSVC-style linkers),
#                    libqvdorvaxu.dll.a (MinGW), qvpxie.exe, and the debug
#                    information of the DLL and the tool (NAME.debug)
#     include/       qvdorvaxu.h, qvdorvaxuVersion.h
#     lib/cmake/qvdorvaxu/   the package config for find_package
#     simulator/     the simulated chassis kit: qvsim.sys, qvsim-setup.exe,
#                    default.json, README.md
#     examples/      the two example hosts and their CMakeLists.txt
#     LICENSE, CHANGELOG.md, README.md
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools cmake ninja:ninja-build zip

work=build/package
reuse=false
[ "${1:-}" = --reuse ] && reuse=true
rm -rf "$work"
mkdir -p "$work" dist
build() {
    local preset=$1
    shift
    echo "building $preset"
    if $reuse; then
        ln -s "../$preset" "$work/$preset"
        tools/build-preset.sh "$preset" "$@" || exit 1
        return
    fi
    cmake --preset "$preset" -B "$work/$preset" >"$work/$preset.log" 2>&1 &&
        cmake --build "$work/$preset" --target "$@" >>"$work/$preset.log" 2>&1 ||
        { tail -n 40 "$work/$preset.log"; exit 1; }
}
build win64 qvdorvaxu qvpxie qvmsvcimportlibrary qvsimulator
build win32 qvdorvaxu qvpxie qvmsvcimportlibrary
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/win64/CMakeCache.txt")
root=$work/qvdorvaxu-$version-windows
for pair in x64:win64 x86:win32; do
    architecture=${pair%:*}
    preset=${pair#*:}
    cmake --install "$work/$preset" --prefix "$work/stage-$architecture" >/dev/null
    mkdir -p "$root/$architecture"
    cp "$work/stage-$architecture"/bin/* "$work/stage-$architecture"/lib/*.lib \
        "$work/stage-$architecture"/lib/*.dll.a "$root/$architecture/"
done
cp -r "$work/stage-x64/include" "$root/"
mkdir -p "$root/lib/cmake/qvdorvaxu" "$root/simulator" "$root/examples"
# The package's version file serves both architectures.
cp "$work/stage-x64/lib/cmake/qvdorvaxu/qvdorvaxuConfig.cmake" \
    "$work/win64/packageConfig/qvdorvaxuConfigVersion.cmake" "$root/lib/cmake/qvdorvaxu/"
cp "$work/win64/bin/qvsim.sys" "$work/win64/bin/qvsim-setup.exe" simulator/chassis/default.json \
    simulator/kit/README.md "$root/simulator/"
cp examples/CMakeLists.txt examples/*.c "$root/examples/"
cp LICENSE CHANGELOG.md README.md "$root/"

zip=dist/qvdorvaxu-$version-windows.zip
rm -f "$zip"
(cd "$work" && zip -qrX "../../$zip" "qvdorvaxu-$version-windows")
echo "made $zip: $(du -k "$zip" | cut -f1) KB; DLL stripped: x64 $(stat -c %s "$root/x64/qvdorvaxu.dll") bytes," \
    "x86 $(stat -c %s "$root/x86/qvdorvaxu.dll") bytes"
