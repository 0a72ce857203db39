// SPDX-License-Identifier: MIT
// The names module index (0-based, in file order) goes by: its device's
// instance ID, and its key under the stored chassis.
#ifndef QVSIM_INSTALLER_MODULENAMES_H
#define QVSIM_INSTALLER_MODULENAMES_H

#include <cstddef>
#include <string>

namespace nSetup {

std::string instanceId(std::size_t index);
std::string moduleKeyName(std::size_t index);

} // namespace nSetup

#endif
