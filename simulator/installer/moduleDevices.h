// SPDX-License-Identifier: MIT
// The modules' root-enumerated devices: creating one from the stored
// chassis, removing them, waiting for their interfaces, and taking a module
// out of the running chassis and back.
#ifndef QVSIM_INSTALLER_MODULEDEVICES_H
#define QVSIM_INSTALLER_MODULEDEVICES_H

#include <cstddef>
#include <vector>

namespace nSetup {

// Creates module index's device from the installed chassis, with its parameters.
void createDevice(std::size_t index);
void removeAllModules();

// Waits until each module in indices has an interface (present) or has none.
void waitForInterfaces(const std::vector<std::size_t>& indices, bool present);

void unplugModule(std::size_t index);
void plugModule(std::size_t index);

} // namespace nSetup

#endif
