// SPDX-License-Identifier: MIT
// Shows this process's debugger output as a debug-output viewer does: it
// offers the system-wide DBWIN buffer and its two events, so that each
// OutputDebugStringA call hands its text over, and a thread of its own
// writes the texts of this process to a stream.
#ifndef QVPXIE_TDEBUGOUTPUTVIEWER_H
#define QVPXIE_TDEBUGOUTPUTVIEWER_H

#include <cstdio>
#include <string>

#include <windows.h>

class tDebugOutputViewer {
public:
    explicit tDebugOutputViewer(std::FILE* target);
    ~tDebugOutputViewer();
    tDebugOutputViewer(const tDebugOutputViewer&) = delete;
    tDebugOutputViewer& operator=(const tDebugOutputViewer&) = delete;

    // Takes the buffer; false (with a reason) when another viewer has it.
    bool start(std::string& error);

    // Returns once every text handed over so far has been written.
    void flush();

private:
    static DWORD WINAPI run(void* viewer);
    void show();

    std::FILE* target_;
    HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
    HANDLE bufferReady_ = nullptr;
    HANDLE dataReady_ = nullptr;
    HANDLE stop_ = nullptr;
    HANDLE thread_ = nullptr;
};

#endif
