// SPDX-License-Identifier: MIT
#include "qvpxie/systemErrorText.h"

#include "chassisFormat/unicodeText.h"

#include <windows.h>

std::string systemErrorText(std::uint32_t error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string units;
    for (DWORD i = 0; i < length && text != nullptr; ++i) {
        units += static_cast<char16_t>(text[i]);
    }
    LocalFree(text);
    while (!units.empty() &&
           (units.back() == u'\n' || units.back() == u'\r' || units.back() == u' ')) {
        units.pop_back();
    }
    return nChassis::toUtf8(units);
}

std::string errorWithText(std::uint32_t error) {
    const std::string text = systemErrorText(error);
    return "error " + std::to_string(error) + (text.empty() ? "" : " (" + text + ")");
}
