// SPDX-License-Identifier: MIT
#include "tools/qvpxie/captureCommand.h"

#include "qvdorvaxu.h"
#include "simulator/installer/tChassisDescription.h"
#include "tools/qvpxie/capturedChassisText.h"
#include "tools/qvpxie/chassisCapture.h"
#include "tools/qvpxie/jsonText.h"
#include "tools/qvpxie/statusNames.h"
#include "tools/qvpxie/tDebugOutputViewer.h"

#include <cstdio>
#include <new>

namespace nCapture {

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitUnread = 1;
constexpr int kExitSetUp = 3;

bool writeFile(const std::string& file, const std::string& text) {
    std::FILE* stream = std::fopen(file.c_str(), "wb");
    if (stream == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fclose(stream) == 0 && written;
}

std::string unreadJson(const tChassisCopy& copy) {
    std::string json;
    for (const tUnreadModule& module : copy.unread) {
        json += std::string(json.empty() ? "" : ", ") +
                "{\"index\": " + std::to_string(module.index) +
                ", \"path\": " + nJsonText::quotedLatin1(module.path) +
                ", \"reason\": " + nJsonText::quotedUtf8(module.reason) + "}";
    }
    return "[" + json + "]";
}

// Yields two members without braces or a leading comma; the caller places them inside an object.
std::string statusJson(int code) {
    return "\"status\": " + std::to_string(code) +
           ", \"statusName\": " + nJsonText::quotedUtf8(statusName(code));
}

int capture(const std::string& file, bool json) {
    const tChassisCopy copy = captureChassis();
    if (copy.findStatus < 0) {
        if (json) {
            std::printf("{\"file\": %s, %s, \"call\": \"tDeviceFinder::findDevices\"}\n",
                        nJsonText::quotedLatin1(file).c_str(), statusJson(copy.findStatus).c_str());
        }
        std::fprintf(stderr, "qvpxie: the modules' interfaces cannot be listed: %d (%s)\n",
                     copy.findStatus, statusName(copy.findStatus));
        return kExitUnread;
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
        std::fprintf(stderr, "qvpxie: the copy does not read back as a chassis: %s\n",
                     error.c_str());
        return kExitUnread;
    }
    if (!writeFile(file, text)) {
        std::fprintf(stderr, "qvpxie: cannot write %s\n", file.c_str());
        return kExitSetUp;
    }
    if (json) {
        std::printf("{\"file\": %s, \"modules\": %zu, \"unread\": %s, \"chassis\": %s, %s}\n",
                    nJsonText::quotedLatin1(file).c_str(), copy.modules.size(),
                    unreadJson(copy).c_str(), text.c_str(), statusJson(kStatusSuccess).c_str());
    } else {
        std::printf("captured %zu module%s into %s\n", copy.modules.size(),
                    copy.modules.size() == 1 ? "" : "s", file.c_str());
    }
    return copy.unread.empty() ? kExitSuccess : kExitUnread;
}

} // namespace

int runCapture(const std::string& file, bool json, bool trace) {
    tDebugOutputViewer viewer(stderr);
    if (trace) {
        std::string error;
        if (!viewer.start(error)) {
            std::fprintf(stderr, "qvpxie: --trace: %s\n", error.c_str());
            return kExitSetUp;
        }
    }
    int exitCode = kExitUnread;
    try {
        exitCode = capture(file, json);
    } catch (const std::bad_alloc&) {
        std::fputs("qvpxie: out of memory while capturing\n", stderr);
    }
    viewer.flush();
    return exitCode;
}

} // namespace nCapture
