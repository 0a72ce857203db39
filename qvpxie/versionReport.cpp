// SPDX-License-Identifier: MIT
#include "qvpxie/versionReport.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <windows.h>

#include "chassisFormat/jsonText.h"
#include "qvSourceRevision.h"
#include "qvdorvaxu.h"
#include "qvpxie/commandLine.h"
#include "qvpxie/librarySearch.h"
#include "qvpxie/systemErrorText.h"

namespace nVersionReport {

namespace {

// The build id of a loaded module: the GUID of its CodeView record (the
// linker's --build-id), as objdump -p prints it and as the module's .debug
// file holds it; "none" when it has no such record.
std::string buildId(HMODULE module) {
    // A module handle is the address its image is mapped at, so the image-relative addresses below
    // are simply added to it.
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS headers;
    std::memcpy(&dos, base, sizeof dos);
    std::memcpy(&headers, base + dos.e_lfanew, sizeof headers);
    const IMAGE_DATA_DIRECTORY& table =
        headers.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DEBUG];
    // Only whole entries are read. With entries of 28 bytes, a table of 56 gives offsets 0 and 28;
    // at 56 the sum of 84 exceeds the size and the loop ends. A size of 0 gives no pass at all.
    for (DWORD offset = 0; offset + sizeof(IMAGE_DEBUG_DIRECTORY) <= table.Size;
         offset += sizeof(IMAGE_DEBUG_DIRECTORY)) {
        IMAGE_DEBUG_DIRECTORY entry;
        std::memcpy(&entry, base + table.VirtualAddress + offset, sizeof entry);
        const unsigned char* record = base + entry.AddressOfRawData;
        // The order matters: an address of 0 means the record is not mapped, and the size must
        // cover the 4-byte signature and the 16-byte GUID before the signature is compared.
        if (entry.Type != IMAGE_DEBUG_TYPE_CODEVIEW || entry.AddressOfRawData == 0 ||
            entry.SizeOfData < 4 + sizeof(GUID) || std::memcmp(record, "RSDS", 4) != 0) {
            continue;
        }
        GUID id;
        std::memcpy(&id, record + 4, sizeof id);
        // Two digits for each of the 16 bytes, plus the NUL: 33.
        char text[2 * sizeof id + 1];
        // The first three fields print as numbers, not in memory order: the bytes 78 56 34 12 of
        // Data1 give 12345678. Data4 prints byte by byte.
        std::snprintf(text, sizeof text, "%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x",
                      static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0],
                      id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                      id.Data4[7]);
        return text;
    }
    return "none";
}

// The version functions, from System32's version.dll, loaded when needed.
// version.dll is no KnownDLL: an import of it would be resolved from the
// program's folder first, before main restricts the search, and a
// version.dll unpacked beside qvpxie would run inside it. The full path
// also passes over a version.dll of another folder that is loaded already
// (a name alone would be given that one).
class tVersionFunctions {
public:
    // A failure is not thrown but kept in error_, which must be checked before a function pointer
    // is called.
    tVersionFunctions() {
        wchar_t path[MAX_PATH];
        const wchar_t name[] = L"\\version.dll";
        const UINT length = GetSystemDirectoryW(path, MAX_PATH);
        // The length excludes the NUL, but the size of name includes it: "C:\Windows\system32" has
        // 19 characters, and 19 + 13 = 32 fits in 260. When the buffer is too small, the call
        // returns the size it needs, which this test rejects too.
        if (length == 0 || length + sizeof name / sizeof name[0] > MAX_PATH) {
            error_ = length == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW;
            return;
        }
        std::memcpy(path + length, name, sizeof name);
        // The flag makes the DLL's own imports resolve from System32 as well.
        library_ = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (library_ == nullptr) {
            error_ = GetLastError();
        } else if (!(find("GetFileVersionInfoSizeA", getSize) &&
                     find("GetFileVersionInfoA", getInfo) && find("VerQueryValueA", queryValue))) {
            // The chain stops at the first missing function, so later pointers stay null. The
            // library remains loaded until the destructor frees it.
            error_ = ERROR_PROC_NOT_FOUND;
        }
    }
    ~tVersionFunctions() {
        if (library_ != nullptr) {
            FreeLibrary(library_);
        }
    }
    // A copy would free the same library handle a second time.
    tVersionFunctions(const tVersionFunctions&) = delete;
    tVersionFunctions& operator=(const tVersionFunctions&) = delete;

    // ERROR_SUCCESS when every function was found.
    DWORD error() const { return error_; }

    // These point into the loaded library and are valid only as long as this object lives.
    DWORD(WINAPI* getSize)(LPCSTR, LPDWORD) = nullptr;
    BOOL(WINAPI* getInfo)(LPCSTR, DWORD, DWORD, LPVOID) = nullptr;
    BOOL(WINAPI* queryValue)(LPCVOID, LPCSTR, LPVOID*, PUINT) = nullptr;

private:
    // Stores the address in the caller's pointer, null when the name is missing. The step through
    // void (*)() is a cast between function pointer types; the pointer must have the function's
    // real signature when called.
    template <typename tFunction>
    bool find(const char* name, tFunction& function) {
        const FARPROC address = GetProcAddress(library_, name);
        function = reinterpret_cast<tFunction>(reinterpret_cast<void (*)()>(address));
        return address != nullptr;
    }

