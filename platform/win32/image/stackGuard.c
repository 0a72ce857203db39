// SPDX-License-Identifier: MIT
// The stack protector's guard and its failure, linked into every Windows
// image of ours (GCC's libssp would bring libssp-0.dll). Functions built
// with -fstack-protector-strong keep a copy of __stack_chk_guard beside
// their arrays and call __stack_chk_fail when it changed before they
// return.
//
// The guard starts at the value the PE format defines as a default
// security cookie, and the load-configuration directory
// (loadConfiguration.S) names it: the loader replaces that value with a
// random one before the image's entry point runs. Where a loader did not,
// the first constructor of the image mixes one of its own from the clock,
// the process and thread numbers and the stack's address, as the security
// cookie of Microsoft's C runtime does. A smashed guard ends the process at
// once with a fail-fast (FAST_FAIL_STACK_COOKIE_CHECK_FAILURE), which no
// exception handler of the host can intercept; where the processor has no
// fail-fast, TerminateProcess with STATUS_STACK_BUFFER_OVERRUN.
#include <windows.h>

#if defined(_WIN64)
#define QV_DEFAULT_GUARD 0x00002B992DDFA232ull
#else
#define QV_DEFAULT_GUARD 0xBB40E64Eul
#endif

#define QV_FAST_FAIL_AVAILABLE 23                 /* PF_FASTFAIL_AVAILABLE */
#define QV_FAST_FAIL_STACK_COOKIE_CHECK_FAILURE 2 /* FAST_FAIL_... */
#define QV_STATUS_STACK_BUFFER_OVERRUN 0xC0000409u

/* The guard is a number the compiler keeps in a pointer. */
/* NOLINTNEXTLINE(performance-no-int-to-ptr) */
void* __stack_chk_guard = (void*)(UINT_PTR)QV_DEFAULT_GUARD;

__attribute__((noreturn)) void __stack_chk_fail(void);

__attribute__((noreturn)) void __stack_chk_fail(void) {
    if (IsProcessorFeaturePresent(QV_FAST_FAIL_AVAILABLE)) {
        __asm__ volatile("int $0x29" : : "c"(QV_FAST_FAIL_STACK_COOKIE_CHECK_FAILURE) : "memory");
    }
    TerminateProcess(GetCurrentProcess(), QV_STATUS_STACK_BUFFER_OVERRUN);
    for (;;) {
        Sleep(INFINITE);
    }
}

// Runs before every other constructor of the image, and before any of its
// protected functions (this one is not).
__attribute__((constructor(101), no_stack_protector)) static void seedStackGuard(void) {
    if ((UINT_PTR)__stack_chk_guard != (UINT_PTR)QV_DEFAULT_GUARD && __stack_chk_guard != NULL) {
        return; // the loader gave it its value
    }
    FILETIME now;
    LARGE_INTEGER counter;
    GetSystemTimeAsFileTime(&now);
    QueryPerformanceCounter(&counter);
    UINT_PTR guard = (UINT_PTR)now.dwLowDateTime ^ ((UINT_PTR)now.dwHighDateTime << 7);
    guard ^= (UINT_PTR)GetCurrentProcessId() << 16;
    guard ^= (UINT_PTR)GetCurrentThreadId();
    guard ^= (UINT_PTR)counter.QuadPart ^ (UINT_PTR)((ULONGLONG)counter.QuadPart >> 32);
    guard ^= (UINT_PTR)&guard;
    guard ^= (UINT_PTR)GetTickCount64() << 3;
    if (guard == (UINT_PTR)QV_DEFAULT_GUARD || guard == 0) {
        guard ^= (UINT_PTR)0x4711u;
    }
    /* NOLINTNEXTLINE(performance-no-int-to-ptr): a number, as above */
    __stack_chk_guard = (void*)guard;
}
