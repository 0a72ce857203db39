// SPDX-License-Identifier: MIT
// Ctrl-C and Ctrl-Break for the commands that repeat until interrupted
// (watch, metrics --every): the first ends the command at its next pause,
// after the step it is in, with exit code 0; a second one ends the process
// at once.
#ifndef QVDORVAXU_QVPXIE_CONSOLEINTERRUPT_H
#define QVDORVAXU_QVPXIE_CONSOLEINTERRUPT_H

#include <functional>

// Takes the console's interrupts while it lives.
class tConsoleInterrupt {
public:
    tConsoleInterrupt();
    ~tConsoleInterrupt();
    tConsoleInterrupt(const tConsoleInterrupt&) = delete;
    tConsoleInterrupt& operator=(const tConsoleInterrupt&) = delete;

    bool interrupted() const;
    // Waits the milliseconds in short steps, so that an interrupt or
    // timeIsUp is seen soon; false when either came.
    bool pause(unsigned long long milliseconds, const std::function<bool()>& timeIsUp) const;
};

#endif
