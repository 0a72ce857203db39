// SPDX-License-Identifier: MIT
#include "tools/qvpxie/versionReport.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <windows.h>

#include "qvdorvaxu.h"

namespace nVersionReport {

namespace {

// The FileVersion text of a file's version resource, in the resource's
// first language; empty with error set when there is none.
std::string fileVersion(const char* path, DWORD& error) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) {
        error = GetLastError();
        return "";
    }
    std::vector<char> resource(size);
    struct tTranslation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(path, 0, size, resource.data()) ||
        !VerQueryValueA(resource.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation) {
        error = ERROR_RESOURCE_TYPE_NOT_FOUND;
        return "";
    }
    char query[64];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\FileVersion",
                  translation->language, translation->codePage);
    char* text = nullptr;
    if (!VerQueryValueA(resource.data(), query, reinterpret_cast<void**>(&text), &length) ||
        length == 0) {
        error = ERROR_RESOURCE_NAME_NOT_FOUND;
        return "";
    }
    return text;
}

} // namespace

bool requested(int argc, char** argv, std::string& dll) {
    bool version = false;
    dll = "qvdorvaxu.dll";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 && !version) {
            version = true;
        } else if (std::strcmp(argv[i], "--dll") == 0 && i + 1 < argc) {
            dll = argv[++i];
        } else {
            return false;
        }
    }
    return version;
}

bool print(const std::string& dll) {
    std::printf("qvpxie %s\n", QVDORVAXU_VERSION_TEXT);
    HMODULE library = LoadLibraryA(dll.c_str());
    if (library == nullptr) {
        std::fprintf(stderr, "qvpxie: cannot load %s: error %lu\n", dll.c_str(), GetLastError());
        return false;
    }
    // The file the loader took, wherever it found it.
    char path[MAX_PATH];
    const DWORD pathLength = GetModuleFileNameA(library, path, sizeof path);
    DWORD error = pathLength == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
    const std::string version =
        pathLength == 0 || pathLength >= sizeof path ? std::string() : fileVersion(path, error);
    FreeLibrary(library);
    if (version.empty()) {
        std::fprintf(stderr, "qvpxie: %s has no file version: error %lu\n", dll.c_str(), error);
        return false;
    }
    std::printf("%s %s (%s)\n", dll.c_str(), version.c_str(), path);
    return true;
}

} // namespace nVersionReport
