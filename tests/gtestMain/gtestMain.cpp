// SPDX-License-Identifier: MIT
// The main of the Windows GoogleTest programs: GoogleMock and GoogleTest as
// gmock_main runs them, once GoogleTest's watcher of the main thread runs.
//
// Wine 8.0's 32-bit loader at times kills a process with SIGSEGV when it
// ends while one of its threads is still starting (seen about once in 250
// runs of a program that creates a thread and returns). GoogleTest on
// Windows starts a watcher thread on a thread's first use of its
// thread-local records (SCOPED_TRACE, a failure), so a short test that uses
// SCOPED_TRACE on the main thread could end the process just then. The main
// thread's watcher is therefore started here, and main goes on once it runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

namespace {

std::atomic<long> threadsAttached{0};

void NTAPI noteThreadAttach(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) {
        threadsAttached.fetch_add(1);
    }
}

// The loader calls it among the program's TLS callbacks: in each new thread,
// once the thread runs Windows code.
extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK qvNoteThreadAttach =
    noteThreadAttach;

void startMainThreadWatcher() {
    const long before = threadsAttached.load();
    { testing::ScopedTrace trace(__FILE__, __LINE__, "starting GoogleTest's thread watcher"); }
    for (int waited = 0; waited < 10000 && threadsAttached.load() == before; ++waited) {
        Sleep(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    startMainThreadWatcher();
    return RUN_ALL_TESTS();
}
