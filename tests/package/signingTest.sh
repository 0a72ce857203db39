#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Authenticode signing of the package (tools/package.sh --sign), with a
# throw-away self-signed certificate made here: every DLL, program and the
# driver verifies against that certificate (osslsigncode verify), a byte
# changed in one makes it fail; with a time-stamp server that cannot be
# reached the files are signed without a time-stamp, and say so; the
# password appears in no output and no file is left behind; SHA256SUMS
# holds the signed files' sums. A wrong password fails with no package left,
# and the package of the same version made before is gone.
# usage: signingTest.sh   (after the presets' Windows builds: --reuse)
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
# shellcheck source=tools/need-tools.sh
. tools/need-tools.sh
needTools osslsigncode openssl unzip
work=$(pwd)/build/signing-test
rm -rf "$work"
mkdir -p "$work/tmp" "$work/failed"
secrets=$(mktemp -d)
trap 'rm -rf "$secrets"' EXIT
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

# Nothing answers on port 1 of this machine: the time-stamp server is not
# reached.
TMPDIR=$work/tmp tools/package.sh --reuse --sign "$secrets/test.pfx" \
    --timestamp http://127.0.0.1:1/ --output "$work/dist" >"$work/package.log" 2>&1
result $? "tools/package.sh --sign (log: $work/package.log)"
! grep -rqF "$QVDORVAXU_SIGN_PASSWORD" "$work/package.log" build/package
result $? "the password appears in the log or the package's work folder"
[ -z "$(ls -A "$work/tmp")" ]
result $? "files left in the temporary folder: $(ls -A "$work/tmp")"
grep -q "time-stamp server http://127.0.0.1:1/ not reached: qvdorvaxu.dll is signed without a time-stamp" \
    "$work/package.log"
result $? "the signatures without a time-stamp are named"

zip=$(ls "$work"/dist/qvdorvaxu-*-windows.zip)
unzip -q "$zip" -d "$work/unpacked"
root=$(ls -d "$work"/unpacked/*)
(cd "$root" && sha256sum --quiet -c SHA256SUMS)
result $? "SHA256SUMS holds the signed files' sums"
verify() { osslsigncode verify -in "$1" -CAfile "$work/certificate.pem" >"$work/verify.log" 2>&1; }
for file in x64/qvdorvaxu.dll x64/qvpxie.exe x86/qvdorvaxu.dll x86/qvpxie.exe \
    simulator/qvsim-setup.exe simulator/qvsim.sys; do
    verify "$root/$file" && grep -q "^Signature verification: ok" "$work/verify.log"
    result $? "$file verifies against the test certificate: $(tail -n 3 "$work/verify.log")"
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

# A wrong password: no package, and the one made before is gone too.
touch "$work/failed/$(basename "$zip")"
QVDORVAXU_SIGN_PASSWORD=not-the-password TMPDIR=$work/tmp tools/package.sh --reuse \
    --sign "$secrets/test.pfx" --output "$work/failed" >"$work/wrong.log" 2>&1
code=$?
[ $code -eq 1 ] && [ -z "$(ls -A "$work/failed")" ] && [ -z "$(ls -A "$work/tmp")" ] &&
    grep -q "signing .* failed" "$work/wrong.log"
result $? "a wrong password fails (exit code $code) and leaves nothing"

summary signing
