// SPDX-License-Identifier: MIT
// The C++ runtime's per-thread exception records (the C++ ABI's
// __cxa_eh_globals), kept through an operating-system thread-local storage
// slot rather than the compiler's emulated thread-local storage, which MinGW
// builds with calls to malloc and abort on a thread's first use. The Windows
// DLL hands these records to the runtime it carries.
#ifndef QVDORVAXU_QUARKS_EXCEPTIONGLOBALS_H
#define QVDORVAXU_QUARKS_EXCEPTIONGLOBALS_H

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// The layout the runtime reads and writes.
struct tExceptionGlobals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

// The calling thread's record, zero-filled when the thread first asks.
// Records come from a small static pool, then from the process heap, and
// are reused once their thread gave them back. Never fails: with no slot or
// no memory left, the threads concerned share one last-resort record.
tExceptionGlobals* threadExceptionGlobals() noexcept;

// The calling thread gives its record back (the loader's thread detach).
void releaseThreadExceptionGlobals() noexcept;

// Frees the heap records and the slot (the loader's process detach); every
// thread then starts afresh.
void releaseAllExceptionGlobals() noexcept;

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
