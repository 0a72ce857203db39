// SPDX-License-Identifier: MIT
#include "qvpxie/hostSession.h"

#include "chassisFormat/jsonText.h"
#include "qvpxie/libraryNames.h"
#include "qvpxie/librarySearch.h"
#include "qvpxie/statusNames.h"
#include "qvpxie/systemErrorText.h"
#include "qvpxie/tDebugOutputViewer.h"
#include "qvpxie/watchCommand.h"

#include <cstdio>
#include <cstring>

using nCommandLine::kExitLibraryError;
using nCommandLine::kExitSetUp;
using nCommandLine::kExitSuccess;
using nJsonText::quotedUtf8;

namespace {

// Each value is keyed by its property number as a string, such as {"0": 7, "100": 18}. values[i]
// belongs to kProperties[i], so the two must keep the same order.
std::string propertiesJson(const tPropertyValues& values) {
    std::string json = "{";
    for (std::size_t i = 0; i < kPropertyCount; ++i) {
        json += (i == 0 ? "\"" : ", \"") + std::to_string(kProperties[i]) +
                "\": " + std::to_string(values[i]);
    }
    return json + "}";
}

// Picks the calls whose failure earns a pointer to qvpxie doctor. It compares the name given to
// checked, so the spelling there must match exactly.
bool isScan(const char* call) {
    return std::strcmp(call, "PXISA_PeripheralModule_GetCount") == 0 ||
           std::strcmp(call, "qvPeripheralModule_UpdateCache") == 0;
}

} // namespace

// run frees the library itself and sets the pointer to null, so this acts only when run was left
// early, as by an exception. The null keeps the library from being freed twice.
tHostSession::~tHostSession() {
    if (library_ != nullptr) {
        FreeLibrary(library_);
    }
}

// Runs one command from start to end: start the trace, load the DLL, call the member function,
// unload, flush. The command runs only when load succeeded, so it can use the function pointers
// without testing them.
int tHostSession::run(int (tHostSession::*command)()) {
    tDebugOutputViewer viewer(stderr);
    if (options_.trace) {
        std::string error;
        if (!viewer.start(error)) {
            nCommandLine::reportFailure(options_.json, kExitSetUp, "--trace: " + error);
            return kExitSetUp;
        }
        // Set only after the viewer has started; flushTrace does nothing while this is null.
        viewer_ = &viewer;
    }
    int exitCode = load();
    if (exitCode == kExitSuccess) {
        exitCode = (this->*command)();
    }
    // Unloading comes before the last flush so that debugger output the DLL writes while it
    // unloads can still be shown. This also covers a load that failed for a missing export.
    if (library_ != nullptr) {
        FreeLibrary(library_);
        library_ = nullptr;
    }
    viewer.flush();
    // The viewer is a local of this function, so the member must not keep its address after the
    // return.
    viewer_ = nullptr;
    return exitCode;
}

// The function type is deduced from the member passed in. The cast checks nothing, so that
// member's declared type must match the export's signature and calling convention.
template <typename tFunction>
bool tHostSession::find(const char* name, tFunction& function) {
    FARPROC address = GetProcAddress(library_, name);
    if (address == nullptr) {
        nCommandLine::reportFailure(options_.json, kExitSetUp,
                                    options_.dll + " has no export " + name);
        return false;
    }
    function = reinterpret_cast<tFunction>(reinterpret_cast<void (*)()>(address));
    return true;
}

int tHostSession::load() {
    library_ = nLibrarySearch::load(options_.dll);
    flushTrace();
    if (library_ == nullptr) {
        const DWORD error = GetLastError();
        nCommandLine::reportFailure(options_.json, kExitSetUp,
                                    "cannot load " + options_.dll + ": " + errorWithText(error));
        return kExitSetUp;
    }
    // The && stops at the first missing export, so only one failure is reported and --json still
    // prints a single object.
    bool found = find("PXISA_PeripheralModule_GetCount", getCount_) &&
                 find("PXISA_PeripheralModule_GetName", getName_) &&
                 find("PXISA_PeripheralModule_GetInformation", getInformation_) &&
                 find("qvPeripheralModule_UpdateCache", updateCache_) &&
                 find("qvPeripheralModule_GetCount_NoCache", getCountNoCache_);
    return found ? kExitSuccess : kExitSetUp;
}

