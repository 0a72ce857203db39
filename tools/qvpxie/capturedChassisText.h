// SPDX-License-Identifier: MIT
// A chassis copy as the chassis description text that qvsim-setup installs.
#ifndef QVDORVAXU_TOOLS_QVPXIE_CAPTUREDCHASSISTEXT_H
#define QVDORVAXU_TOOLS_QVPXIE_CAPTUREDCHASSISTEXT_H

#include "tools/qvpxie/chassisCapture.h"

#include <string>
#include <vector>

namespace nCapture {

// One object per module, in the order given: description, hardwareId,
// identity (24 bytes in hexadecimal), manufacturer, device, and requests
// only where a request failed ("fail:<NTSTATUS>"). Texts in UTF-8.
std::string chassisText(const std::vector<tCapturedModule>& modules);

} // namespace nCapture

#endif
