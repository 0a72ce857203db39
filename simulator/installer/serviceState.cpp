// SPDX-License-Identifier: MIT
#include "simulator/installer/serviceState.h"

#include "simulator/driver/qvsimParameters.h"
#include "simulator/installer/tFailure.h"

namespace nSetup {
namespace {

// Polls the service's state until a condition holds. The two exported waits share one loop and
// differ only in the condition they pass; a timeout ends the loop with a tFailure.
constexpr DWORD kPollMilliseconds = 10;

// Any state not listed counts as settled, including values serviceStateName has no name for.
bool isPending(DWORD state) {
    return state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING ||
           state == SERVICE_CONTINUE_PENDING || state == SERVICE_PAUSE_PENDING;
}

template <typename tDone>
DWORD waitUntil(SC_HANDLE service, const char* doing, tDone done) {
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD state = serviceState(service);
        // Tested before the clock, so a service already there returns without sleeping.
        if (done(state)) {
            return state;
        }
        // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 0x20, 32
        // ms.
        if (GetTickCount() - start > kServiceWaitMilliseconds) {
            throw tFailure{std::string(doing) + ": the service " QVSIM_SERVICE_NAME " is " +
                           serviceStateName(state) + " after " +
                           std::to_string(kServiceWaitMilliseconds / 1000) + " s"};
        }
        Sleep(kPollMilliseconds);
    }
}

} // namespace

std::string serviceStateName(DWORD state) {
    switch (state) {
    case SERVICE_STOPPED:
        return "STOPPED";
    case SERVICE_START_PENDING:
        return "START_PENDING";
    case SERVICE_STOP_PENDING:
        return "STOP_PENDING";
    case SERVICE_RUNNING:
        return "RUNNING";
    case SERVICE_CONTINUE_PENDING:
        return "CONTINUE_PENDING";
    case SERVICE_PAUSE_PENDING:
        return "PAUSE_PENDING";
    case SERVICE_PAUSED:
        return "PAUSED";
    default:
        return "state " + std::to_string(state);
    }
}

DWORD serviceState(SC_HANDLE service) {
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service, &status)) {
        failWithLastError("cannot query the service " QVSIM_SERVICE_NAME);
    }
    return status.dwCurrentState;
}

// Returns whichever settled state was reached; the caller must compare it with the one it needs.
DWORD settledServiceState(SC_HANDLE service, const char* doing) {
    return waitUntil(service, doing, [](DWORD state) { return !isPending(state); });
}

// Only the exact state ends this wait: a service that settles in another one is reported at the
// timeout, not sooner.
void waitForServiceState(SC_HANDLE service, DWORD state, const char* doing) {
    waitUntil(service, doing, [state](DWORD current) { return current == state; });
}

} // namespace nSetup
