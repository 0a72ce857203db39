// SPDX-License-Identifier: MIT
#include "qvpxie/tDebugOutputViewer.h"

#include <cstring>

namespace {

// The DBWIN buffer: the writer's process identifier, then its NUL-terminated text.
constexpr DWORD kBufferSize = 4096;
// Bounds the wait in flush(): a writer that took the buffer and never signalled its text would
// otherwise block the caller forever.
constexpr DWORD kFlushMilliseconds = 5000;

} // namespace

tDebugOutputViewer::tDebugOutputViewer(std::FILE* target) : target_(target) {}

// The thread reads view_ and waits on the events, so it is stopped and joined before any of them
// is released. The null checks let this also clean up after a start() that failed halfway.
tDebugOutputViewer::~tDebugOutputViewer() {
    if (thread_ != nullptr) {
        SetEvent(stop_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    if (view_ != nullptr) {
        UnmapViewOfFile(view_);
    }
    for (HANDLE handle : {stop_, dataReady_, bufferReady_, mapping_}) {
        if (handle != nullptr) {
            CloseHandle(handle);
        }
    }
}

bool tDebugOutputViewer::start(std::string& error) {
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize,
                                  "DBWIN_BUFFER");
    // Creating a mapping whose name exists still succeeds and returns a handle to the existing
    // one, so only the last error tells the cases apart.
    if (mapping_ != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        error = "another debug-output viewer is running";
        return false;
    }
    if (mapping_ != nullptr) {
        view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, kBufferSize);
    }
    // The buffer starts free; a writer's text is announced by the data event.
    bufferReady_ = CreateEventA(nullptr, FALSE, TRUE, "DBWIN_BUFFER_READY");
    // An auto-reset event: each wait that it ends consumes the signal, so one text is shown once.
    dataReady_ = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY");
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (view_ == nullptr || bufferReady_ == nullptr || dataReady_ == nullptr || stop_ == nullptr) {
        error = "cannot make the debug-output buffer: error " + std::to_string(GetLastError());
        return false;
    }
    // Started last, when everything show() uses exists; a non-null thread_ therefore implies a
    // valid stop_ and bufferReady_.
    thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
    if (thread_ == nullptr) {
        error = "cannot start the debug-output thread: error " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

// After a timeout it returns without setting the event, since it never took the buffer.
void tDebugOutputViewer::flush() {
    // The viewer frees the buffer after writing each text, so whoever takes
    // it next knows the earlier texts are out; give it back at once.
    if (thread_ != nullptr &&
        WaitForSingleObject(bufferReady_, kFlushMilliseconds) == WAIT_OBJECT_0) {
        SetEvent(bufferReady_);
    }
}

DWORD WINAPI tDebugOutputViewer::run(void* viewer) {
    static_cast<tDebugOutputViewer*>(viewer)->show();
    return 0;
}

void tDebugOutputViewer::show() {
    const HANDLE events[] = {dataReady_, stop_};
    const auto* buffer = static_cast<const unsigned char*>(view_);
    // With both events set, the lowest index wins, so a text already announced is written before
    // the stop is seen. The stop event or a failed wait gives another value and ends the loop.
    while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0) {
        DWORD processId;
        std::memcpy(&processId, buffer, sizeof processId);
        if (processId == GetCurrentProcessId()) {
            const char* text = reinterpret_cast<const char*>(buffer + sizeof processId);
            // The text may fill the buffer without a NUL; the limit of 4096 - 4 = 4092 bytes keeps
            // the read inside the view.
            std::fwrite(text, 1, strnlen(text, kBufferSize - sizeof processId), target_);
            std::fflush(target_);
        }
        // Also set for texts of other processes, whose writers wait for the same buffer.
        SetEvent(bufferReady_);
    }
}
