#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Authenticode signing of the package (tools/package.sh --sign), with a
# throw-away self-signed certificate made here:
# - --timestamp with a server that cannot be reached fails (exit code 1, no
#   package, the README's message naming the server and what happened);
# - with a time-stamp server of the test's own (timestampServer.py), every
#   DLL, program and the driver verifies against the certificate with its
#   time-stamp (osslsigncode verify), a byte changed in one makes it fail,
#   SHA256SUMS holds the signed files' sums and the bill of materials checks
#   (tests/package/spdxCheck.py); run under strace, no program that the
#   script starts (cmake, ninja, the compilers and linkers of a rebuilt
#   qvpxie, osslsigncode, ...) has the password in its environment or on
#   its command line; the password is in no output and no file;
# - with --timestamp-optional, an unreachable server leaves the files
#   signed without a time-stamp, and the script says so once;
# - the unsigned package's bill of materials has another namespace;
# - a SIGKILL while a (slow) signing step runs leaves the password in no
#   file;
# - a wrong password fails with no package left, and the package of the
#   same version made before is gone.
# usage: signingTest.sh   (after the presets' Windows builds: --reuse)
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools osslsigncode openssl unzip strace
work=$(pwd)/build/signing-test
rm -rf "$work"
mkdir -p "$work/tmp" "$work/failed" "$work/slow" "$work/tsa"
secrets=$(mktemp -d)
server=
trap 'rm -rf "$secrets"; [ -z "$server" ] || kill "$server"' EXIT
# shellcheck source=tests/package/testResults.sh
. tests/package/testResults.sh

QVDORVAXU_SIGN_PASSWORD=$(openssl rand -hex 16)
export QVDORVAXU_SIGN_PASSWORD
{ openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -keyout "$secrets/key.pem" \
    -out "$work/certificate.pem" -subj "/CN=ACME Instruments test signing" \
    -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature 2>"$work/openssl.log" &&
    openssl pkcs12 -export -out "$secrets/test.pfx" -inkey "$secrets/key.pem" \
        -in "$work/certificate.pem" -passout env:QVDORVAXU_SIGN_PASSWORD 2>>"$work/openssl.log"; } ||
    { echo "FAILED: making the test certificate"; cat "$work/openssl.log"; exit 1; }
# The files below the given folders that hold the password.
holders() {
    grep -rlF "$QVDORVAXU_SIGN_PASSWORD" "$@" 2>/dev/null | paste -sd ' '
}

# Nothing answers on port 9 of this machine: the time-stamp server is not
# reached, and a package that asked for time-stamps is not made. The
# message is the README's.
TMPDIR=$work/tmp tools/package.sh --reuse --sign "$secrets/test.pfx" \
    --timestamp http://127.0.0.1:9/ --output "$work/required" >"$work/required.log" 2>&1
code=$?
message=$(grep -m 1 '^package.sh: the time-stamp server' README.md)
[ $code -eq 1 ] && [ -z "$(ls -A "$work/required" 2>/dev/null)" ] && [ -n "$message" ] &&
    grep -qxF "$message" "$work/required.log"
result $? "an unreachable time-stamp server fails the package (exit code $code) as the README says: $(tail -n 2 "$work/required.log")"

# The test's own time-stamp server. qvpxie's source touched: its compiler
# and linker run too.
coproc timestamps { exec tests/package/timestampServer.py "$work/tsa"; }
# shellcheck disable=SC2154 # coproc sets timestamps_PID
server=$timestamps_PID
read -r port <&"${timestamps[0]}"
touch qvpxie/versionReport.cpp
TMPDIR=$work/tmp strace -f -qq -e trace=execve -e signal=none -v -s 4096 -o "$secrets/execve.log" \
    tools/package.sh --reuse --sign "$secrets/test.pfx" --timestamp "http://127.0.0.1:$port/" \
    --output "$work/dist" >"$work/package.log" 2>&1
