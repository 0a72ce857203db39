// SPDX-License-Identifier: MIT
#include "simulator/installer/registryValues.h"

#include "simulator/installer/tFailure.h"

namespace nSetup {
namespace {

// Writes and reads registry values through the wide calls, handing a failing status to failWith
// with the key and value named. Names are widened character by character, which is right for ASCII
// only.
std::wstring widened(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

} // namespace

// Values go through the wide calls: texts are stored as UTF-16.
void setValue(HKEY key, const char* name, DWORD type, const void* data, std::size_t size,
              const std::string& where) {
    LSTATUS result = RegSetValueExW(key, widened(name).c_str(), 0, type,
                                    static_cast<const BYTE*>(data), static_cast<DWORD>(size));
    // Registry calls return their error instead of setting the last error, so the status itself is
    // passed on.
    if (result != ERROR_SUCCESS) {
        failWith("cannot write " + where + "\\" + name, static_cast<DWORD>(result));
    }
}

void setBinary(HKEY key, const char* name, const std::vector<std::uint8_t>& bytes,
               const std::string& where) {
    setValue(key, name, REG_BINARY, bytes.data(), bytes.size(), where);
}

std::vector<std::uint8_t> readValue(HKEY key, const char* name, const std::string& where) {
    std::wstring wideName = widened(name);
    DWORD size = 0;
    // Without a buffer this call only reports the size in bytes; an empty value skips the second
    // call and gives an empty vector.
    LSTATUS result = RegQueryValueExW(key, wideName.c_str(), nullptr, nullptr, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    if (result == ERROR_SUCCESS && size != 0) {
        result = RegQueryValueExW(key, wideName.c_str(), nullptr, nullptr, bytes.data(), &size);
        // Keeps just the bytes the second call reported, should the value have shrunk in between.
        bytes.resize(size);
    }
    if (result != ERROR_SUCCESS) {
        failWith("cannot read " + where + "\\" + name, static_cast<DWORD>(result));
    }
    return bytes;
}

} // namespace nSetup
