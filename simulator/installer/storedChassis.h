// SPDX-License-Identifier: MIT
// The installed chassis as kept in the registry, under the driver's service
// key: one key per module (named by moduleKeyName) holding the values its
// device is created from.
#ifndef QVSIM_INSTALLER_STOREDCHASSIS_H
#define QVSIM_INSTALLER_STOREDCHASSIS_H

#include <cstddef>

#include "chassisFormat/tChassisDescription.h"
#include "simulator/driver/qvsimParameters.h"

namespace nSetup {

// Under HKEY_LOCAL_MACHINE.
inline constexpr const char* kChassisKey =
    "SYSTEM\\CurrentControlSet\\Services\\" QVSIM_SERVICE_NAME "\\Chassis";

void storeChassis(const nChassis::tChassisDescription& chassis);

// The number of modules of the installed chassis.
std::size_t installedModuleCount();

} // namespace nSetup

#endif