void tHostSession::flushTrace() {
    if (viewer_ != nullptr) {
        viewer_->flush();
    }
}

// Sorts a library code: 0 passes, a positive code is a warning and passes, a negative one is
// reported and gives false. On false the failure is already printed, JSON included, so the caller
// should just return the exit code.
bool tHostSession::checked(const char* call, int code, const nQVBRIXS100_tStatus* record) {
    // Flushed first, so that what the library traced during the call comes out before the message
    // about it.
    flushTrace();
    if (code == kStatusSuccess) {
        return true;
    }
    if (code > 0) {
        std::fprintf(stderr, "qvpxie: warning: %s returned %d (%s)\n", call, code,
                     statusName(code));
        // Only the first warning is kept, and statusFields reports it in the command's JSON; later
        // ones appear on standard error alone.
        if (firstWarning_ == kStatusSuccess) {
            firstWarning_ = code;
        }
        return true;
    }
    std::string where;
    // The record is optional, and an empty file name means that no place was recorded; the reason
    // and the JSON then leave it out.
    if (record != nullptr && record->fileName[0] != '\0') {
        where = std::string(record->fileName) + ":" + std::to_string(record->lineNumber);
    }
    const std::string reason =
        std::string(call) + " returned " + std::to_string(code) + " (" + statusName(code) + ")" +
        (where.empty() ? "" : ", recorded at " + where) +
        (isScan(call) ? "; qvpxie doctor names the module that makes the scan fail" : "");
    std::fprintf(stderr, "qvpxie: %s\n", reason.c_str());
    // reportFailure is not used because this object also carries the status, its name, the call
    // and the place, ahead of the usual two fields.
    if (options_.json) {
        std::printf("{\"status\": %d, \"statusName\": %s, \"call\": %s%s, %s}\n", code,
                    quotedUtf8(statusName(code)).c_str(), quotedUtf8(call).c_str(),
                    where.empty() ? "" : (", \"where\": " + quotedUtf8(where)).c_str(),
                    nCommandLine::failureFields(kExitLibraryError, reason).c_str());
    }
    return false;
}

// Written after a command succeeded, so the status is 0 or the first warning. The braces are the
// caller's.
std::string tHostSession::statusFields() const {
    return "\"status\": " + std::to_string(firstWarning_) +
           ", \"statusName\": " + quotedUtf8(statusName(firstWarning_));
}

// Stops at the first property that fails, leaving the rest of values unset, so the array must not
// be read after false.
bool tHostSession::properties(const std::string& name, tPropertyValues& values) {
    for (std::size_t i = 0; i < kPropertyCount; ++i) {
        if (!checked("PXISA_PeripheralModule_GetInformation",
                     getInformation_(name.c_str(), "", kProperties[i], &values[i]))) {
            return false;
        }
    }
    return true;
}

bool tHostSession::moduleRow(const std::string& libraryMfgName,
                             const std::string& libraryDeviceName, unsigned int index,
                             tPairModules& modules) {
    // The sizes leave 37 and 24 characters plus the terminator, the same widths as the columns in
    // the table row below.
    char name[38];
    char resourceName[25];
    tPropertyValues values;
    if (!checked("PXISA_PeripheralModule_GetName",
                 getName_(libraryMfgName.c_str(), libraryDeviceName.c_str(),
                          static_cast<int>(index), name, resourceName)) ||
        !properties(name, values)) {
        return false;
    }
    // Both texts grow only after each call for this module has succeeded, so a failure leaves no
    // half-written row. Indexes start at 1, which is why index 1 gets no comma before it.
    modules.json += std::string(index == 1 ? "" : ", ") + "{\"index\": " + std::to_string(index) +
                    ", \"name\": " + quotedUtf8(name) +
                    ", \"resourceName\": " + quotedUtf8(resourceName) +
                    ", \"properties\": " + propertiesJson(values) + "}";
    // Even a ten-digit index needs 10 + 2 + 37 + 2 + 24 = 75 characters and the terminator, so a
    // row fits. The buffer is then reused for each property.
    char row[80];
    std::snprintf(row, sizeof row, "%3u  %-37s  %-24s", index, name, resourceName);
    modules.table += row;
    for (const unsigned int value : values) {
        std::snprintf(row, sizeof row, "  %4u", value);
        modules.table += row;
    }
    modules.table += "\n";
    return true;
}

