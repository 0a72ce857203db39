#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the release package DIST/qvdorvaxu-<version>-windows.zip from a
# clean build of both architectures (presets win64 and win32, in
# build/package/), the same bytes for every build of one commit: the files'
# time stamps are the commit time (SOURCE_DATE_EPOCH, unless set), builder
# paths are mapped away, and the zip's entries are sorted, with fixed times
# and no extra fields.
#
#   qvdorvaxu-<version>-windows/
#     x64/, x86/     qvdorvaxu.dll, qvdorvaxu.lib (MSVC-style linkers),
#                    libqvdorvaxu.dll.a (MinGW), qvpxie.exe, the debug
#                    information of the DLL and the tool (NAME.debug) and
#                    pkgconfig/qvdorvaxu.pc
#     include/       qvdorvaxu.h, qvdorvaxuVersion.h
#     lib/cmake/qvdorvaxu/   the package config for find_package
#     simulator/     the simulated chassis kit: qvsim.sys, qvsim-setup.exe,
#                    their debug information, default.json, README.md
#     examples/      the two example hosts and their CMakeLists.txt
#     README.md      the package's own (tools/release/packageReadme.md)
#     LICENSE, THIRD-PARTY-NOTICES.txt, CHANGELOG.md
#     qvdorvaxu.spdx.json   the bill of materials (SPDX 2.3)
#     SHA256SUMS     the SHA-256 of every other file
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'EOF'
usage: tools/package.sh [--reuse] [--sign PFX [--timestamp URL]] [--output DIR]

Makes DIR/qvdorvaxu-<version>-windows.zip (DIR: dist) from a clean build of
both architectures in build/package/, removing the package of the same
version first.

  --reuse           take the presets' builds in build/win64 and build/win32,
                    brought up to date, instead of building afresh
  --sign PFX        sign the DLLs, programs and driver with Authenticode
                    (osslsigncode) with the certificate and key of PFX, whose
                    password is read from QVDORVAXU_SIGN_PASSWORD
  --timestamp URL   have the signatures time-stamped by the RFC 3161 server
                    at URL; when it cannot be reached, or without this, the
                    signatures carry no time-stamp
  --output DIR      put the package in DIR instead of dist/
  -h, --help        show this and exit

Exit codes: 0 the package is made; 1 a build, check or signature failed;
2 wrong usage; 3 a tool it needs is missing (named, with its Debian package).
EOF
}
refuse() {
    echo "package.sh: $1" >&2
    echo "usage: tools/package.sh [--reuse] [--sign PFX [--timestamp URL]] [--output DIR]" \
        "(--help for more)" >&2
    exit 2
}

reuse=false
pfx=
timestamp=
output=dist
while [ $# -gt 0 ]; do
    case "$1" in
    --reuse) reuse=true ;;
    --sign | --timestamp | --output)
        { [ $# -ge 2 ] && [ -n "$2" ]; } || refuse "$1 needs a value"
        case "$1" in
        --sign) pfx=$2 ;;
        --timestamp) timestamp=$2 ;;
        --output) output=$2 ;;
        esac
        shift
        ;;
    -h | --help)
        usage
        exit 0
        ;;
    *) refuse "unknown option $1" ;;
    esac
    shift
done
if [ -n "$pfx" ]; then
    [ -r "$pfx" ] || refuse "--sign $pfx: no such file, or it cannot be read"
    [ -n "${QVDORVAXU_SIGN_PASSWORD:-}" ] ||
        refuse "--sign needs the PFX's password in the environment variable QVDORVAXU_SIGN_PASSWORD"
    pfx=$(realpath "$pfx")
elif [ -n "$timestamp" ]; then
    refuse "--timestamp is for --sign"
fi

