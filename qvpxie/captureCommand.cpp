// SPDX-License-Identifier: MIT
#include "qvpxie/captureCommand.h"

#include "chassisFormat/jsonText.h"
#include "chassisFormat/tChassisDescription.h"
#include "chassisFormat/unicodeText.h"
#include "qvdorvaxu.h"
#include "qvpxie/chassisCapture.h"
#include "qvpxie/commandLine.h"
#include "qvpxie/statusNames.h"
#include "qvpxie/systemErrorText.h"
#include "qvpxie/tDebugOutputViewer.h"

#include <cstdio>
#include <new>

#include <windows.h>

namespace nCapture {

namespace {

using nCommandLine::kExitSetUp;
using nCommandLine::kExitSuccess;
constexpr int kExitUnread = nCommandLine::kExitLibraryError;

// Writes the file whole; false with the system's error number.
bool writeFile(const std::string& file, const std::string& text, DWORD& error) {
    const HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t*>(nChassis::toUtf16(file).c_str()),
                    GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    DWORD written = 0;
    const bool done = WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written,
                                nullptr) != FALSE &&
                      written == text.size();
    error = done ? 0 : GetLastError();
    return CloseHandle(handle) != FALSE && done;
}

std::string unreadJson(const tChassisCopy& copy) {
    std::string json;
    for (const tUnreadModule& module : copy.unread) {
        json += std::string(json.empty() ? "" : ", ") +
                "{\"index\": " + std::to_string(module.index) +
                ", \"path\": " + nJsonText::quotedUtf8(module.path) +
                ", \"reason\": " + nJsonText::quotedUtf8(module.reason) + "}";
    }
    return "[" + json + "]";
}

std::string statusJson(int code) {
    return "\"status\": " + std::to_string(code) +
           ", \"statusName\": " + nJsonText::quotedUtf8(statusName(code));
}

// A failure: the reason on standard error and, with json, one JSON object
// that names the file.
int failed(const std::string& file, bool json, int exitCode, const std::string& reason,
           const std::string& fields = "") {
    std::fprintf(stderr, "qvpxie: %s\n", reason.c_str());
    if (json) {
        std::printf("{\"file\": %s%s, %s}\n", nJsonText::quotedUtf8(file).c_str(), fields.c_str(),
                    nCommandLine::failureFields(exitCode, reason).c_str());
    }
    return exitCode;
}

int capture(const std::string& file, bool json) {
    const tChassisCopy copy = captureChassis();
    if (copy.findStatus < 0) {
        return failed(
            file, json, kExitUnread,
            "the modules' interfaces cannot be listed: " + std::to_string(copy.findStatus) + " (" +
                statusName(copy.findStatus) + "); qvpxie doctor says why",
            ", " + statusJson(copy.findStatus) + ", \"call\": \"tDeviceFinder::findDevices\"");
    }
    for (const tUnreadModule& module : copy.unread) {
        std::fprintf(stderr, "qvpxie: module %zu (%s) is left out: %s\n", module.index,
                     module.path.c_str(), module.reason.c_str());
    }
    const std::string text = chassisText(copy.modules);
    // What is written must install: read it back as qvsim-setup will.
    nChassis::tChassisDescription readBack;
    std::string error;
    if (!nChassis::tChassisDescription::parse(text, file, readBack, error) ||
        readBack.modules.size() != copy.modules.size()) {
        return failed(file, json, kExitUnread,
                      "the copy does not read back as a chassis: " + error);
    }
    DWORD writeError = 0;
    if (!writeFile(file, text, writeError)) {
        return failed(file, json, kExitSetUp,
                      "cannot write " + file + ": " + errorWithText(writeError));
    }
    const int exitCode = copy.unread.empty() ? kExitSuccess : kExitUnread;
    if (json) {
        std::printf(
            "{\"file\": %s, \"modules\": %zu, \"unread\": %s, \"chassis\": %s, %s%s}\n",
            nJsonText::quotedUtf8(file).c_str(), copy.modules.size(), unreadJson(copy).c_str(),
            text.c_str(), statusJson(kStatusSuccess).c_str(),
            exitCode == kExitSuccess
                ? ""
                : (", " + nCommandLine::failureFields(exitCode, std::to_string(copy.unread.size()) +
                                                                    " of the modules are left out"))
                      .c_str());
    } else {
        std::printf("captured %zu module%s into %s\n", copy.modules.size(),
                    copy.modules.size() == 1 ? "" : "s", file.c_str());
    }
    return exitCode;
}

} // namespace

int runCapture(const nCommandLine::tOptions& options) {
    const std::string& file = options.words[1];
    const bool json = options.json;
    tDebugOutputViewer viewer(stderr);
    std::string error;
    if (options.trace && !viewer.start(error)) {
        nCommandLine::reportFailure(json, kExitSetUp, "--trace: " + error);
        return kExitSetUp;
    }
    int exitCode = kExitUnread;
    try {
        exitCode = capture(file, json);
    } catch (const std::bad_alloc&) {
        exitCode = failed(file, json, kExitUnread, "out of memory while capturing");
    }
    viewer.flush();
    return exitCode;
}

} // namespace nCapture
