// SPDX-License-Identifier: MIT
// The C++ runtime's per-thread exception records for the Windows DLL. The
// runtime's own definitions of these two functions keep the records in
// emulated thread-local storage; defined here, the linker takes these
// instead, and the DLL carries no emulated thread-local storage at all.
#include "quarks/exceptionGlobals.h"

extern "C" {

void* __cxa_get_globals() noexcept;
void* __cxa_get_globals_fast() noexcept;

void* __cxa_get_globals() noexcept {
    return nQVDORVAX_1_3::nQVBRIX000::threadExceptionGlobals();
}

void* __cxa_get_globals_fast() noexcept {
    return nQVDORVAX_1_3::nQVBRIX000::threadExceptionGlobals();
}

} // extern "C"
