// SPDX-License-Identifier: MIT
#include "chassisFormat/chassisText.h"

#include "chassisFormat/jsonText.h"
#include "chassisFormat/unicodeText.h"

#include <cstdio>

namespace nChassis {

namespace {

const std::uint32_t kRequestCodes[QVSIM_REQUEST_COUNT] = {
    QVSIM_IOCTL_IDENTITY, QVSIM_IOCTL_MANUFACTURER, QVSIM_IOCTL_DEVICE};

std::string quoted(const std::u16string& text) {
    return nJsonText::quotedUtf8(toUtf8(text));
}

std::string identityText(const std::array<std::uint8_t, QVSIM_IDENTITY_SIZE>& identity) {
    std::string text;
    for (std::size_t i = 0; i < identity.size(); ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02x", identity[i]);
        text += (i == 0 ? "" : " ") + std::string(digits);
    }
    return text;
}

std::string requestsText(const std::array<tAnswer, QVSIM_REQUEST_COUNT>& answers) {
    std::string text;
    for (std::size_t request = 0; request < answers.size(); ++request) {
        const tAnswer& answer = answers[request];
        if (answer.kind == QVSIM_ANSWER_IMMEDIATE) {
            continue;
        }
        char entry[48];
        if (answer.kind == QVSIM_ANSWER_PENDING) {
            std::snprintf(entry, sizeof entry, "\"0x%06X\": \"pending:%u\"",
                          static_cast<unsigned>(kRequestCodes[request]),
                          static_cast<unsigned>(answer.argument));
        } else {
            std::snprintf(entry, sizeof entry, "\"0x%06X\": \"fail:0x%08X\"",
                          static_cast<unsigned>(kRequestCodes[request]),
                          static_cast<unsigned>(answer.argument));
        }
        text += (text.empty() ? "" : ", ") + std::string(entry);
    }
    return text;
}

} // namespace

std::string chassisText(const std::vector<tModuleDescription>& modules) {
    std::string text = "{ \"modules\": [";
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const tModuleDescription& module = modules[i];
        text += std::string(i == 0 ? "" : ",") +
                "\n  { \"description\": " + quoted(module.description) +
                ",\n    \"hardwareId\": " + nJsonText::quotedUtf8(module.hardwareId) +
                ",\n    \"identity\": \"" + identityText(module.identity) +
                "\",\n    \"manufacturer\": " + quoted(module.manufacturer) +
                ",\n    \"device\": " + quoted(module.device);
        const std::string requests = requestsText(module.answers);
        if (!requests.empty()) {
            text += ",\n    \"requests\": { " + requests + " }";
        }
        text += " }";
    }
    return text + (modules.empty() ? "] }\n" : "\n] }\n");
}

} // namespace nChassis
