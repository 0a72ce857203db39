// SPDX-License-Identifier: MIT
// qvpxie: loads qvdorvaxu.dll as an instrument I/O layer does (LoadLibrary,
// the exports found by name) and shows what it reports about the chassis.
//
//   qvpxie [--json] [--dll PATH] [--trace] count MFG DEVICE
//   qvpxie [--json] [--dll PATH] [--trace] list MFG DEVICE
//   qvpxie [--json] [--dll PATH] [--trace] info NAME
//   qvpxie [--json] [--trace] capture FILE
//   qvpxie [--json] [--dll PATH] [--trace] [--interval MS] [--for SECONDS] watch MFG DEVICE
//
// count and list scan the chassis through PXISA_PeripheralModule_GetCount;
// info scans through qvPeripheralModule_UpdateCache, then asks for the four
// properties of the module with that descriptive name. capture writes the
// chassis present as a chassis description that qvsim-setup installs (it
// needs no DLL: it links the library's own device finder and proxy). watch
// scans every interval and prints a line each time the pair's modules or
// the scan's status change. --trace writes the library's debugger output
// to standard error while it runs.
//
// Exit codes: 0 success (also after a warning), 1 the library returned an
// error (capture: a module could not be read, or nothing could be listed),
// 2 wrong usage, 3 the library could not be loaded, lacks an export, the
// file could not be written, or (with --trace) the debugger output could
// not be taken. With --json the standard output is one JSON object whatever
// the exit code: for 2 and 3 {"exitCode": N, "reason": "..."}.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "qvdorvaxu.h"
#include "tools/qvpxie/captureCommand.h"
#include "tools/qvpxie/jsonText.h"
#include "tools/qvpxie/librarySearch.h"
#include "tools/qvpxie/statusNames.h"
#include "tools/qvpxie/tDebugOutputViewer.h"
#include "tools/qvpxie/versionReport.h"
#include "tools/qvpxie/watchCommand.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitLibraryError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSetUp = 3;

const unsigned int kProperties[] = {0, 100, 101, 102};

using tGetCount = int(QVDORVAXU_CALL*)(const char*, const char*, unsigned int*);
using tGetName = int(QVDORVAXU_CALL*)(const char*, const char*, int, char*, char*);
using tGetInformation = int(QVDORVAXU_CALL*)(const char*, const char*, unsigned int, unsigned int*);
using tUpdateCache = void(QVDORVAXU_CALL*)(nQVBRIXS100_tStatus*);

std::string quoted(const std::string& text) {
    return nJsonText::quotedLatin1(text);
}

struct tOptions {
    bool json = false;
    bool trace = false;
    std::string dll = "qvdorvaxu.dll";
    nWatch::tWatchTimes watch;
    std::vector<std::string> words; // the command and its arguments
};

// A whole decimal number from 1 to most.
bool parseNumber(const char* text, unsigned long most, unsigned long& value) {
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    return *text >= '0' && *text <= '9' && *end == '\0' && value >= 1 && value <= most;
}

// Reads the command line; false with the reason, naming the argument, when
// it is wrong. Every word is looked at, so that --json counts wherever it is.
bool parseOptions(int argc, char** argv, tOptions& options, std::string& reason) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        unsigned long number = 0;
        if (word == "--json") {
            options.json = true;
        } else if (word == "--trace") {
            options.trace = true;
        } else if (word == "--dll") {
            if (i + 1 < argc) {
                options.dll = argv[++i];
            } else if (reason.empty()) {
                reason = "--dll needs a path";
            }
        } else if (word == "--interval" || word == "--for") {
            const bool interval = word == "--interval";
            const unsigned long most = interval ? 3600000ul : 31536000ul;
            if (i + 1 < argc && parseNumber(argv[i + 1], most, number)) {
                (interval ? options.watch.intervalMilliseconds : options.watch.seconds) =
                    static_cast<unsigned>(number);
            } else if (reason.empty()) {
                reason = word + " needs a whole number of " +
                         (interval ? "milliseconds" : "seconds") + " from 1 to " +
                         std::to_string(most);
            }
            i += i + 1 < argc ? 1 : 0;
        } else if (word.compare(0, 2, "--") == 0) {
            if (reason.empty()) {
                reason = "unknown option " + word;
            }
        } else {
            options.words.push_back(word);
        }
    }
    if (!reason.empty()) {
        return false;
    }
    if (options.words.empty()) {
        reason = "no command (count, list, info, capture or watch)";
        return false;
    }
    const std::string& command = options.words[0];
    const std::size_t wanted = command == "count" || command == "list" || command == "watch" ? 3
                               : command == "info" || command == "capture"                   ? 2
                                                                                             : 0;
    if (wanted == 0) {
        reason = "unknown command \"" + command + "\"";
    } else if (options.words.size() < wanted) {
        reason = command + (wanted == 3         ? " needs MFG and DEVICE"
                            : command == "info" ? " needs NAME"
                                                : " needs FILE");
    } else if (options.words.size() > wanted) {
        reason = "unexpected argument \"" + options.words[wanted] + "\" after " + command;
    }
    return reason.empty();
}

