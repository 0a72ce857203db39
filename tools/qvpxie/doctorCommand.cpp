// SPDX-License-Identifier: MIT
#include "tools/qvpxie/doctorCommand.h"

#include "tools/qvpxie/commandLine.h"
#include "tools/qvpxie/doctorReport.h"
#include "tools/qvpxie/systemErrorText.h"
#include "tools/qvpxie/tDebugOutputViewer.h"

#include <cstdio>
#include <new>

namespace nDoctor {

// Runs the examination, prints it as text or JSON and turns the scan's code into the exit code,
// with the debug viewer started beforehand so that it covers the examination.
int runDoctor(bool json, bool trace) {
    using namespace nCommandLine;
    tDebugOutputViewer viewer(stderr);
    std::string error;
    if (trace && !viewer.start(error)) {
        reportFailure(json, kExitSetUp, "--trace: " + error);
        return kExitSetUp;
    }
    int exitCode = kExitLibraryError;
    try {
        const tExamination examination = examineChassis();
        viewer.flush();
        exitCode = examination.scanCode < 0 ? kExitLibraryError : kExitSuccess;
        if (json) {
            std::string report = reportJson(examination, systemErrorText);
            if (exitCode != kExitSuccess) {
                // Takes off the closing brace of the finished object so that the failure fields
                // can go inside it, which requires reportJson to end with that brace. One object
                // is printed, with exitCode and reason last.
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
