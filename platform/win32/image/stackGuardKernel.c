// SPDX-License-Identifier: MIT
// The stack protector's guard and failure of the kernel driver: as
// stackGuard.c, but a smashed guard stops the system with the bug check
// Windows gives for it (DRIVER_OVERRAN_STACK_BUFFER). The kernel's loader
// gives the guard its random value through the load-configuration
// directory before DriverEntry runs. (Declared here: wdm.h's inline
// functions would be defined twice in the driver.)
#include <stdint.h>

#define QV_DRIVER_OVERRAN_STACK_BUFFER 0xF7u

__declspec(dllimport)
    __attribute__((noreturn)) void KeBugCheckEx(unsigned long code, uintptr_t parameter1,
                                                uintptr_t parameter2, uintptr_t parameter3,
                                                uintptr_t parameter4);

/* The guard is a number the compiler keeps in a pointer. */
/* NOLINTNEXTLINE(performance-no-int-to-ptr) */
void* __stack_chk_guard = (void*)(uintptr_t)0x00002B992DDFA232ull;

__attribute__((noreturn)) void __stack_chk_fail(void);

__attribute__((noreturn)) void __stack_chk_fail(void) {
    KeBugCheckEx(QV_DRIVER_OVERRAN_STACK_BUFFER, (uintptr_t)__builtin_frame_address(0),
                 (uintptr_t)__stack_chk_guard, 0, 0);
}