int tHostSession::count() {
    // words[0] is the command. The entry's argument count makes sure that the next two words
    // exist. They are converted for the library call but printed in UTF-8 as typed.
    const std::string& manufacturer = options_.words[1];
    const std::string& device = options_.words[2];
    unsigned int modules = 0;
    if (!checked("PXISA_PeripheralModule_GetCount",
                 getCount_(nNames::libraryNameOfUtf8(manufacturer).c_str(),
                           nNames::libraryNameOfUtf8(device).c_str(), &modules))) {
        return kExitLibraryError;
    }
    if (options_.json) {
        std::printf("{\"manufacturer\": %s, \"device\": %s, \"count\": %u, %s}\n",
                    quotedUtf8(manufacturer).c_str(), quotedUtf8(device).c_str(), modules,
                    statusFields().c_str());
    } else {
        std::printf("%u\n", modules);
    }
    return kExitSuccess;
}

int tHostSession::watch() {
    // The pair keeps the UTF-8 names, while the converted ones are passed beside it for the
    // library. The lambda uses this session, which outlives the call.
    const nWatch::tWatchedPair pair{options_.words[1], options_.words[2],
                                    options_.intervalMilliseconds};
    return nWatch::watchPair(getCount_, getName_, nNames::libraryNameOfUtf8(pair.manufacturer),
                             nNames::libraryNameOfUtf8(pair.device), pair, options_.seconds,
                             options_.json, [this] { flushTrace(); });
}

int tHostSession::info() {
    const std::string& name = options_.words[1];
    nQVBRIXS100_tStatus status;
    // The record is cleared before structSize is set; the other way round would wipe the size.
    std::memset(&status, 0, sizeof status);
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    updateCache_(&status);
    tPropertyValues values;
    // The result of the update is in status.code, not in a return value. The properties are read
    // only when the update did not fail, and a warning from it still lets them be read.
    if (!checked("qvPeripheralModule_UpdateCache", status.code, &status) ||
        !properties(name, values)) {
        return kExitLibraryError;
    }
    if (options_.json) {
        std::printf("{\"name\": %s, \"properties\": %s, %s}\n", quotedUtf8(name).c_str(),
                    propertiesJson(values).c_str(), statusFields().c_str());
    } else {
        // "NAME: property 0 = 7, 100 = 18, ...", each property by its number.
        std::string text = name + ": property";
        for (std::size_t i = 0; i < kPropertyCount; ++i) {
            text += (i == 0 ? " " : ", ") + std::to_string(kProperties[i]) + " = " +
                    std::to_string(values[i]);
        }
        std::printf("%s\n", text.c_str());
    }
    return kExitSuccess;
}

namespace nHostCommands {

// These plain functions have the shape tHandler needs. Each makes a temporary session that lives
// until run has returned, so no library or warning is carried from one command to the next.
int count(const nCommandLine::tOptions& options) {
    return tHostSession(options).run(&tHostSession::count);
}
int list(const nCommandLine::tOptions& options) {
    return tHostSession(options).run(&tHostSession::list);
}
int pairs(const nCommandLine::tOptions& options) {
    return tHostSession(options).run(&tHostSession::pairs);
}
int info(const nCommandLine::tOptions& options) {
    return tHostSession(options).run(&tHostSession::info);
}
int watch(const nCommandLine::tOptions& options) {
    return tHostSession(options).run(&tHostSession::watch);
}

} // namespace nHostCommands
