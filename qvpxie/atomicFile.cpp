// SPDX-License-Identifier: MIT
#include "qvpxie/atomicFile.h"

#include "chassisFormat/unicodeText.h"
#include "qvpxie/systemErrorText.h"

#include <windows.h>

namespace {

std::wstring wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

// Writes the text whole; false with the system's error number, also for a
// write that reports success and takes no byte.
bool writeAll(HANDLE file, const std::string& text, DWORD& error) {
    for (std::size_t done = 0; done < text.size();) {
        const std::size_t left = text.size() - done;
        const DWORD chunk = left > 0x10000000u ? 0x10000000u : static_cast<DWORD>(left);
        DWORD written = 0;
        if (WriteFile(file, text.data() + done, chunk, &written, nullptr) == FALSE) {
            error = GetLastError();
            return false;
        }
        if (written == 0 || written > chunk) {
            error = ERROR_WRITE_FAULT;
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

bool replaceFile(const std::string& path, const std::string& text, std::string& reason) {
    const std::string temporary = path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
    const std::wstring temporaryName = wide(nChassis::toUtf16(temporary));
    const std::wstring targetName = wide(nChassis::toUtf16(path));
    const HANDLE file = CreateFileW(temporaryName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = "cannot create " + temporary + ": " + errorWithText(GetLastError());
        return false;
    }
    DWORD error = 0;
    const char* step = "write";
    bool done = writeAll(file, text, error);
    if (done && FlushFileBuffers(file) == FALSE) {
        error = GetLastError();
        step = "flush";
        done = false;
    }
    if (CloseHandle(file) == FALSE && done) {
        error = GetLastError();
        step = "close";
        done = false;
    }
    // A reader that opened the old file without FILE_SHARE_DELETE (as Go's
    // os.Open does: the exporter's) holds the rename off while it reads:
    // tried again for about a second.
    if (done) {
        for (int attempt = 1;; ++attempt) {
            if (MoveFileExW(temporaryName.c_str(), targetName.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE) {
                return true;
            }
            error = GetLastError();
            if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
                attempt == 50) {
                break;
            }
            Sleep(20);
        }
        step = "rename";
    }
    DeleteFileW(temporaryName.c_str());
    reason = std::string("cannot ") + step + " " + temporary +
             (done ? " to " + path : std::string()) + ": " + errorWithText(error);
    return false;
}