# The package of this version made before goes first: a run that fails
# leaves none that could be taken for its own.
version=$(sed -n 's/^project(qvdorvaxu VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
name=qvdorvaxu-$version-windows
mkdir -p "$output"
zip=$(realpath "$output")/$name.zip
rm -f "$zip" "$zip.sha256"

# Every tool, with the Debian package that has it, before anything is built.
tools=(cmake:cmake ninja:ninja-build x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
    i686-w64-mingw32-g++-posix:g++-mingw-w64-i686-posix
    x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64
    i686-w64-mingw32-windres:binutils-mingw-w64-i686 llvm-dlltool:llvm python3:python3
    dpkg-query:dpkg sha256sum:coreutils)
[ -e .git ] && tools+=(git:git)
[ -n "$pfx" ] && tools+=(osslsigncode:osslsigncode)
missing=()
packages=()
for pair in "${tools[@]}"; do
    if ! command -v "${pair%%:*}" >/dev/null; then
        missing+=("${pair%%:*} (Debian package ${pair#*:})")
        packages+=("${pair#*:}")
    fi
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "package.sh: missing: ${missing[*]}" >&2
    echo "install with: sudo apt-get install ${packages[*]} (or run tools/install-deps.sh)" >&2
    exit 3
fi

# The commit time for every time stamp, the same in every build of it.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if [ -e .git ]; then
        SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    else
        SOURCE_DATE_EPOCH=$(sed -n 's/^time \([0-9][0-9]*\)$/\1/p' cmake/sourceRevision.txt)
    fi
    if [ -z "$SOURCE_DATE_EPOCH" ]; then
        echo "package.sh: no commit to take the time from (no .git, no git archive):" \
            "set SOURCE_DATE_EPOCH for a package that can be made again" >&2
        SOURCE_DATE_EPOCH=$(date +%s)
    fi
fi
export SOURCE_DATE_EPOCH

work=build/package
rm -rf "$work"
mkdir -p "$work"
secrets=$(mktemp -d)
trap 'rm -rf "$secrets"' EXIT
trap 'exit 1' INT TERM HUP

build() {
    local preset=$1
    shift
    echo "building $preset"
    if $reuse; then
        ln -s "../$preset" "$work/$preset"
        tools/build-preset.sh "$preset" "$@" || exit 1
        return
    fi
    { cmake --preset "$preset" -B "$work/$preset" >"$work/$preset.log" 2>&1 &&
        cmake --build "$work/$preset" --target "$@" >>"$work/$preset.log" 2>&1; } ||
        { tail -n 40 "$work/$preset.log"; exit 1; }
}
build win64 qvdorvaxu qvpxie qvmsvcimportlibrary qvsimulator
build win32 qvdorvaxu qvpxie qvmsvcimportlibrary
# Each shipped binary, as the package holds it, with its link map.
linked=()
for pair in x64/qvdorvaxu.dll=win64 x64/qvpxie.exe=win64 x86/qvdorvaxu.dll=win32 \
    x86/qvpxie.exe=win32 simulator/qvsim-setup.exe=win64 simulator/qvsim.sys=win64; do
    file=${pair%=*}
    linked+=("$file=$work/${pair#*=}/linkMaps/$(basename "$file").map")
done
tools/release/linkedComponents.py --source . --notices THIRD-PARTY-NOTICES.txt \
    "${linked[@]#*=}" >/dev/null ||
    { echo "package.sh: THIRD-PARTY-NOTICES.txt does not name all that is linked" >&2; exit 1; }

root=$work/$name
for pair in x64:win64 x86:win32; do
    architecture=${pair%:*}
    preset=${pair#*:}
    stage=$work/stage-$architecture
    cmake --install "$work/$preset" --prefix "$stage" >/dev/null
    mkdir -p "$root/$architecture/pkgconfig"
    cp "$stage"/bin/* "$stage"/lib/*.lib "$stage"/lib/*.dll.a "$root/$architecture/"
    cp "$stage"/lib/pkgconfig/qvdorvaxu.pc "$root/$architecture/pkgconfig/"
done
cp -r "$work/stage-x64/include" "$root/"
mkdir -p "$root/lib/cmake/qvdorvaxu" "$root/simulator" "$root/examples"
# The package's version file serves both architectures.
cp "$work/stage-x64/lib/cmake/qvdorvaxu/qvdorvaxuConfig.cmake" \
    "$work/win64/packageConfig/qvdorvaxuConfigVersion.cmake" "$root/lib/cmake/qvdorvaxu/"
cp "$work"/win64/bin/qvsim.sys* "$work"/win64/bin/qvsim-setup.exe* simulator/chassis/default.json \
    simulator/kit/README.md "$root/simulator/"
cp examples/CMakeLists.txt examples/*.c "$root/examples/"
cp LICENSE THIRD-PARTY-NOTICES.txt CHANGELOG.md "$root/"
sed "s/@VERSION@/$version/g" tools/release/packageReadme.md >"$root/README.md"

binaries=("${linked[@]%%=*}")
binaries=("${binaries[@]/#/$root/}")
if [ -n "$pfx" ]; then
    # osslsigncode reads the password from a file of this process's own
    # (mode 600, in a folder of mode 700), removed on every way out: never
    # on a command line or in a log.
    (umask 077 && printf '%s' "$QVDORVAXU_SIGN_PASSWORD" >"$secrets/password")
    for file in "${binaries[@]}"; do
        sign=(osslsigncode sign -pkcs12 "$pfx" -readpass "$secrets/password" -h sha256
            -n "qvdorvaxu $version" -in "$file" -out "$file.signed")
        signed=false
        if [ -n "$timestamp" ]; then
            "${sign[@]}" -ts "$timestamp" >"$work/sign.log" 2>&1 && signed=true
        fi
        if ! $signed && ! "${sign[@]}" >"$work/sign.log" 2>&1; then
            echo "package.sh: signing $file with $pfx failed:" >&2
            tail -n 5 "$work/sign.log" >&2
            exit 1
        fi
        if [ -n "$timestamp" ] && ! $signed; then
            echo "package.sh: time-stamp server $timestamp not reached:" \
                "$(basename "$file") is signed without a time-stamp"
        fi
        mv "$file.signed" "$file"
    done
    rm -f "$secrets/password"
    echo "signed ${#binaries[@]} files with $(basename "$pfx")"
fi

revision=$(sed -n 's/^#define QV_SOURCE_REVISION "\(.*\)"$/\1/p' \
    "$work/win64/include/qvSourceRevision.h")
tools/release/spdxDocument.py --root "$root" --version "$version" --revision "$revision" \
    --source . "${linked[@]}" >"$root/qvdorvaxu.spdx.json"
# shellcheck disable=SC2094 # find leaves out the SHA256SUMS that it writes
(cd "$root" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort |
    xargs -d '\n' sha256sum >SHA256SUMS)
tools/release/deterministicZip.py "$zip" "$work" "$name"
(cd "$(dirname "$zip")" && sha256sum "$name.zip" >"$name.zip.sha256")
echo "made $zip ($(du -k "$zip" | cut -f1) KB, commit $revision), SHA-256 $(cut -d' ' -f1 "$zip.sha256")"
