// SPDX-License-Identifier: MIT
#include "chassisFormat/deviceNames.h"

namespace nDeviceNames {

namespace {

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

bool isDevice(const std::string& base) {
    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* name : kNames) {
        if (base == name) {
            return true;
        }
    }
    if (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0) {
        return false;
    }
    const std::string number = base.substr(3);
    // A digit, or the superscript 1, 2 or 3 in UTF-8.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

} // namespace

std::string deviceNameOf(const std::string& path) {
    if (path.size() > 4 && (path[0] == '\\' || path[0] == '/') &&
        (path[1] == '\\' || path[1] == '/') && path[2] == '.' &&
        (path[3] == '\\' || path[3] == '/')) {
        return upperAscii(path);
    }
    std::size_t start = path.find_last_of("\\/");
    start = start == std::string::npos ? 0 : start + 1;
    // A drive without a folder: "C:nul".
    if (start == 0 && path.size() >= 2 && path[1] == ':') {
        start = 2;
    }
    std::string base = path.substr(start, path.find_first_of(".:", start) - start);
    base.erase(base.find_last_not_of(' ') + 1);
    base = upperAscii(base);
    return isDevice(base) ? base : "";
}

} // namespace nDeviceNames
