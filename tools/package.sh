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
#                    libqvdorvaxu.dll.a (MinGW), qvpxie.exe, the PDBs of
#                    the DLL and the tool (qvdorvaxu.pdb, qvpxie.pdb) and
#                    pkgconfig/qvdorvaxu.pc
#     include/       qvdorvaxu.h, qvdorvaxuVersion.h
#     lib/cmake/qvdorvaxu/   the package config for find_package
#     simulator/     the simulated chassis kit: qvsim.sys, qvsim-setup.exe,
#                    their PDBs, default.json, README.md
#     examples/      the two example hosts and their CMakeLists.txt
#     alerts/        qvdorvaxu.rules.yml, Prometheus alerts on qvpxie metrics
#     README.md      the package's own (tools/release/packageReadme.md)
#     LICENSE, THIRD-PARTY-NOTICES.txt, CHANGELOG.md
#     qvdorvaxu.spdx.json   the bill of materials (SPDX 2.3)
#     SHA256SUMS     the SHA-256 of every other file
set -euo pipefail
# The password goes no further than this shell: no program the script runs
# has it in its environment, and osslsigncode reads it from a pipe.
signPassword=${QVDORVAXU_SIGN_PASSWORD-}
unset QVDORVAXU_SIGN_PASSWORD
cd "$(dirname "$0")/.."

usage() {
    cat <<'EOF'
usage: tools/package.sh [--reuse] [--sign PFX [--timestamp URL [--timestamp-optional]]]
                       [--output DIR]

Makes DIR/qvdorvaxu-<version>-windows.zip (DIR: dist) from a clean build of
both architectures in build/package/, removing the package of the same
version first.

  --reuse           take the presets' builds in build/win64 and build/win32,
                    brought up to date, instead of building afresh
  --sign PFX        sign the DLLs, programs and driver with Authenticode
                    (osslsigncode) with the certificate and key of PFX, whose
                    password is read from QVDORVAXU_SIGN_PASSWORD
  --timestamp URL   have the signatures time-stamped by the RFC 3161 server
                    at URL; when it cannot time-stamp them, no package is
                    made (exit code 1); without this the signatures carry
                    no time-stamp
  --timestamp-optional
                    when the server cannot time-stamp, sign without a
                    time-stamp (and say so) instead of failing
  --output DIR      put the package in DIR instead of dist/
  -h, --help        show this and exit

Exit codes: 0 the package is made; 1 a build, check or signature failed;
2 wrong usage; 3 a tool it needs is missing (named, with its Debian package).
EOF
}
refuse() {
    echo "package.sh: $1" >&2
    echo "usage: tools/package.sh [--reuse] [--sign PFX [--timestamp URL" \
        "[--timestamp-optional]]] [--output DIR] (--help for more)" >&2
    exit 2
}

reuse=false
pfx=
timestamp=
timestampOptional=false
output=dist
while [ $# -gt 0 ]; do
    case "$1" in
    --reuse) reuse=true ;;
    --timestamp-optional) timestampOptional=true ;;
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
    [ -n "$signPassword" ] ||
        refuse "--sign needs the PFX's password in the environment variable QVDORVAXU_SIGN_PASSWORD"
    pfx=$(realpath "$pfx")
elif [ -n "$timestamp" ]; then
    refuse "--timestamp is for --sign"
fi
if $timestampOptional && [ -z "$timestamp" ]; then
    refuse "--timestamp-optional is for --timestamp URL"
fi

