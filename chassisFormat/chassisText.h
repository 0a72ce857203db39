// SPDX-License-Identifier: MIT
// Modules as the chassis description text that tChassisDescription reads.
#ifndef QV_CHASSISFORMAT_CHASSISTEXT_H
#define QV_CHASSISFORMAT_CHASSISTEXT_H

#include "chassisFormat/tChassisDescription.h"

#include <string>
#include <vector>

namespace nChassis {

// One object per module, in the order given: description, hardwareId,
// identity (24 bytes in hexadecimal), manufacturer, device, and requests
// only where a request is not answered at once ("pending:<ms>",
// "fail:<NTSTATUS>"). Texts in UTF-8; reads back as the same modules.
std::string chassisText(const std::vector<tModuleDescription>& modules);

} // namespace nChassis

#endif
