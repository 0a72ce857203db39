// SPDX-License-Identifier: MIT
// Installing a chassis as a whole (the driver, the stored chassis and one
// device per module) and removing it again.
#ifndef QVSIM_INSTALLER_CHASSISINSTALLATION_H
#define QVSIM_INSTALLER_CHASSISINSTALLATION_H

#include "chassisFormat/tChassisDescription.h"

namespace nSetup {

// Replaces any installed chassis with this one; returns when every module's
// interface is present.
void installChassis(const nChassis::tChassisDescription& chassis);

// Everything an earlier install left: devices, the stored chassis, the driver.
void removeChassis(bool keepService);

} // namespace nSetup

#endif
