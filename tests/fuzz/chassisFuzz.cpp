// SPDX-License-Identifier: MIT
// The chassis description reader on arbitrary text, as qvsim-setup reads a
// file that a user wrote by hand: the input is the file's bytes. A fault is
// one line that names the file, and leaves no module; a description that is
// read meets every rule the installer relies on, gives registry values of
// the sizes the driver reads, and reads back the same when written out
// again in a form of its own. A byte order mark before the text changes
// nothing.
#include "chassisFormat/tChassisDescription.h"
#include "tests/fuzz/fuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using nChassis::tAnswer;
using nChassis::tChassisDescription;
using nChassis::tModuleDescription;

namespace {

constexpr char kFileName[] = "fuzzed.json";
const std::uint32_t kRequestCodes[QVSIM_REQUEST_COUNT] = {
    QVSIM_IOCTL_IDENTITY, QVSIM_IOCTL_MANUFACTURER, QVSIM_IOCTL_DEVICE};

struct tOutcome {
    bool read = false;
    tChassisDescription chassis;
    std::string error;
};

tOutcome parse(const std::string& text) {
    tOutcome outcome;
    outcome.read = tChassisDescription::parse(text, kFileName, outcome.chassis, outcome.error);
    return outcome;
}

bool sameModule(const tModuleDescription& a, const tModuleDescription& b) {
    bool same = a.hardwareId == b.hardwareId && a.description == b.description &&
                a.identity == b.identity && a.manufacturer == b.manufacturer &&
                a.device == b.device;
    for (std::size_t i = 0; i < QVSIM_REQUEST_COUNT; ++i) {
        same = same && a.answers[i].kind == b.answers[i].kind &&
               a.answers[i].argument == b.answers[i].argument;
    }
    return same;
}

bool sameOutcome(const tOutcome& a, const tOutcome& b) {
    if (a.read != b.read || a.error != b.error ||
        a.chassis.modules.size() != b.chassis.modules.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.chassis.modules.size(); ++i) {
        if (!sameModule(a.chassis.modules[i], b.chassis.modules[i])) {
            return false;
        }
    }
    return true;
}

// A JSON string of UTF-16 units, every unit other than printable ASCII escaped.
std::string jsonText(const std::u16string& text) {
    std::string json = "\"";
    for (char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F && unit != u'"' && unit != u'\\') {
            json += static_cast<char>(unit);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(unit));
            json += escaped;
        }
    }
    return json + "\"";
}

std::string jsonAnswer(const tAnswer& answer) {
    char text[32];
    if (answer.kind == QVSIM_ANSWER_PENDING) {
        std::snprintf(text, sizeof text, "\"pending:%u\"", static_cast<unsigned>(answer.argument));
    } else if (answer.kind == QVSIM_ANSWER_FAIL) {
        std::snprintf(text, sizeof text, "\"fail:0x%08X\"", static_cast<unsigned>(answer.argument));
    } else {
        std::snprintf(text, sizeof text, "\"immediate\"");
    }
    return text;
}

// The description in the reader's own terms: identity in hexadecimal, every
// field written, requests by code.
std::string written(const tChassisDescription& chassis) {
    std::string json = "{\"modules\": [";
    for (std::size_t m = 0; m < chassis.modules.size(); ++m) {
        const tModuleDescription& module = chassis.modules[m];
        std::string identity;
        for (std::uint8_t byte : module.identity) {
            char digits[4];
            std::snprintf(digits, sizeof digits, "%02x ", byte);
            identity += digits;
        }
        json += (m == 0 ? "{" : ", {");
        json += "\"hardwareId\": " +
                jsonText(std::u16string(module.hardwareId.begin(), module.hardwareId.end()));
        json += ", \"description\": " + jsonText(module.description);
        json += ", \"identity\": \"" + identity + "\"";
        json += ", \"manufacturer\": " + jsonText(module.manufacturer);
        json += ", \"device\": " + jsonText(module.device);
        json += ", \"requests\": {";
        for (std::size_t i = 0; i < QVSIM_REQUEST_COUNT; ++i) {
            char code[16];
            std::snprintf(code, sizeof code,
                          "\"0x%06X\": ", static_cast<unsigned>(kRequestCodes[i]));
            json += (i == 0 ? "" : ", ") + std::string(code) + jsonAnswer(module.answers[i]);
        }
        json += "}}";
    }
    return json + "]}";
}

void checkText(const std::u16string& text, std::size_t most) {
    QV_FUZZ_CHECK(text.size() <= most);
    QV_FUZZ_CHECK(text.find(u'\0') == std::u16string::npos);
    const std::vector<std::uint8_t> bytes = nChassis::encodeText(text);
    QV_FUZZ_CHECK(bytes.size() == 2 * text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        QV_FUZZ_CHECK((bytes[2 * i] | bytes[2 * i + 1] << 8) == text[i]);
    }
}

// What the installer stores for a module and the driver reads back.
void checkModule(const tModuleDescription& module) {
    QV_FUZZ_CHECK(!module.hardwareId.empty() && module.hardwareId.size() <= 200);
    for (char c : module.hardwareId) {
        QV_FUZZ_CHECK(c > ' ' && c <= '~' && c != ',');
    }
    checkText(module.description, 0xFFFF);
    checkText(module.manufacturer, QVSIM_NAME_UNITS);
    checkText(module.device, QVSIM_NAME_UNITS);
    for (const tAnswer& answer : module.answers) {
        switch (answer.kind) {
        case QVSIM_ANSWER_IMMEDIATE:
            QV_FUZZ_CHECK(answer.argument == 0);
            break;
        case QVSIM_ANSWER_PENDING:
            QV_FUZZ_CHECK(answer.argument <= tChassisDescription::kMaxPendingMilliseconds);
            break;
        case QVSIM_ANSWER_FAIL:
            QV_FUZZ_CHECK((answer.argument & 0x80000000u) != 0);
            break;
        default:
            QV_FUZZ_CHECK(false);
        }
    }
    QV_FUZZ_CHECK(nChassis::encodeAnswers(module.answers).size() == QVSIM_REQUESTS_SIZE);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const tOutcome outcome = parse(text);
    if (!outcome.read) {
        // Every refusal names its line and column.
        const std::string prefix = std::string(kFileName) + ": line ";
        QV_FUZZ_CHECK(outcome.error.compare(0, prefix.size(), prefix) == 0);
        QV_FUZZ_CHECK(outcome.error.find(", column ") != std::string::npos);
        QV_FUZZ_CHECK(outcome.error.find('\n') == std::string::npos);
        QV_FUZZ_CHECK(outcome.chassis.modules.empty());
    } else {
        QV_FUZZ_CHECK(outcome.chassis.modules.size() <= tChassisDescription::kMaxModules);
        for (const tModuleDescription& module : outcome.chassis.modules) {
            checkModule(module);
        }
        const tOutcome again = parse(written(outcome.chassis));
        QV_FUZZ_CHECK(again.read);
        QV_FUZZ_CHECK(sameOutcome(outcome, again));
    }
    // A byte order mark first reads the same (a second one is a fault, with
    // a position of its own, and is not compared).
    if (text.compare(0, 3, "\xEF\xBB\xBF") != 0) {
        QV_FUZZ_CHECK(sameOutcome(outcome, parse("\xEF\xBB\xBF" + text)));
    }
    return 0;
}
