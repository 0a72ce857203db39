// SPDX-License-Identifier: MIT
#include "simulator/installer/moduleNames.h"

#include <cstdio>

#include "simulator/driver/qvsimParameters.h"

namespace nSetup {

// Derives both names from one formatted string, so a device and its stored key carry the same
// digits.
std::string instanceId(std::size_t index) {
    char id[32];
    std::snprintf(id, sizeof id, QVSIM_DEVICE_PREFIX "%04u", static_cast<unsigned>(index));
    return id;
}

std::string moduleKeyName(std::size_t index) {
    // sizeof counts the terminating zero, hence the - 1: index 7 gives "0007".
    return instanceId(index).substr(sizeof QVSIM_DEVICE_PREFIX - 1);
}

} // namespace nSetup
