#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The hardening marks of each shipped image, as a Windows security review
# reads them (llvm-readobj), and what it imports:
#   --file-headers     DYNAMIC_BASE (ASLR), NX_COMPAT (DEP), GUARD_CF;
#                      on x64 HIGH_ENTROPY_VA, on x86 NO_SEH (no structured
#                      exception handler, so no SafeSEH table is needed)
#   --coff-load-config a load-configuration directory whose GuardFlags say
#                      CF_INSTRUMENTED and CF_FUNCTION_TABLE_PRESENT, a
#                      guard function table that is not empty, and a
#                      SecurityCookie: the stack protector's guard, at the
#                      address the link map gives __stack_chk_guard (with
#                      __stack_chk_fail linked in)
#   --coff-imports     no libssp-0.dll (the protector's code is linked in),
#                      none of GCC's or winpthreads' DLLs; the DLL no C
#                      runtime (msvcrt.dll, ucrtbase.dll, api-ms-win-crt-*);
#                      the driver the kernel's own only
# Each missing mark fails, named with the image.
# usage: hardeningTest.sh LINK_MAP_DIR IMAGE...
set -uo pipefail
maps=$1
shift
readobj=llvm-readobj-16
failed=0
fail() {
    echo "FAILED: $1"
    failed=1
    imageFailed=1
}

for image in "$@"; do
    name=$(basename "$image")
    imageFailed=0
    headers=$("$readobj" --file-headers "$image") || { fail "$name cannot be read"; continue; }
    machine=$(sed -n 's/^Arch: //p' <<<"$headers")
    marks=(DYNAMIC_BASE NX_COMPAT GUARD_CF)
    if [ "$machine" = x86_64 ]; then
        marks+=(HIGH_ENTROPY_VA)
    else
        marks+=(NO_SEH)
    fi
    for mark in "${marks[@]}"; do
        grep -q "IMAGE_DLL_CHARACTERISTICS_$mark " <<<"$headers" || fail "$name lacks $mark"
    done

    map=$maps/$name.map
    guard=$(awk '$NF == "__stack_chk_guard" || $NF == "___stack_chk_guard" { print $1; exit }' \
        "$map" 2>/dev/null)
    if [ -z "$guard" ] || ! grep -qE ' _?__stack_chk_fail$' "$map"; then
        fail "$name: no stack protector linked in (no __stack_chk_guard and __stack_chk_fail in $map)"
    fi
    config=$("$readobj" --coff-load-config "$image")
    count=0
    if ! grep -q '^LoadConfig \[' <<<"$config"; then
        fail "$name has no load-configuration directory"
    else
        for flag in CF_INSTRUMENTED CF_FUNCTION_TABLE_PRESENT; do
            grep -q "^    $flag " <<<"$config" || fail "$name: GuardFlags lack $flag"
        done
        count=$(sed -n 's/^  GuardCFFunctionCount: //p' <<<"$config")
        [ "${count:-0}" -gt 0 ] || fail "$name: the guard function table is empty"
        cookie=$(sed -n 's/^  SecurityCookie: 0x//p' <<<"$config")
        base=$(sed -n 's/^  ImageBase: 0x//p' <<<"$headers")
        if [ -n "$guard" ] && { [ -z "$cookie" ] || [ $((0x$cookie - 0x$base)) -ne $((0x$guard)) ]; }; then
            fail "$name: SecurityCookie 0x${cookie:-0} is not the stack protector's guard (RVA 0x$guard)"
        fi
    fi

    imports=$("$readobj" --coff-imports "$image" | sed -n 's/^  Name: //p' | tr '[:upper:]' '[:lower:]')
    for dll in $imports; do
        case "$dll" in
        libssp* | libgcc* | libstdc++* | libwinpthread*) fail "$name imports $dll" ;;
        msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*)
            [ "$name" != qvdorvaxu.dll ] || fail "$name imports the C runtime's $dll"
            ;;
        esac
        case "$name:$dll" in
        *.sys:ntoskrnl.exe | *.sys:hal.dll) ;;
        *.sys:*) fail "$name imports $dll, which is not the kernel's" ;;
        esac
    done
    [ $imageFailed -eq 0 ] && echo "ok: $name ($machine): ${marks[*]}, $count guarded" \
        "functions, SecurityCookie the stack guard; imports: $(tr '\n' ' ' <<<"$imports")"
done
exit $failed
