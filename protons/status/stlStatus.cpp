// SPDX-License-Identifier: MIT
#include "protons/status/stlStatus.h"

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

void setContainerOutOfMemory(tStatus& status) noexcept {
    QV_SET_STATUS(status, kStatusMemoryFull);
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
