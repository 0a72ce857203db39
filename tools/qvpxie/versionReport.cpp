// SPDX-License-Identifier: MIT
#include "tools/qvpxie/versionReport.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <windows.h>

#include "qvdorvaxu.h"
#include "tools/qvpxie/commandLine.h"
#include "tools/qvpxie/jsonText.h"
#include "tools/qvpxie/systemErrorText.h"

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
    // translation and text below point into this buffer, so it must outlive both; the return at
    // the end copies the text out before the buffer is freed.
    std::vector<char> resource(size);
    struct tTranslation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT length = 0;
    // The order matters: the resource is loaded before it is queried, and the length test ensures
    // one whole language and code page pair before translation is read.
    if (!GetFileVersionInfoA(path, 0, size, resource.data()) ||
        !VerQueryValueA(resource.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation) {
        error = ERROR_RESOURCE_TYPE_NOT_FOUND;
        return "";
    }
    char query[64];
    // The string table is named by both values as four hex digits each: language 0x0409 with code
    // page 0x04b0 gives \StringFileInfo\040904b0\FileVersion.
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

bool print(const std::string& dll, bool json) {
    const std::string tool =
        std::string("\"qvpxie\": ") + nJsonText::quotedUtf8(QVDORVAXU_VERSION_TEXT);
    // Returns false so that a caller can report and leave in one statement. With json this prints
    // the only object, which is why the tool's version is held in tool until the outcome is known.
    const auto fail = [&](const std::string& reason) {
        std::fprintf(stderr, "qvpxie: %s\n", reason.c_str());
        if (json) {
            std::printf("{%s, %s}\n", tool.c_str(),
                        nCommandLine::failureFields(nCommandLine::kExitSetUp, reason).c_str());
        }
        return false;
    };
    if (!json) {
        std::printf("qvpxie %s\n", QVDORVAXU_VERSION_TEXT);
    }
    HMODULE library = LoadLibraryA(dll.c_str());
    if (library == nullptr) {
        return fail("cannot load " + dll + ": " + errorWithText(GetLastError()));
    }
    // The file the loader took, wherever it found it.
    char path[MAX_PATH];
    // Must come before FreeLibrary, which ends the use of the handle. The version itself is read
    // from the file by path and does not need the library loaded.
    const DWORD pathLength = GetModuleFileNameA(library, path, sizeof path);
    // A path that does not fit makes the call return the full buffer size, not 0, so that case
    // gets its own error code. fileVersion replaces it when it fails.
    DWORD error = pathLength == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
    const std::string version =
        pathLength == 0 || pathLength >= sizeof path ? std::string() : fileVersion(path, error);
    FreeLibrary(library);
    if (version.empty()) {
        return fail(dll + " has no file version: " + errorWithText(error));
    }
    if (json) {
        std::printf("{%s, \"dll\": {\"file\": %s, \"version\": %s, \"path\": %s}}\n", tool.c_str(),
                    nJsonText::quotedUtf8(dll).c_str(), nJsonText::quotedUtf8(version).c_str(),
                    nJsonText::quotedUtf8(path).c_str());
    } else {
        std::printf("%s %s (%s)\n", dll.c_str(), version.c_str(), path);
    }
    return true;
}

} // namespace nVersionReport
