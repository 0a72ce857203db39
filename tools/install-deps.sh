#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and testing need on Debian, if anything is missing:
# CMake and Ninja, g++, GoogleTest (built, and its sources for the Windows
# builds) and Google Benchmark, clang-tidy and cppcheck, MinGW-w64 (posix
# threads, and its x64 DDK headers and kernel import libraries for the
# simulated module driver) and Wine for x64 and x86 with its preloaders (the
# i386 architecture is added for wine32; Debian only suggests the
# preloaders, so --no-install-recommends would leave them out, and without
# them Wine at times cannot start a program); clang with its sanitizer and
# libFuzzer runtimes and the LLVM symbolizer for the fuzz targets, and
# Valgrind; for the release: llvm-dlltool (llvm) for the MSVC-style import
# library, lld-link (lld) for the host built for the MSVC ABI, clang-format
# for the format check, Python for the package's zip, notices check and bill
# of materials, unzip and pkgconf for its test, osslsigncode and openssl for
# its signature and the signing test's certificate, strace for the signing
# test's look at every program's environment; jq for the tests that
# read the host tool's JSON; promtool checks qvpxie metrics' output and
# tests the alerting rules (Debian has no package of promtool alone: its
# prometheus brings the server too, about 100 MB, and on a machine run by
# systemd starts it; `systemctl disable --now prometheus` stops it). The Windows binaries are built by
# clang 16 and linked by lld 16 in MinGW mode (clang-16, lld-16), whose
# LLVM tools (llvm-16: llvm-windres, llvm-ar, llvm-readobj,
# llvm-symbolizer, llvm-pdbutil) compile their resources and check their
# hardening and PDBs. shellcheck checks the shell scripts; Google
# Benchmark's compare.py (libbenchmark-tools) and the SciPy it needs
# compare benchmark runs.
# Uses sudo when not run as root.
set -euo pipefail

packages=(cmake ninja-build g++ googletest libgmock-dev libbenchmark-dev clang-tidy cppcheck binutils
    mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-x86-64-dev
    wine wine64 wine32:i386 wine64-preloader wine32-preloader:i386 util-linux
    clang libclang-rt-dev llvm valgrind lld clang-format python3 unzip pkgconf osslsigncode
    openssl strace git jq prometheus clang-16 lld-16 llvm-16 shellcheck libbenchmark-tools
    python3-scipy)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
fi
as_root apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
