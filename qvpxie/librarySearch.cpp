// SPDX-License-Identifier: MIT
#include "qvpxie/librarySearch.h"

#include "chassisFormat/unicodeText.h"
#include "qvpxie/systemErrorText.h"

namespace nLibrarySearch {

bool restrictSearch(std::string& reason) {
    if (SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) {
        return true;
    }
    reason = "cannot restrict the DLL search to its own folder and System32: "
             "SetDefaultDllDirectories failed: " +
             errorWithText(GetLastError()) + " (Windows 7 needs update KB2533623)";
    return false;
}

HMODULE load(const std::string& dll) {
    const std::u16string name = nChassis::toUtf16(dll);
    // On Windows wchar_t is 16 bits wide, so the cast only renames the UTF-16 units; text points
    // into name and is valid only while name lives.
    const auto* text = reinterpret_cast<const wchar_t*>(name.c_str());
    if (dll.find_first_of("\\/:") == std::string::npos) {
        return LoadLibraryW(text);
    }
    wchar_t path[MAX_PATH];
    const DWORD length = GetFullPathNameW(text, MAX_PATH, path, nullptr);
    // GetFullPathNameW gives 0 on failure and the size it needs when path is too short; path is
    // unusable in both cases, so the text goes through as typed.
    return LoadLibraryW(length == 0 || length >= MAX_PATH ? text : path);
}

} // namespace nLibrarySearch
