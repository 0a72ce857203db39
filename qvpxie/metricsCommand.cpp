// SPDX-License-Identifier: MIT
// qvpxie metrics [--out FILE] [--every SECONDS]: one scan through the DLL in
// the Prometheus text format (metricsText.h), on standard output or written
// atomically to FILE; with --every, FILE is rewritten after each scan until
// interrupted.
#include "qvpxie/hostSession.h"

#include "chassisFormat/jsonText.h"
#include "qvSourceRevision.h"
#include "qvpxie/atomicFile.h"
#include "qvpxie/consoleInterrupt.h"
#include "qvpxie/metricsScan.h"
#include "qvpxie/pairWatch.h"
#include "qvpxie/statusNames.h"
#include "qvpxie/versionReport.h"

#include <cstdio>
#include <memory>

using nCommandLine::kExitLibraryError;
using nCommandLine::kExitSetUp;
using nCommandLine::kExitSuccess;
using nJsonText::quotedUtf8;

namespace {

// What a failed scan is reported as: "CALL returned CODE (NAME)[, recorded
// at WHERE]; qvpxie doctor ...".
std::string failureText(int status, const nMetrics::tFailure& failure) {
    return failure.call + " returned " + std::to_string(status) + " (" + statusName(status) + ")" +
           (failure.where.empty() ? "" : ", recorded at " + failure.where) +
           "; qvpxie doctor names the module that makes the scan fail";
}

} // namespace

int tHostSession::metrics() {
    nMetrics::tVersion library;
    std::string path;
    std::string unversioned;
    if (!nVersionReport::libraryVersion(library_, path, library.version, library.commit,
                                        unversioned)) {
        library = {"unknown", "unknown"}; // a DLL without a version resource still answers
    }
    const nMetrics::tLibraryCalls calls{updateCache_, getCountNoCache_, getName_, getInformation_};
    const bool repeated = options_.everySeconds != 0;
    // Only a repeated scan takes Ctrl-C: one scan ends with the process,
    // leaving the old file as it was.
    const std::unique_ptr<tConsoleInterrupt> interrupt(repeated ? new tConsoleInterrupt : nullptr);
    int lastStatus = 0;
    for (bool first = true;; first = false) {
        const ULONGLONG start = GetTickCount64();
        nMetrics::tFailure failure;
        nMetrics::tScanResult scan = nMetrics::scanChassis(calls, failure);
        flushTrace();
        scan.tool = {QVDORVAXU_VERSION_TEXT, QV_SOURCE_REVISION};
        scan.library = library;
        const std::string text = nMetrics::exposition(scan);
        const bool failed = scan.status < 0;
        // A repeated scan says when it fails and when it recovers, not at
        // every scan.
        if (failed && (first || scan.status != lastStatus)) {
            std::fprintf(stderr, "qvpxie: %s\n", failureText(scan.status, failure).c_str());
        } else if (!failed && lastStatus < 0) {
            std::fprintf(stderr, "qvpxie: the scan succeeds again\n");
        }
        lastStatus = scan.status;
        std::string reason;
        const bool written = options_.out.empty() || replaceFile(options_.out, text, reason);
        if (!written && first) {
            // A file that cannot be written the first time is not the
            // file of a station: the path is wrong.
            nCommandLine::reportFailure(options_.json, kExitSetUp, reason);
            return kExitSetUp;
        }
        if (!written) {
            std::fprintf(stderr, "qvpxie: %s; tried again after the next scan\n", reason.c_str());
        }
        const int exitCode = failed && !repeated ? kExitLibraryError : kExitSuccess;
        if (options_.json) {
            std::string json = "{\"time\": " + quotedUtf8(nWatch::timeNow()) + ", \"file\": " +
                               (options_.out.empty() ? "null" : quotedUtf8(options_.out)) +
                               ", \"written\": " + (written ? "true" : "false") +
                               ", \"status\": " + std::to_string(scan.status) +
                               ", \"statusName\": " + quotedUtf8(statusName(scan.status)) +
                               ", \"modules\": " + std::to_string(nMetrics::moduleCount(scan));
            if (failed) {
                json += ", \"call\": " + quotedUtf8(failure.call);
            }
            if (options_.out.empty()) {
                json += ", \"metrics\": " + quotedUtf8(text);
            }
            if (!written) {
                json += ", \"reason\": " + quotedUtf8(reason);
            }
            if (exitCode != kExitSuccess) {
                json +=
                    ", " + nCommandLine::failureFields(exitCode, failureText(scan.status, failure));
            }
            std::printf("%s}\n", json.c_str());
        } else if (options_.out.empty()) {
            std::fputs(text.c_str(), stdout);
        }
        std::fflush(stdout);
        if (!repeated) {
            return exitCode;
        }
        // Scans start every period; one that took longer is followed at once.
        const ULONGLONG period = options_.everySeconds * 1000ull;
        const ULONGLONG spent = GetTickCount64() - start;
        if (!interrupt->pause(spent < period ? period - spent : 0, [] { return false; })) {
            std::fprintf(stderr, "qvpxie: interrupted; %s holds the last scan\n",
                         options_.out.c_str());
            return kExitSuccess;
        }
    }
}

namespace nHostCommands {

int metrics(const nCommandLine::tOptions& options) {
    return tHostSession(options).run(&tHostSession::metrics);
}

} // namespace nHostCommands
