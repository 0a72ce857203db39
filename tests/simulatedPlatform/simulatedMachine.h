// SPDX-License-Identifier: MIT
// How the parts of the simulated machine reach each other; not for tests.
#ifndef QVDORVAXU_TESTS_SIMULATEDMACHINE_H
#define QVDORVAXU_TESTS_SIMULATEDMACHINE_H

#include "platform/platform.h"
#include "tests/simulatedPlatform/simulatedPlatform.h"

#include <cstdint>

namespace nSimulation {
namespace nMachine {

// Counts a call of the operation; true, with the value, when a failure was
// injected for this occurrence. Takes the machine's lock only for itself.
bool takeInjection(tOperation operation, std::uint32_t& value);

// Forgets the device tree, the drivers, the sets and the files; keeps the
// blocks.
void resetDevices();

// Closes a device file; false when the handle is not a device file's.
bool closeDeviceFile(nPlatform::tHandle handle);

} // namespace nMachine
} // namespace nSimulation

#endif
