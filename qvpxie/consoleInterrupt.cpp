// SPDX-License-Identifier: MIT
#include "qvpxie/consoleInterrupt.h"

#include <atomic>

#include <windows.h>

namespace {

std::atomic<bool> interruptSeen{false};

// The first interrupt ends the command at its next pause; a second one, for
// a step that does not end, is left to the system's handler, which ends the
// process.
BOOL WINAPI onInterrupt(DWORD) {
    return interruptSeen.exchange(true) ? FALSE : TRUE;
}

} // namespace

tConsoleInterrupt::tConsoleInterrupt() {
    SetConsoleCtrlHandler(onInterrupt, TRUE);
}

tConsoleInterrupt::~tConsoleInterrupt() {
    SetConsoleCtrlHandler(onInterrupt, FALSE);
}

bool tConsoleInterrupt::interrupted() const {
    return interruptSeen;
}

bool tConsoleInterrupt::pause(unsigned long long milliseconds,
                              const std::function<bool()>& timeIsUp) const {
    const ULONGLONG due = GetTickCount64() + milliseconds;
    while (!interruptSeen && !timeIsUp() && GetTickCount64() < due) {
        Sleep(20);
    }
    return !interruptSeen && !timeIsUp();
}
