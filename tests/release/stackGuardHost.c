/* SPDX-License-Identifier: MIT */
/* A smashed stack guard ends the process at once: this program, built as
 * every Windows image of the library is (-fstack-protector-strong, the
 * guard and failure of platform/win32/image/stackGuard.c), starts itself
 * with "smash N", which writes N bytes into a 16-byte array on the stack,
 * past its end into the guard beside it; the function's check before it
 * returns must end the child with STATUS_STACK_BUFFER_OVERRUN (0xC0000409)
 * before it writes "returned". With "smash 16", which stays inside the
 * array, the child returns and ends with 0. The guard itself no longer has
 * the PE format's default value: the loader or the image's first
 * constructor gave it one. Exit code 0 when all of this holds. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

extern void* __stack_chk_guard;

/* Through a volatile pointer, so that the compiler sees no overflow. */
static void (*volatile fill)(char* bytes, size_t count) = NULL;

static void fillBytes(char* bytes, size_t count) {
    memset(bytes, 'A', count);
}

static __attribute__((noinline)) int smash(size_t count) {
    char bytes[16];
    fill(bytes, count);
    return bytes[0];
}

/* Runs this program with "smash COUNT"; its exit code. */
static DWORD child(unsigned count) {
    char program[MAX_PATH];
    char line[MAX_PATH + 32];
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    DWORD code = 1;
    if (GetModuleFileNameA(NULL, program, sizeof program) == 0) {
        return code;
    }
    snprintf(line, sizeof line, "\"%s\" smash %u", program, count);
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessA(program, line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        printf("FAILED: CreateProcess: error %lu\n", (unsigned long)GetLastError());
        return code;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

int main(int argc, char** argv) {
    const DWORD overrun = 0xC0000409u;
    DWORD code;
    int failed = 0;
    fill = fillBytes;
    if (argc == 3 && strcmp(argv[1], "smash") == 0) {
        int first = smash((size_t)strtoul(argv[2], NULL, 10));
        printf("returned %d\n", first);
        fflush(stdout);
        return 0;
    }
#if defined(_WIN64)
    if ((UINT_PTR)__stack_chk_guard == (UINT_PTR)0x00002B992DDFA232ull) {
#else
    if ((UINT_PTR)__stack_chk_guard == (UINT_PTR)0xBB40E64Eul) {
#endif
        printf("FAILED: the stack guard has the default value: nothing seeded it\n");
        failed = 1;
    }
    code = child(16);
    if (code != 0) {
        printf("FAILED: writing the 16 bytes of the array ended the child with 0x%08lX\n",
               (unsigned long)code);
        failed = 1;
    }
    code = child(48);
    if (code != overrun) {
        printf("FAILED: writing 48 bytes into a 16-byte array ended the child with 0x%08lX, "
               "not 0x%08lX (STATUS_STACK_BUFFER_OVERRUN)\n",
               (unsigned long)code, (unsigned long)overrun);
        failed = 1;
    }
    if (!failed) {
        printf("ok: the guard is seeded; a smashed one ends the process with 0x%08lX; an intact "
               "one returns\n",
               (unsigned long)overrun);
    }
    return failed;
}
