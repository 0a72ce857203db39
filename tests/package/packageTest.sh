#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release package as a host vendor takes it: unpacks the zip into an
# empty folder and checks its layout, its checksums, its bill of materials
# (spdxCheck.py), and that its READMEs name no file it lacks; runs the kit
# README's commands as written; installs the default simulated chassis
# with the package's own kit and asks the package's qvpxie (x64 and x86)
# about it; builds the package's examples for x64 and x86 with find_package
# against the unpacked folder alone and runs them, with the package's DLL,
# against the chassis; links one with pkg-config's flags; sees an ARM64
# project refused.
# usage: packageTest.sh ZIP
set -uo pipefail
zip=$(realpath "$1")
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools unzip cmake ninja:ninja-build python3 pkg-config:pkgconf promtool:prometheus
source=$(pwd)
work=$source/build/package-test
prefix=$source/build/package-wineprefix
rm -rf "$work"
mkdir -p "$work/unpacked"
# shellcheck source=tests/package/testResults.sh
. tests/package/testResults.sh
expect() { tests/release/expectOutput.sh "$@" >/dev/null; }

unzip -q "$zip" -d "$work/unpacked"
name=$(basename "$zip" .zip)
root=$work/unpacked/$name
version=${name#qvdorvaxu-}
version=${version%-windows}

layout=(CHANGELOG.md LICENSE README.md SHA256SUMS THIRD-PARTY-NOTICES.txt qvdorvaxu.spdx.json
    alerts/qvdorvaxu.rules.yml
    examples/CMakeLists.txt examples/listModules.c
    examples/moduleProperties.c include/qvdorvaxu.h include/qvdorvaxuVersion.h
    lib/cmake/qvdorvaxu/qvdorvaxuConfig.cmake lib/cmake/qvdorvaxu/qvdorvaxuConfigVersion.cmake
    simulator/README.md simulator/default.json simulator/qvsim-setup.exe
    simulator/qvsim-setup.pdb simulator/qvsim.sys simulator/qvsim.pdb)
for architecture in x64 x86; do
    for file in qvdorvaxu.dll qvdorvaxu.pdb qvdorvaxu.lib libqvdorvaxu.dll.a qvpxie.exe \
        qvpxie.pdb pkgconfig/qvdorvaxu.pc; do
        layout+=("$architecture/$file")
    done
done
diff <(printf '%s\n' "${layout[@]}" | sort) <(cd "$work/unpacked" && find . -type f | sed "s|^\./$name/||" | sort)
result $? "the package holds what the README lists, under $name/"
(cd "$root" && sha256sum --quiet -c SHA256SUMS &&
    diff <(find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort) <(cut -d' ' -f3 SHA256SUMS | sort))
result $? "SHA256SUMS holds the right sum of every other file"
tests/package/spdxCheck.py "$root" "$version"
result $? "the bill of materials describes the package"

# Every file or folder a README of the package names in backquotes is in
# the package: a name with a slash from the README's folder, a bare file
# name anywhere.
for readme in README.md simulator/README.md; do
    folder=$(dirname "$root/$readme")
    # shellcheck disable=SC2016 # the backquotes are Markdown's, not commands
    unlisted=$(sed '/^```/,/^```/d' "$root/$readme" | grep -o '`[^`]*`' | tr -d '`' |
        grep -E '^[A-Za-z0-9_.][A-Za-z0-9_./*-]*$' | grep -E '/|\.[a-z]+$' | sort -u |
        while read -r path; do
            if [[ "$path" == */* ]]; then
                [ -e "$folder/$path" ] || echo "$path"
            else
                [ -n "$(find "$root" -name "$path" -print -quit)" ] || echo "$path"
            fi
        done)
    [ -z "$unlisted" ]
    result $? "$readme names only what the package holds (not: ${unlisted//$'\n'/ })"
done

# The kit README's commands as written, in its folder, with Debian's wine,
# for a user whose home holds no Wine prefix yet.
# shellcheck disable=SC2016 # the backquotes are Markdown's, not commands
sed -n '/^```sh$/,/^```$/{/^```/d;p}' "$root/simulator/README.md" >"$work/kitCommands"
rm -rf "${work:?}/home"
mkdir -p "$work/home"
kitRun=$(cd "$root/simulator" && export HOME="$work/home" WINEDEBUG=-all DISPLAY= &&
    unset WINEPREFIX && timeout 300 bash -e "$work/kitCommands" 2>&1 </dev/null)
code=$?
# A run cut short leaves its session's server; it goes with the home.
WINEPREFIX="$work/home/.wine-qvsim" wineserver -k 2>/dev/null
rm -rf "${work:?}/home"
[ $code -eq 0 ] && [ "$(wc -l <"$work/kitCommands")" -ge 3 ] &&
    grep -q "ACME / X-1: 3 modules" <<<"$kitRun"
result $? "the kit README's commands work as written (exit code $code): $(tr '\n' ';' <"$work/kitCommands")"

tools/wine-session.sh start "$prefix" >/dev/null
result $? "a Wine session starts in $prefix"
trap 'tools/wine-session.sh end "$prefix" >/dev/null' EXIT
# The prefix of an earlier run may still hold its chassis.
tools/wine-run.sh "$prefix" 64 "$root/simulator/qvsim-setup.exe" remove >"$work/setup.log" 2>&1
tools/wine-run.sh "$prefix" 64 "$root/simulator/qvsim-setup.exe" install \
    "$root/simulator/default.json" >"$work/setup.log" 2>&1
result $? "the package's kit installs the default chassis"
# The commit the bill of materials names, and each file's build id.
. tests/release/identity.sh
revision=$(sed -n 's/^ *"comment": "Built from commit \(.*\)\.",*$/\1/p' "$root/qvdorvaxu.spdx.json")
for pair in x64:64:ACME:X-1:3 x86:32:Northwind:DMM-6:2; do
    IFS=: read -r architecture bits manufacturer device count <<<"$pair"
    windowsPath="Z:${root//\//\\}\\$architecture\\qvdorvaxu.dll"
    expect "qvpxie $version, commit $revision, build id $(buildId "$root/$architecture/qvpxie.exe")
qvdorvaxu.dll $version, commit $revision, build id $(buildId "$root/$architecture/qvdorvaxu.dll") ($windowsPath)" \
        tools/wine-run.sh "$prefix" "$bits" "$root/$architecture/qvpxie.exe" --version
    result $? "$architecture/qvpxie.exe --version"
    expect "$count" tools/wine-run.sh "$prefix" "$bits" "$root/$architecture/qvpxie.exe" count \
        "$manufacturer" "$device"
    result $? "$architecture/qvpxie.exe count $manufacturer $device"
    tools/wine-run.sh "$prefix" "$bits" "$root/$architecture/qvpxie.exe" metrics </dev/null |
        promtool check metrics
    result $? "$architecture/qvpxie.exe metrics, as promtool reads it"
done
promtool check rules "$root/alerts/qvdorvaxu.rules.yml" >/dev/null
result $? "alerts/qvdorvaxu.rules.yml, as promtool reads it"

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

# pkg-config's flags from the package link an example; an ARM64 project is
# refused.
for pair in x64:x86_64 x86:i686; do
    IFS=: read -r architecture compiler <<<"$pair"
    flags=$(PKG_CONFIG_LIBDIR="$root/$architecture/pkgconfig" pkg-config --cflags --libs qvdorvaxu) &&
        read -ra flagWords <<<"$flags" &&
        "$compiler-w64-mingw32-gcc" -Werror "$root/examples/moduleProperties.c" "${flagWords[@]}" \
            -o "$work/pkgconfig-$architecture.exe"
    result $? "the $architecture pkg-config file links an example: $flags"
done
! cmake -S "$root/examples" -B "$work/arm64" -G Ninja -DCMAKE_PREFIX_PATH="$root" \
    -DCMAKE_TOOLCHAIN_FILE="$source/tests/consumer/arm64-windows.cmake" >"$work/arm64.log" 2>&1 &&
    tr -s ' \n' ' ' <"$work/arm64.log" | grep -qF "has files for x64 and x86 only"
result $? "an ARM64 project is refused"

summary package
