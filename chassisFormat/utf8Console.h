// SPDX-License-Identifier: MIT
// The tools write UTF-8. A console (Windows', or Wine's on a terminal)
// takes bytes in its output code page, so while one of them runs with its
// standard output or error on a console that code page is UTF-8; files and
// pipes take the bytes as they are. Built for Windows only.
#ifndef QV_CHASSISFORMAT_UTF8CONSOLE_H
#define QV_CHASSISFORMAT_UTF8CONSOLE_H

namespace nUtf8Console {

// Sets the console's output code page to UTF-8 while it lives, and back,
// and buffers the standard streams that are on the console: a program
// flushes each line it wants seen at once (fflush), and the rest goes out
// when this ends. To be made before anything is written.
class tUtf8Console {
public:
    tUtf8Console();
    ~tUtf8Console();
    tUtf8Console(const tUtf8Console&) = delete;
    tUtf8Console& operator=(const tUtf8Console&) = delete;

private:
    unsigned codePage_ = 0; // the one to restore; 0 when there is no console
};

} // namespace nUtf8Console

#endif
