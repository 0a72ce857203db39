// SPDX-License-Identifier: MIT
// The driver's service as the service control manager reports it: its
// state by name, and bounded waits for it to settle or to reach a state.
// Wine's service control manager gives up on a request to a service after
// its pipe timeout (10 s unless ServicesPipeTimeout says otherwise) and
// then loses track of the service; every wait here has a bound of its own,
// and a failure says which state the service was left in.
#ifndef QVSIM_INSTALLER_SERVICESTATE_H
#define QVSIM_INSTALLER_SERVICESTATE_H

#include <string>

#include <windows.h>

namespace nSetup {

// How long qvsim-setup waits for the driver's service to change its state.
constexpr DWORD kServiceWaitMilliseconds = 30000;

// "RUNNING", "STOP_PENDING", ..., or "state N" for a number Windows does not name.
std::string serviceStateName(DWORD state);

DWORD serviceState(SC_HANDLE service);

// Waits while the service is START_PENDING, STOP_PENDING, CONTINUE_PENDING
// or PAUSE_PENDING; returns the state it settled in. Throws, naming the
// state, when it does not settle within kServiceWaitMilliseconds.
DWORD settledServiceState(SC_HANDLE service, const char* doing);

// Waits until the service is in state; throws, naming the state it is in,
// when it is not within kServiceWaitMilliseconds.
void waitForServiceState(SC_HANDLE service, DWORD state, const char* doing);

} // namespace nSetup

#endif
