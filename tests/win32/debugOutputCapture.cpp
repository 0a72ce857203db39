// SPDX-License-Identifier: MIT
#include "tests/win32/debugOutputCapture.h"

#include <cstdio>
#include <mutex>

#include <windows.h>

namespace nDebugOutput {
namespace {

// Collects the process's debugger text in one buffer shared by the whole process. Constructing a
// capture empties the buffer and registers the handler, which appends each text until the
// destructor removes it. The lock guards the buffer, since any thread may trace.
std::mutex lock;
std::string captured;
bool echo = false;
void* handler = nullptr;

LONG CALLBACK onException(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    // For this exception, parameter 0 is the length and parameter 1 the address of the text.
    const auto* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    std::lock_guard<std::mutex> hold(lock);
    captured += text;
    if (echo) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
    // Marks the exception as handled, so the thread that wrote the text carries on.
    return EXCEPTION_CONTINUE_EXECUTION;
}

} // namespace

tCapture::tCapture(bool echoToStandardError) {
    std::lock_guard<std::mutex> hold(lock);
    captured.clear();
    echo = echoToStandardError;
    handler = AddVectoredExceptionHandler(1, onException);
}

tCapture::~tCapture() {
    RemoveVectoredExceptionHandler(handler);
    std::lock_guard<std::mutex> hold(lock);
    handler = nullptr;
}

std::string tCapture::take() {
    std::lock_guard<std::mutex> hold(lock);
    std::string taken;
    taken.swap(captured);
    return taken;
}

} // namespace nDebugOutput
