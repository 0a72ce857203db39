// SPDX-License-Identifier: MIT
// Captures this process's debugger output under Windows: the text that
// OutputDebugStringA hands to a debugger arrives first as an exception that
// a vectored handler of the process itself can take.
#ifndef QVDORVAXU_TESTS_WIN32_DEBUGOUTPUTCAPTURE_H
#define QVDORVAXU_TESTS_WIN32_DEBUGOUTPUTCAPTURE_H

#include <string>

namespace nDebugOutput {

// While alive, debugger output is collected (and, if asked, echoed to
// standard error, for death tests to match).
class tCapture {
public:
    explicit tCapture(bool echoToStandardError = false);
    ~tCapture();
    tCapture(const tCapture&) = delete;
    tCapture& operator=(const tCapture&) = delete;

    std::string take();
};

} // namespace nDebugOutput

#endif
