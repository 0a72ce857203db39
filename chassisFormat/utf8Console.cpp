// SPDX-License-Identifier: MIT
#include "chassisFormat/utf8Console.h"

#include <cstdio>

#include <windows.h>

namespace nUtf8Console {

namespace {

bool isConsole(DWORD stream) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(stream), &mode) != FALSE;
}

} // namespace

tUtf8Console::tUtf8Console() {
    const bool output = isConsole(STD_OUTPUT_HANDLE);
    const bool error = isConsole(STD_ERROR_HANDLE);
    if (!output && !error) {
        return;
    }
    codePage_ = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    // A console decodes each write on its own: a character whose bytes came
    // in two writes would show as two U+FFFD. Unbuffered, as the C runtime
    // leaves a console stream, a text goes out a byte at a time; buffered,
    // it goes out whole when the program flushes it (at the end of a line
    // or of a message) or ends.
    if (output) {
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    }
    if (error) {
        std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
    }
}

tUtf8Console::~tUtf8Console() {
    if (codePage_ != 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        SetConsoleOutputCP(codePage_);
    }
}

} // namespace nUtf8Console
