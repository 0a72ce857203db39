// SPDX-License-Identifier: MIT
#include "tools/qvpxie/librarySearch.h"

#include <cstdio>

#include <windows.h>

namespace nLibrarySearch {

bool restrictSearch() {
    if (SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) {
        return true;
    }
    std::fprintf(stderr,
                 "qvpxie: cannot restrict the DLL search to its own folder and System32: "
                 "SetDefaultDllDirectories failed with error %lu (Windows 7 needs update "
                 "KB2533623)\n",
                 GetLastError());
    return false;
}

std::string toLoad(const std::string& dll) {
    if (dll.find_first_of("\\/:") == std::string::npos) {
        return dll;
    }
    char path[MAX_PATH];
    const DWORD length = GetFullPathNameA(dll.c_str(), sizeof path, path, nullptr);
    return length == 0 || length >= sizeof path ? dll : std::string(path, length);
}

} // namespace nLibrarySearch