# The package of this version made before goes first: a run that fails
# leaves none that could be taken for its own.
version=$(sed -n 's/^project(qvdorvaxu VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
name=qvdorvaxu-$version-windows
mkdir -p "$output"
zip=$(realpath "$output")/$name.zip
rm -f "$zip" "$zip.sha256"

# Every tool, with the Debian package that has it, before anything is built.
tools=(cmake:cmake ninja:ninja-build clang-16:clang-16 ld.lld-16:lld-16
    llvm-windres-16:llvm-16 llvm-strip-16:llvm-16 llvm-pdbutil-16:llvm-16
    x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
    i686-w64-mingw32-g++-posix:g++-mingw-w64-i686-posix
    x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64 llvm-dlltool:llvm python3:python3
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
# Each shipped binary, as the package holds it, with its PDB.
linked=()
for pair in x64/qvdorvaxu.dll=win64 x64/qvpxie.exe=win64 x86/qvdorvaxu.dll=win32 \
    x86/qvpxie.exe=win32 simulator/qvsim-setup.exe=win64 simulator/qvsim.sys=win64; do
    file=${pair%=*}
    stem=$(basename "$file")
    linked+=("$file=$work/${pair#*=}/bin/${stem%.*}.pdb")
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
mkdir -p "$root/lib/cmake/qvdorvaxu" "$root/simulator" "$root/examples" "$root/alerts"
# The package's version file serves both architectures.
cp "$work/stage-x64/lib/cmake/qvdorvaxu/qvdorvaxuConfig.cmake" \
    "$work/win64/packageConfig/qvdorvaxuConfigVersion.cmake" "$root/lib/cmake/qvdorvaxu/"
cp "$work"/win64/bin/qvsim.sys "$work"/win64/bin/qvsim.pdb "$work"/win64/bin/qvsim-setup.exe \
    "$work"/win64/bin/qvsim-setup.pdb simulator/chassis/default.json \
    simulator/kit/README.md "$root/simulator/"
cp examples/CMakeLists.txt examples/*.c "$root/examples/"
cp alerts/qvdorvaxu.rules.yml "$root/alerts/"
cp LICENSE THIRD-PARTY-NOTICES.txt CHANGELOG.md "$root/"
sed "s/@VERSION@/$version/g" tools/release/packageReadme.md >"$root/README.md"

binaries=("${linked[@]%%=*}")
binaries=("${binaries[@]/#/$root/}")
# What the server answered, from osslsigncode's log: its own lines of
# failure and the reasons of the library's errors (Connection refused, ...).
timestampFailure() {
    local reasons lines
    # OpenSSL's CODE:error:CODE:LIBRARY:FUNCTION:REASON:FILE:LINE:DATA.
    reasons=$(awk -F: '$2 == "error" && NF >= 8 {
        data = $9; for (i = 10; i <= NF; ++i) data = data ":" $i
        print ($6 == "system lib" && data != "" ? data : $6) }' "$1" |
        sort -u | paste -sd ',' | sed 's/,/, /g')
    lines=$(grep -i -e 'fail' "$1" | grep -v -e '^Failed$' -e ':error:' | paste -sd ';' |
        sed 's/;/; /g')
    printf '%s%s' "${lines:-osslsigncode gave no reason}" "${reasons:+ ($reasons)}"
}
if [ -n "$pfx" ]; then
    # osslsigncode reads the password from a pipe (-readpass /dev/fd/N) that
    # printf, a builtin, fills: it is never in a file, on a command line or
    # in a log.
    stamped=0
    for file in "${binaries[@]}"; do
        sign=(osslsigncode sign -pkcs12 "$pfx" -h sha256 -n "qvdorvaxu $version" -in "$file"
            -out "$file.signed")
        signed=false
        log=$work/sign.log
        if [ -n "$timestamp" ]; then
            if "${sign[@]}" -ts "$timestamp" -readpass <(printf '%s' "$signPassword") \
                >"$work/sign.log" 2>&1; then
                signed=true
                stamped=$((stamped + 1))
            elif log=$work/unstamped.log &&
                "${sign[@]}" -readpass <(printf '%s' "$signPassword") >"$log" 2>&1; then
                # Signing works; the time-stamp does not.
                if ! $timestampOptional; then
                    rm -f "$file.signed"
                    echo "package.sh: the time-stamp server $timestamp did not time-stamp" \
                        "$(basename "$file"): $(timestampFailure "$work/sign.log"). No package" \
                        "is made: check the URL (the certificate authority names its server)," \
                        "or add --timestamp-optional to sign without a time-stamp" >&2
                    exit 1
                fi
                echo "package.sh: the time-stamp server $timestamp did not time-stamp" \
                    "$(basename "$file"): $(timestampFailure "$work/sign.log"); with" \
                    "--timestamp-optional, it and the files after it are signed without a" \
                    "time-stamp" >&2
                timestamp=
                signed=true
            fi
        elif "${sign[@]}" -readpass <(printf '%s' "$signPassword") >"$work/sign.log" 2>&1; then
            signed=true
        fi
        if ! $signed; then
            echo "package.sh: signing $file with $pfx failed:" >&2
            tail -n 5 "$log" >&2
            exit 1
        fi
        mv "$file.signed" "$file"
    done
    echo "signed ${#binaries[@]} files with $(basename "$pfx")," \
        "$stamped of them with a time-stamp"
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