    HMODULE library_ = nullptr;
    DWORD error_ = ERROR_SUCCESS;
};

// A string of a file's version resource, in the resource's first language;
// empty with error set when there is none.
std::string versionText(const tVersionFunctions& functions, const char* path, const char* name,
                        DWORD& error) {
    if (functions.error() != ERROR_SUCCESS) {
        error = functions.error();
        return "";
    }
    DWORD ignored = 0;
    const DWORD size = functions.getSize(path, &ignored);
    if (size == 0) {
        error = GetLastError();
        return "";
    }
    // The queries below return pointers into this block, not copies, so it must outlive their use.
    std::vector<char> resource(size);
    struct tTranslation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT length = 0;
    // The translation table is an array of language and code page pairs; its length is in bytes,
    // and anything shorter than one pair is refused. Only the first pair is used.
    if (!functions.getInfo(path, 0, size, resource.data()) ||
        !functions.queryValue(resource.data(), "\\VarFileInfo\\Translation",
                              reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation) {
        error = ERROR_RESOURCE_TYPE_NOT_FOUND;
        return "";
    }
    char query[64];
    // Language 0409 and code page 04b0 give "\StringFileInfo\040904b0\FileVersion". The longest
    // name passed here, SourceRevision, makes 39 characters, well within the 64.
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
                  translation->codePage, name);
    char* text = nullptr;
    if (!functions.queryValue(resource.data(), query, reinterpret_cast<void**>(&text), &length) ||
        length == 0) {
        error = ERROR_RESOURCE_NAME_NOT_FOUND;
        return "";
    }
    // The conversion to std::string copies the text before the resource block is freed.
    return text;
}

} // namespace

// The reason must be empty on entry: it is not cleared here, and the result is read from it.
bool libraryVersion(HMODULE library, std::string& path, std::string& version, std::string& commit,
                    std::string& reason) {
    // The file the loader took, wherever it found it.
    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(library, name, sizeof name);
    // A path that does not fit is cut and its length returned as the buffer size, 260, so that
    // case counts as unnamed. This value is reported only then; otherwise versionText sets the
    // error.
    DWORD error = length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
    const bool named = length != 0 && length < sizeof name;
    path = named ? name : "";
    const tVersionFunctions functions;
    version = named ? versionText(functions, name, "FileVersion", error) : "";
    DWORD ignored = 0;
    // A missing revision is no failure: its error is dropped and the commit becomes "unknown".
    const std::string revision =
        named ? versionText(functions, name, "SourceRevision", ignored) : "";
    commit = revision.empty() ? "unknown" : revision;
    // Tested first because the version is empty in this case too, and the reason should name
    // version.dll rather than the library.
    if (functions.error() != ERROR_SUCCESS) {
        reason = "cannot read version resources: System32's version.dll: " +
                 errorWithText(functions.error());
    } else if (version.empty()) {
        reason = "has no file version: " + errorWithText(error);
    }
    return reason.empty();
}

bool print(const std::string& dll, bool json) {
    using nJsonText::quotedUtf8;
    const std::string ownId = buildId(GetModuleHandleA(nullptr));
    // The members without their braces, so that the success and failure objects can both begin
    // with them.
    const std::string tool = std::string("\"qvpxie\": ") + quotedUtf8(QVDORVAXU_VERSION_TEXT) +
                             ", \"commit\": " + quotedUtf8(QV_SOURCE_REVISION) +
                             ", \"buildId\": " + quotedUtf8(ownId);
    // Returns false so that a caller can report and leave in one statement.
    const auto fail = [&](const std::string& reason) {
        std::fprintf(stderr, "qvpxie: %s\n", reason.c_str());
        if (json) {
            std::printf("{%s, %s}\n", tool.c_str(),
                        nCommandLine::failureFields(nCommandLine::kExitSetUp, reason).c_str());
        }
        return false;
    };
    // Printed before the load, so the tool's own line appears even when the DLL fails.
    if (!json) {
        std::printf("qvpxie %s, commit %s, build id %s\n", QVDORVAXU_VERSION_TEXT,
                    QV_SOURCE_REVISION, ownId.c_str());
    }
    HMODULE library = nLibrarySearch::load(dll);
    if (library == nullptr) {
        return fail("cannot load " + dll + ": " + errorWithText(GetLastError()));
    }
    std::string path;
    std::string version;
    std::string commit;
    std::string reason;
    const bool versioned = libraryVersion(library, path, version, commit, reason);
    // Read before FreeLibrary, which may unmap the image that buildId reads.
    const std::string id = buildId(library);
    FreeLibrary(library);
    if (!versioned) {
        return fail(dll + ": " + reason);
    }
    if (json) {
        std::printf("{%s, \"dll\": {\"file\": %s, \"version\": %s, \"commit\": %s, "
                    "\"buildId\": %s, \"path\": %s}}\n",
                    tool.c_str(), quotedUtf8(dll).c_str(), quotedUtf8(version).c_str(),
                    quotedUtf8(commit).c_str(), quotedUtf8(id).c_str(), quotedUtf8(path).c_str());
    } else {
        std::printf("%s %s, commit %s, build id %s (%s)\n", dll.c_str(), version.c_str(),
                    commit.c_str(), id.c_str(), path.c_str());
    }
    return true;
}

} // namespace nVersionReport