// A failure before the library answers anything: the reason on standard
// error and, with --json, as the one JSON object on standard output.
int failBeforeCall(bool json, int exitCode, const std::string& reason) {
    std::fprintf(stderr, "qvpxie: %s\n", reason.c_str());
    if (json) {
        std::printf("{\"exitCode\": %d, \"reason\": %s}\n", exitCode, quoted(reason).c_str());
    }
    return exitCode;
}

// One run of a command: calls into the library and writes what it answers.
class tSession {
public:
    explicit tSession(const tOptions& options) : options_(options) {}
    ~tSession() {
        if (library_ != nullptr) {
            FreeLibrary(library_);
        }
    }
    tSession(const tSession&) = delete;
    tSession& operator=(const tSession&) = delete;

    int run() {
        tDebugOutputViewer viewer(stderr);
        if (options_.trace) {
            std::string error;
            if (!viewer.start(error)) {
                return failBeforeCall(options_.json, kExitSetUp, "--trace: " + error);
            }
            viewer_ = &viewer;
        }
        int exitCode = load();
        if (exitCode == kExitSuccess) {
            const std::string& command = options_.words[0];
            exitCode = command == "count"   ? count()
                       : command == "list"  ? list()
                       : command == "watch" ? watch()
                                            : info();
        }
        if (library_ != nullptr) {
            FreeLibrary(library_);
            library_ = nullptr;
        }
        viewer.flush();
        viewer_ = nullptr;
        return exitCode;
    }

private:
    const tOptions& options_;
    tDebugOutputViewer* viewer_ = nullptr;
    HMODULE library_ = nullptr;
    tGetCount getCount_ = nullptr;
    tGetName getName_ = nullptr;
    tGetInformation getInformation_ = nullptr;
    tUpdateCache updateCache_ = nullptr;
    int firstWarning_ = kStatusSuccess;

    template <typename tFunction>
    bool find(const char* name, tFunction& function) {
        FARPROC address = GetProcAddress(library_, name);
        if (address == nullptr) {
            failBeforeCall(options_.json, kExitSetUp, options_.dll + " has no export " + name);
            return false;
        }
        function = reinterpret_cast<tFunction>(reinterpret_cast<void (*)()>(address));
        return true;
    }

    int load() {
        library_ = LoadLibraryA(nLibrarySearch::toLoad(options_.dll).c_str());
        flushTrace();
        if (library_ == nullptr) {
            const unsigned long error = GetLastError();
            return failBeforeCall(options_.json, kExitSetUp,
                                  "cannot load " + options_.dll + ": error " +
                                      std::to_string(error));
        }
        bool found = find("PXISA_PeripheralModule_GetCount", getCount_) &&
                     find("PXISA_PeripheralModule_GetName", getName_) &&
                     find("PXISA_PeripheralModule_GetInformation", getInformation_) &&
                     find("qvPeripheralModule_UpdateCache", updateCache_);
        return found ? kExitSuccess : kExitSetUp;
    }

    void flushTrace() {
        if (viewer_ != nullptr) {
            viewer_->flush();
        }
    }

    // Looks at a call's status: false after an error, which is reported; a
    // warning is reported and kept for the JSON document.
    bool checked(const char* call, int code, const nQVBRIXS100_tStatus* record = nullptr) {
        flushTrace();
        if (code == kStatusSuccess) {
            return true;
        }
        std::string where;
        if (record != nullptr && record->fileName[0] != '\0') {
            where = std::string(record->fileName) + ":" + std::to_string(record->lineNumber);
        }
        if (code > 0) {
            std::fprintf(stderr, "qvpxie: warning: %s returned %d (%s)\n", call, code,
                         statusName(code));
            if (firstWarning_ == kStatusSuccess) {
                firstWarning_ = code;
            }
            return true;
        }
        if (options_.json) {
            std::printf("{\"status\": %d, \"statusName\": %s, \"call\": %s%s}\n", code,
                        quoted(statusName(code)).c_str(), quoted(call).c_str(),
                        where.empty() ? "" : (", \"where\": " + quoted(where)).c_str());
        } else {
            std::fprintf(stderr, "qvpxie: %s returned %d (%s)%s\n", call, code, statusName(code),
                         where.empty() ? "" : (", recorded at " + where).c_str());
        }
        return false;
    }

    std::string statusFields() const {
        return "\"status\": " + std::to_string(firstWarning_) +
               ", \"statusName\": " + quoted(statusName(firstWarning_));
    }