result $? "tools/package.sh --sign --timestamp (log: $work/package.log)"
grep -q "signed 6 files with test.pfx, 6 of them with a time-stamp" "$work/package.log"
result $? "every file time-stamped: $(grep -i time-stamp "$work/package.log")"
# Every program started, but package.sh itself (the first process, which
# the caller gave the password, and whose shebang tries bash along PATH).
started=$(grep -c ' execve(' "$secrets/execve.log")
first=$(head -n 1 "$secrets/execve.log" | cut -d' ' -f1)
leaked=$(grep -v "^$first " "$secrets/execve.log" | grep ' execve(' |
    grep -F "$QVDORVAXU_SIGN_PASSWORD" | sed 's/^[0-9]* *execve("\([^"]*\)".*/\1/' | sort -u |
    paste -sd ' ')
[ -z "$leaked" ]
result $? "programs with the password in their environment or arguments: $leaked"
# Among them: the build's compilers and linkers (as buildTools.py names
# them), cmake, ninja, osslsigncode and python3.
# The paths alone (no environment) stay for a look when this fails.
sed -n 's/^[0-9]* *execve("\([^"]*\)".*/\1/p' "$secrets/execve.log" | sort -u >"$work/programs.txt"
ran=$(xargs -r -d '\n' realpath -e -q <"$work/programs.txt" 2>/dev/null | sort -u)
expected=$(tools/release/buildTools.py build/win64 build/win32 |
    sed -n 's/^[^:]*: \(C++ compiler\|linker\): //p')
for program in $expected cmake ninja osslsigncode python3; do
    path=$(realpath -e -q "$(command -v "$program")")
    grep -qxF "$path" <<<"$ran"
    result $? "strace saw no $program ($path) among the $started programs started"
done
written=$(holders "$work" build/package dist)
[ -z "$written" ]
result $? "the password appears in the log or the package's work folder: $written"
[ -z "$(ls -A "$work/tmp")" ]
result $? "files left in the temporary folder: $(ls -A "$work/tmp")"

zip=$(ls "$work"/dist/qvdorvaxu-*-windows.zip)
unzip -q "$zip" -d "$work/unpacked"
root=$(ls -d "$work"/unpacked/*)
version=${root##*/qvdorvaxu-}
version=${version%-windows}
(cd "$root" && sha256sum --quiet -c SHA256SUMS)
result $? "SHA256SUMS holds the signed files' sums"
tests/package/spdxCheck.py "$root" "$version" >"$work/spdx.log"
result $? "the signed package's bill of materials: $(grep FAILED "$work/spdx.log")"
verify() {
    osslsigncode verify -in "$1" -CAfile "$work/certificate.pem" -TSA-CAfile "$work/tsa/tsa.crt" \
        >"$work/verify.log" 2>&1
}
shipped="x64/qvdorvaxu.dll x64/qvpxie.exe x86/qvdorvaxu.dll x86/qvpxie.exe
    simulator/qvsim-setup.exe simulator/qvsim.sys"
for file in $shipped; do
    verify "$root/$file" && grep -q "^Signature verification: ok" "$work/verify.log" &&
        grep -q "^Timestamp Server Signature verification: ok" "$work/verify.log"
    result $? "$file verifies against the test certificate, time-stamped: $(tail -n 3 "$work/verify.log")"
done

# One byte of the DLL's code changed.
offset=$((0x$(x86_64-w64-mingw32-objdump -h "$root/x64/qvdorvaxu.dll" |
    awk '$2 == ".text" { print $6 }') + 100))
python3 -c 'import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[int(sys.argv[3])] ^= 1
open(sys.argv[2], "wb").write(data)' "$root/x64/qvdorvaxu.dll" "$work/tampered.dll" "$offset"
! cmp -s "$root/x64/qvdorvaxu.dll" "$work/tampered.dll" && ! verify "$work/tampered.dll" &&
    grep -q "MISMATCH" "$work/verify.log"
result $? "a DLL with one byte changed at $offset fails verification"

# --timestamp-optional: the server not reached, the files signed without.
TMPDIR=$work/tmp tools/package.sh --reuse --sign "$secrets/test.pfx" \
    --timestamp http://127.0.0.1:9/ --timestamp-optional --output "$work/optional" \
    >"$work/optional.log" 2>&1
