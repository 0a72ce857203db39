// SPDX-License-Identifier: MIT
#include "tools/qvpxie/capturedChassisText.h"

#include "simulator/installer/unicodeText.h"
#include "tools/qvpxie/jsonText.h"

#include <cstdio>

namespace nCapture {

namespace {

// Builds the chassis description as JSON text by joining strings. Each module becomes one object,
// its UTF-16 texts converted to UTF-8 and then quoted, while the identity and the failed requests
// come from helpers that return the inner text without its enclosing quotes or braces. The result
// depends only on the modules passed in and their order.
std::string quoted(const std::u16string& text) {
    return nJsonText::quotedUtf8(nChassis::toUtf8(text));
}

// Two lower-case digits per byte with single spaces between: 0x0A, 0xFF gives "0a ff". The 24
// bytes make 71 characters, none of which needs JSON escaping.
std::string identityText(const std::array<std::uint8_t, 24>& identity) {
    std::string text;
    for (std::size_t i = 0; i < identity.size(); ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02x", identity[i]);
        text += (i == 0 ? "" : " ") + std::string(digits);
    }
    return text;
}

// The position in failures selects the request code. With {0, 0xC0000010, 0} the result is
// "0x226004": "fail:0xC0000010", and with three zeros it is empty.
std::string requestsText(const std::array<std::uint32_t, 3>& failures) {
    std::string text;
    for (std::size_t request = 0; request < failures.size(); ++request) {
        if (failures[request] == 0) {
            continue;
        }
        char entry[48];
        std::snprintf(entry, sizeof entry, "\"0x%06X\": \"fail:0x%08X\"",
                      static_cast<unsigned>(kRequestCodes[request]),
                      static_cast<unsigned>(failures[request]));
        // The comma depends on what has been written, not on the index, because answered requests
        // add no entry.
        text += (text.empty() ? "" : ", ") + std::string(entry);
    }
    return text;
}

} // namespace

std::string chassisText(const std::vector<tCapturedModule>& modules) {
    std::string text = "{ \"modules\": [";
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const tCapturedModule& module = modules[i];
        text += std::string(i == 0 ? "" : ",") +
                "\n  { \"description\": " + quoted(module.description) +
                ",\n    \"hardwareId\": " + nJsonText::quotedUtf8(module.hardwareId) +
                ",\n    \"identity\": \"" + identityText(module.identity) +
                "\",\n    \"manufacturer\": " + quoted(module.manufacturer) +
                ",\n    \"device\": " + quoted(module.device);
        const std::string requests = requestsText(module.failures);
        // The member is left out entirely when no request failed.
        if (!requests.empty()) {
            text += ",\n    \"requests\": { " + requests + " }";
        }
        text += " }";
    }
    // No modules gives { "modules": [] } on one line; otherwise the closing bracket starts a new
    // line.
    return text + (modules.empty() ? "] }\n" : "\n] }\n");
}

} // namespace nCapture
