// SPDX-License-Identifier: MIT
#include "chassisFormat/windowsErrorText.h"

#ifdef _WIN32
#include <windows.h>

#include "chassisFormat/unicodeText.h"
#endif

namespace nWindowsErrorText {

std::string withInserts(const std::string& message, const std::vector<std::string>& inserts) {
    std::string text;
    const auto space = [&text] {
        if (!text.empty() && text.back() != ' ') {
            text += ' ';
        }
    };
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (c == '\r' || c == '\n' || c == '\t') {
            space();
            continue;
        }
        if (c != '%' || i + 1 == message.size()) {
            text += c;
            continue;
        }
        const char next = message[++i];
        if (next >= '1' && next <= '9') {
            std::size_t number = static_cast<std::size_t>(next - '0');
            if (i + 1 < message.size() && message[i + 1] >= '0' && message[i + 1] <= '9') {
                number = number * 10 + static_cast<std::size_t>(message[++i] - '0');
            }
            // A printf format for the insert: %1!u!.
            if (i + 1 < message.size() && message[i + 1] == '!') {
                const std::size_t end = message.find('!', i + 2);
                i = end == std::string::npos ? message.size() : end;
            }
            if (number <= inserts.size()) {
                text += inserts[number - 1];
            } else if (!text.empty() && text.back() == ' ') {
                text.pop_back();
            }
        } else if (next == '0') {
            break;
        } else if (next == 'n' || next == 'r' || next == 't' || next == 'b') {
            space();
        } else {
            text += next; // %%, %., %!
        }
    }
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

#ifdef _WIN32
std::string systemText(std::uint32_t error, const std::vector<std::string>& inserts) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string units;
    for (DWORD i = 0; i < length && text != nullptr; ++i) {
        units += static_cast<char16_t>(text[i]);
    }
    LocalFree(text);
    return withInserts(nChassis::toUtf8(units), inserts);
}

std::string errorWithText(std::uint32_t error, const std::vector<std::string>& inserts) {
    const std::string text = systemText(error, inserts);
    return "error " + std::to_string(error) + (text.empty() ? "" : " (" + text + ")");
}
#endif

} // namespace nWindowsErrorText