    bool properties(const std::string& name, unsigned int (&values)[4]) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (!checked("PXISA_PeripheralModule_GetInformation",
                         getInformation_(name.c_str(), "", kProperties[i], &values[i]))) {
                return false;
            }
        }
        return true;
    }

    static std::string propertiesJson(const unsigned int (&values)[4]) {
        std::string json = "{";
        for (std::size_t i = 0; i < 4; ++i) {
            json += (i == 0 ? "\"" : ", \"") + std::to_string(kProperties[i]) +
                    "\": " + std::to_string(values[i]);
        }
        return json + "}";
    }

    bool countModules(unsigned int& modules) {
        const std::string& manufacturer = options_.words[1];
        const std::string& device = options_.words[2];
        return checked("PXISA_PeripheralModule_GetCount",
                       getCount_(manufacturer.c_str(), device.c_str(), &modules));
    }

    int count() {
        unsigned int modules = 0;
        if (!countModules(modules)) {
            return kExitLibraryError;
        }
        if (options_.json) {
            std::printf("{\"manufacturer\": %s, \"device\": %s, \"count\": %u, %s}\n",
                        quoted(options_.words[1]).c_str(), quoted(options_.words[2]).c_str(),
                        modules, statusFields().c_str());
        } else {
            std::printf("%u\n", modules);
        }
        return kExitSuccess;
    }

    int list() {
        const std::string& manufacturer = options_.words[1];
        const std::string& device = options_.words[2];
        unsigned int modules = 0;
        if (!countModules(modules)) {
            return kExitLibraryError;
        }
        std::string json;
        std::string table;
        for (unsigned int index = 1; index <= modules; ++index) {
            char name[38];
            char resourceName[25];
            unsigned int values[4];
            if (!checked("PXISA_PeripheralModule_GetName",
                         getName_(manufacturer.c_str(), device.c_str(), static_cast<int>(index),
                                  name, resourceName)) ||
                !properties(name, values)) {
                return kExitLibraryError;
            }
            json += std::string(index == 1 ? "" : ", ") + "{\"index\": " + std::to_string(index) +
                    ", \"name\": " + quoted(name) + ", \"resourceName\": " + quoted(resourceName) +
                    ", \"properties\": " + propertiesJson(values) + "}";
            char row[160];
            std::snprintf(row, sizeof row, "%3u  %-37s  %-24s  %4u  %4u  %4u  %4u\n", index, name,
                          resourceName, values[0], values[1], values[2], values[3]);
            table += row;
        }
        if (options_.json) {
            std::printf("{\"manufacturer\": %s, \"device\": %s, \"count\": %u, \"modules\": [%s], "
                        "%s}\n",
                        quoted(manufacturer).c_str(), quoted(device).c_str(), modules, json.c_str(),
                        statusFields().c_str());
        } else {
            std::printf("%s / %s: %u module%s\n", manufacturer.c_str(), device.c_str(), modules,
                        modules == 1 ? "" : "s");
            if (modules != 0) {
                std::printf("%3s  %-37s  %-24s  %4s  %4s  %4s  %4s\n%s", "#", "descriptive name",
                            "resource name", "p0", "p100", "p101", "p102", table.c_str());
            }
        }
        return kExitSuccess;
    }

    int watch() {
        return nWatch::watchPair(getCount_, getName_, options_.words[1], options_.words[2],
                                 options_.watch, options_.json, [this] { flushTrace(); });
    }

    int info() {
        const std::string& name = options_.words[1];
        nQVBRIXS100_tStatus status;
        std::memset(&status, 0, sizeof status);
        status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
        updateCache_(&status);
        unsigned int values[4];
        if (!checked("qvPeripheralModule_UpdateCache", status.code, &status) ||
            !properties(name, values)) {
            return kExitLibraryError;
        }
        if (options_.json) {
            std::printf("{\"name\": %s, \"properties\": %s, %s}\n", quoted(name).c_str(),
                        propertiesJson(values).c_str(), statusFields().c_str());
        } else {
            std::printf("%s: property 0 = %u, 100 = %u, 101 = %u, 102 = %u\n", name.c_str(),
                        values[0], values[1], values[2], values[3]);
        }
        return kExitSuccess;
    }
};

} // namespace

int main(int argc, char** argv) {
    // Lines end in LF alone, for the scripts that read them.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (!nLibrarySearch::restrictSearch()) {
        return kExitSetUp;
    }
    std::string versionDll;
    if (nVersionReport::requested(argc, argv, versionDll)) {
        return nVersionReport::print(versionDll) ? kExitSuccess : kExitSetUp;
    }
    tOptions options;
    std::string reason;
    if (!parseOptions(argc, argv, options, reason)) {
        failBeforeCall(options.json, kExitUsage, reason);
        std::fputs("usage: qvpxie [--json] [--dll PATH] [--trace] count MFG DEVICE\n"
                   "       qvpxie [--json] [--dll PATH] [--trace] list MFG DEVICE\n"
                   "       qvpxie [--json] [--dll PATH] [--trace] info NAME\n"
                   "       qvpxie [--json] [--trace] capture FILE\n"
                   "       qvpxie [--json] [--dll PATH] [--trace] [--interval MS] [--for SECONDS]"
                   " watch MFG DEVICE\n",
                   stderr);
        return kExitUsage;
    }
    if (options.words[0] == "capture") {
        return nCapture::runCapture(options.words[1], options.json, options.trace);
    }
    return tSession(options).run();
}
