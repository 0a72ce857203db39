#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the DLL's export table (names and ordinals) and import table (only
# system DLLs) from its headers, and that its symbol table holds nothing of
# emulated thread-local storage (MinGW's thread_local, which calls malloc and
# abort on a thread's first use) nor of the C++ exception machinery, which
# needs memory, locks and per-thread records when memory has run out: the
# C++ ABI's runtime functions (__cxa_allocate_exception, __cxa_throw, ...),
# libstdc++'s emergency pool, the unwinder and its personality routine, and
# the winpthreads mutexes that libstdc++'s __gthread locks stand on. With
# --stripped, for the DLL as shipped, the tables only, and that it has no
# symbol table left.
# usage: checkDllTables.sh [--stripped] OBJDUMP DLL
set -euo pipefail
stripped=false
if [ "$1" = --stripped ]; then
    stripped=true
    shift
fi
objdump=$1
dll=$2

expected_exports='301 PXISA_PeripheralModule_GetCount
302 PXISA_PeripheralModule_GetName
303 PXISA_PeripheralModule_GetInformation
304 qvPeripheralModule_UpdateCache
305 qvPeripheralModule_GetCount_NoCache'
allowed_imports='KERNEL32.dll msvcrt.dll SETUPAPI.dll'

headers=$("$objdump" -p "$dll")

# Ordinal = the table's ordinal base + the index the name table gives.
exports=$(printf '%s\n' "$headers" | awk '
    /Export Address Table -- Ordinal Base/ { base = $NF }
    /^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
    names && /^[[:space:]]*$/ { names = 0 }
    names { gsub(/[][]/, " "); print base + $1, $2 }' | sort)
status=0
if [ "$exports" != "$expected_exports" ]; then
    echo "export table differs from the expected one:"
    diff <(printf '%s\n' "$expected_exports") <(printf '%s\n' "$exports") || true
    status=1
fi

imports=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
for name in $imports; do
    case " $allowed_imports " in
    *" $name "*) ;;
    *)
        echo "unexpected import: $name"
        status=1
        ;;
    esac
done
[ -n "$imports" ] || { echo "no import table found"; status=1; }

symbols=$("$objdump" -t "$dll")
forbidden='__emutls __cxa_ emergency_pool __gxx_personality _Unwind_ __gthr pthread_'
if $stripped; then
    if grep -q 'PXISA_PeripheralModule_GetCount' <<<"$symbols"; then
        echo "the DLL still has its symbol table"
        status=1
    fi
elif ! grep -q 'PXISA_PeripheralModule_GetCount' <<<"$symbols"; then
    echo "no symbol table: what the DLL holds cannot be looked for"
    status=1
else
    names=$(awk 'NF > 0 { print $NF }' <<<"$symbols")
    for pattern in $forbidden; do
        found=$(grep -F -- "$pattern" <<<"$names" | sort -u || true)
        if [ -n "$found" ]; then
            echo "the DLL holds $pattern:"
            head -5 <<<"$found"
            status=1
        fi
    done
fi

[ $status -eq 0 ] && echo "exports and imports as expected:" && printf '%s\n' "$exports" "imports: $imports"
exit $status
