// SPDX-License-Identifier: MIT
#include "qvpxie/doctorCommand.h"

#include "qvpxie/commandLine.h"
#include "qvpxie/doctorReport.h"
#include "qvpxie/systemErrorText.h"
#include "qvpxie/tDebugOutputViewer.h"

#include <cstdio>
#include <new>

namespace nDoctor {

int runDoctor(const nCommandLine::tOptions& options) {
    using namespace nCommandLine;
    const bool json = options.json;
    tDebugOutputViewer viewer(stderr);
    std::string error;
    if (options.trace && !viewer.start(error)) {
        reportFailure(json, kExitSetUp, "--trace: " + error);
        return kExitSetUp;
    }
    // Starts as the error code so that the bad_alloc path, which never assigns it, still returns
    // 1.
    int exitCode = kExitLibraryError;
    try {
        const tExamination examination = examineChassis();
        // Debugger output caught during the examination is written before the report is printed.
        viewer.flush();
        // Only a negative code is a failure; a positive one is a warning and exits with 0.
        exitCode = examination.scanCode < 0 ? kExitLibraryError : kExitSuccess;
        if (json) {
            std::string report = reportJson(examination, systemErrorText);
            if (exitCode != kExitSuccess) {
                // Takes off the closing brace of the report, adds the failure fields and closes
                // the object again. This relies on reportJson ending in "}" with no line feed
                // after it.
                report.pop_back();
                report +=
                    ", " + failureFields(exitCode, verdict(examination, systemErrorText)) + "}";
            }
            std::printf("%s\n", report.c_str());
        } else {
            std::fputs(reportText(examination, systemErrorText).c_str(), stdout);
        }
    } catch (const std::bad_alloc&) {
        reportFailure(json, kExitLibraryError, "out of memory while examining the chassis");
    }
    viewer.flush();
    return exitCode;
}

} // namespace nDoctor
