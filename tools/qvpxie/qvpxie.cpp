// qvpxie: loads qvdorvaxu.dll as an instrument I/O layer does (LoadLibrary,
// the exports found by name) and shows what it reports about the chassis.
//
//   qvpxie [--json] [--dll PATH] [--trace] count MFG DEVICE
//   qvpxie [--json] [--dll PATH] [--trace] list MFG DEVICE
//   qvpxie [--json] [--dll PATH] [--trace] info NAME
//
// count and list scan the chassis through PXISA_PeripheralModule_GetCount;
// info scans through qvPeripheralModule_UpdateCache, then asks for the four
// properties of the module with that descriptive name. --trace writes the
// library's debugger output to standard error while it runs.
//
// Exit codes: 0 success (also after a warning), 1 the library returned an
// error, 2 wrong usage, 3 the library could not be loaded, lacks an export,
// or (with --trace) the debugger output could not be taken. With --json the
// standard output is one JSON object whatever the exit code: for 2 and 3
// {"exitCode": N, "reason": "..."}.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "qvdorvaxu.h"
#include "tools/qvpxie/tDebugOutputViewer.h"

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

const char* statusName(int code) {
    switch (code) {
    case kStatusSuccess:
        return "kStatusSuccess";
    case kStatusIOPending:
        return "kStatusIOPending";
    case kStatusMemoryFull:
        return "kStatusMemoryFull";
    case kStatusFeatureNotSupported:
        return "kStatusFeatureNotSupported";
    case kStatusHardwareFault:
        return "kStatusHardwareFault";
    case kStatusInvalidParameter:
        return "kStatusInvalidParameter";
    case kStatusResourceNotFound:
        return "kStatusResourceNotFound";
    case kStatusTimeout:
        return "kStatusTimeout";
    case kStatusSoftwareFault:
        return "kStatusSoftwareFault";
    case kStatusAccessDenied:
        return "kStatusAccessDenied";
    case kStatusResourceNotReady:
        return "kStatusResourceNotReady";
    case kStatusEndOfData:
        return "kStatusEndOfData";
    case kStatusAlreadyExists:
        return "kStatusAlreadyExists";
    case kStatusWaitFailed:
        return "kStatusWaitFailed";
    case kStatusBufferTooSmall:
        return "kStatusBufferTooSmall";
    case kStatusDeviceRemoved:
        return "kStatusDeviceRemoved";
    case kStatusInsufficientPower:
        return "kStatusInsufficientPower";
    default:
        return "unknown status";
    }
}

// A narrow text as a JSON string; bytes above 0x7F are taken as Latin-1,
// the way the library narrows the driver's UTF-16 texts.
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (char byte : text) {
        auto c = static_cast<unsigned char>(byte);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            result += escaped;
        } else {
            result += static_cast<char>(c);
        }
    }
    return result + "\"";
}

struct tOptions {
    bool json = false;
    bool trace = false;
    std::string dll = "qvdorvaxu.dll";
    std::vector<std::string> words; // the command and its arguments
};

// Reads the command line; false with the reason, naming the argument, when
// it is wrong. Every word is looked at, so that --json counts wherever it is.
bool parseOptions(int argc, char** argv, tOptions& options, std::string& reason) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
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
        reason = "no command (count, list or info)";
        return false;
    }
    const std::string& command = options.words[0];
    const std::size_t wanted = command == "count" || command == "list" ? 3
                               : command == "info"                     ? 2
                                                                       : 0;
    if (wanted == 0) {
        reason = "unknown command \"" + command + "\"";
    } else if (options.words.size() < wanted) {
        reason = command + (wanted == 3 ? " needs MFG and DEVICE" : " needs NAME");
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
            exitCode = command == "count" ? count() : command == "list" ? list() : info();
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
        library_ = LoadLibraryA(options_.dll.c_str());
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
    tOptions options;
    std::string reason;
    if (!parseOptions(argc, argv, options, reason)) {
        failBeforeCall(options.json, kExitUsage, reason);
        std::fputs("usage: qvpxie [--json] [--dll PATH] [--trace] count MFG DEVICE\n"
                   "       qvpxie [--json] [--dll PATH] [--trace] list MFG DEVICE\n"
                   "       qvpxie [--json] [--dll PATH] [--trace] info NAME\n",
                   stderr);
        return kExitUsage;
    }
    return tSession(options).run();
}
