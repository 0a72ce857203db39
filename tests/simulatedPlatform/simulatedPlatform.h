// SPDX-License-Identifier: MIT
// Control of the simulated machine that stands in for the operating system
// in the tests: failure injection by operation and occurrence, counters of
// what is open, the captured debugger output, and settable clock and thread
// values.
#ifndef QVDORVAXU_TESTS_SIMULATEDPLATFORM_H
#define QVDORVAXU_TESTS_SIMULATEDPLATFORM_H

#include "platform/platform.h"

#include <cstdint>
#include <string>

namespace nSimulation {

enum class tOperation : unsigned {
    createMutex,               // injected value: the error number
    waitForMutex,              // injected value: a nPlatform::tWaitResult
    initializeCriticalSection, // injected value: ignored (low memory)
    enterCriticalSection,      // injected value: ignored (low memory)
    // Device installation, device files and memory: injected value: the
    // error number (see simulatedDevices.h).
    openInterfaceDeviceSet,
    openAllClassesDeviceSet,
    enumerateDevice,
    readDeviceProperty,
    enumerateInterface,
    readInterfaceDetail,
    openDeviceFile,
    deviceIoControl,
    waitForRequest, // the pending request then completes with that error
    allocateLocal,
    allocateHeap,
    allocatePrivate,
    readDeviceInstanceId,
    readInterfaceDeviceText,
    count
};

// Forgets injections, counters and captured output; puts the clock back.
// Forgets the device tree, the drivers and all they had open, too, but not
// the memory blocks the library holds.
void reset();

// Makes the occurrence-th call from now (from 1; since the last reset when
// nothing was called since) of the operation fail with the given value
// instead of doing its work.
void injectFailure(tOperation operation, unsigned occurrence, std::uint32_t value);
// As the error number of an injected failure: the call fails and leaves
// lastError() as it was, an error number of no call of its own.
constexpr std::uint32_t kKeepLastError = 0xFFFFFFFFu;

// Calls of the operation since the last reset.
unsigned callCount(tOperation operation);

// Mutex handles created and not yet closed, and of those the ones held.
int openMutexCount();
int heldMutexCount();

// Critical sections initialised and not yet deleted.
int liveCriticalSectionCount();
// Leaves of a critical section by a thread that did not hold it.
int criticalSectionMisuseCount();

// Debugger output since the last take (or reset); taking clears it.
std::string takeDebugOutput();

// The error number that nPlatform::lastError() gives on the calling thread.
void setLastError(std::uint32_t error);
std::uint32_t lastErrorOfThread();

void setTickCount(std::uint32_t milliseconds);
void setClockInterval(std::uint32_t hundredNanoseconds);

// Called by the breakpoint trap once it has shown the debugger output, before
// the fatal stop ends the process; a fuzz target aborts there so that its
// fuzzer keeps the input. Null (the default) calls nothing. Not undone by
// reset().
void setBreakpointHandler(void (*handler)());

} // namespace nSimulation

#endif