result $? "tools/package.sh --timestamp-optional (log: $work/optional.log)"
[ "$(grep -c "did not time-stamp" "$work/optional.log")" -eq 1 ] &&
    grep -q "the time-stamp server http://127.0.0.1:9/ did not time-stamp qvdorvaxu.dll: .*(Connection refused.*); with --timestamp-optional, it and the files after it are signed without a time-stamp" \
        "$work/optional.log" &&
    grep -q "signed 6 files with test.pfx, 0 of them with a time-stamp" "$work/optional.log"
result $? "the signatures without a time-stamp are named once: $(grep -i time-stamp "$work/optional.log")"
unzip -q "$work"/optional/qvdorvaxu-*-windows.zip -d "$work/optionalUnpacked"
for file in $shipped; do
    verify "$work"/optionalUnpacked/*/"$file" &&
        grep -q "^Signature verification: ok" "$work/verify.log" &&
        ! grep -q "^Timestamp Server Signature" "$work/verify.log"
    result $? "$file is signed, without a time-stamp: $(tail -n 3 "$work/verify.log")"
done

# The unsigned package of the same build: its bill of materials describes
# other files, under a namespace of its own.
tools/package.sh --reuse --output "$work/unsigned" >"$work/unsigned.log" 2>&1 &&
    unzip -q "$work"/unsigned/qvdorvaxu-*-windows.zip -d "$work/unsignedUnpacked"
result $? "the unsigned package (log: $work/unsigned.log)"
namespace() { sed -n 's/^ *"documentNamespace": *"\(.*\)",$/\1/p' "$1"/*/qvdorvaxu.spdx.json; }
signedNamespace=$(namespace "$work/unpacked")
unsignedNamespace=$(namespace "$work/unsignedUnpacked")
[ -n "$signedNamespace" ] && [ -n "$unsignedNamespace" ] &&
    [ "$signedNamespace" != "$unsignedNamespace" ]
result $? "the signed and unsigned namespaces differ: $signedNamespace, $unsignedNamespace"

# A slow signing step, killed with SIGKILL while it runs: an osslsigncode
# ahead on PATH that waits in place of signing.
cat >"$work/slow/osslsigncode" <<'EOF'
#!/bin/sh
echo $$ >"$QV_SIGNING_PID"
exec sleep 600
EOF
chmod +x "$work/slow/osslsigncode"
touch "$work/started"
PATH=$work/slow:$PATH QV_SIGNING_PID=$work/signing.pid TMPDIR=$work/tmp tools/package.sh --reuse \
    --sign "$secrets/test.pfx" --output "$work/killed" >"$work/killed.log" 2>&1 &
package=$!
for _ in $(seq 1200); do
    [ -s "$work/signing.pid" ] && break
    kill -0 "$package" 2>/dev/null || break
    sleep 0.1
done
signing=$(cat "$work/signing.pid" 2>/dev/null)
[ -n "$signing" ]
result $? "the slow signing step did not start (log: $work/killed.log)"
kill -KILL "$package"
wait "$package" 2>/dev/null
[ -n "$signing" ] && kill "$signing"
written=$(find "$work" build dist /tmp /var/tmp /dev/shm -xdev -type f -newer "$work/started" \
    -print0 2>/dev/null | xargs -0 -r grep -lF "$QVDORVAXU_SIGN_PASSWORD" 2>/dev/null)
[ -z "$written" ]
result $? "files with the password after a SIGKILL while signing: $written"

# A wrong password: no package, and the one made before is gone too.
touch "$work/failed/$(basename "$zip")"
QVDORVAXU_SIGN_PASSWORD=not-the-password TMPDIR=$work/tmp tools/package.sh --reuse \
    --sign "$secrets/test.pfx" --output "$work/failed" >"$work/wrong.log" 2>&1
code=$?
[ $code -eq 1 ] && [ -z "$(ls -A "$work/failed")" ] && [ -z "$(ls -A "$work/tmp")" ] &&
    grep -q "signing .* failed" "$work/wrong.log"
result $? "a wrong password fails (exit code $code) and leaves nothing"

summary signing
