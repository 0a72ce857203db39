// SPDX-License-Identifier: MIT
// The device interface class under which the peripheral modules' drivers
// register their devices.
#ifndef QVDORVAXU_SOURCE_PERIPHERALMODULECLASS_H
#define QVDORVAXU_SOURCE_PERIPHERALMODULECLASS_H

#include "quarks/tGUID.h"

namespace nQVDORVAX_1_3 {

// {5C043AAF-55D6-E9C5-9D3C-8E4788BC23AE}
constexpr nQVBRIXS100_tGUID kPeripheralModuleInterfaceClass = {
    0x5C043AAF, 0x55D6, 0xE9C5, {0x9D, 0x3C, 0x8E, 0x47, 0x88, 0xBC, 0x23, 0xAE}};

} // namespace nQVDORVAX_1_3

#endif
