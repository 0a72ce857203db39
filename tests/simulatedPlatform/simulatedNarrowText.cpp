// SPDX-License-Identifier: MIT
// The simulated machine narrows driver texts as the "C" locale does.
#include "tests/simulatedPlatform/simulatedNarrowText.h"
#include "platform/platform.h"

namespace nPlatform {

void narrowText(const char16_t* units, std::size_t unitCount, char* text,
                std::size_t maxBytes) noexcept {
    nSimulation::narrowTextInCLocale(units, unitCount, text, maxBytes);
}

} // namespace nPlatform
