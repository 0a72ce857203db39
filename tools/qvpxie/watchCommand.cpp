// SPDX-License-Identifier: MIT
#include "tools/qvpxie/watchCommand.h"

#include "tools/qvpxie/statusNames.h"

#include <atomic>
#include <cstdio>

#include <windows.h>

namespace nWatch {

namespace {

// Atomic because Windows calls the console handler on a thread of its own while watchPair polls
// this.
std::atomic<bool> interrupted{false};

BOOL WINAPI onInterrupt(DWORD) {
    interrupted = true;
    // TRUE marks the event as handled, so that Ctrl+C does not end the process and watchPair can
    // finish its loop.
    return TRUE;
}

} // namespace

int watchPair(tGetCount getCount, tGetName getName, const std::string& mfgName,
              const std::string& deviceName, const tWatchTimes& times, bool json,
              const std::function<void()>& afterScan) {
    SetConsoleCtrlHandler(onInterrupt, TRUE);
    const ULONGLONG start = GetTickCount64();
    const auto timeIsUp = [&] {
        // 0 seconds means no limit. The ull makes the product 64-bit: 31536000 seconds are
        // 31536000000 ms, too many for 32 bits.
        return times.seconds != 0 && GetTickCount64() - start >= times.seconds * 1000ull;
    };
    tScan previous = scanPair(getCount, getName, mfgName, deviceName);
    afterScan();
    std::vector<tModuleName> lastGood = previous.modules;
    // The opening state goes to standard error, so standard output carries nothing but changes.
    std::fprintf(stderr, "qvpxie: watching %s / %s every %u ms: %s\n", mfgName.c_str(),
                 deviceName.c_str(), times.intervalMilliseconds,
                 changeLine(timeNow(), mfgName, deviceName, tChange{}, previous,
                            statusName(previous.status), false)
                     .c_str());
    while (!interrupted && !timeIsUp()) {
        // The interval in short steps, so that an interrupt or the end of
        // the time is seen soon.
        const ULONGLONG due = GetTickCount64() + times.intervalMilliseconds;
        while (!interrupted && !timeIsUp() && GetTickCount64() < due) {
            Sleep(20);
        }
        // The wait also ends early on an interrupt or at the end of the time; without this test
        // one more scan would run.
        if (interrupted || timeIsUp()) {
            break;
        }
        const tScan scan = scanPair(getCount, getName, mfgName, deviceName);
        afterScan();
        const tChange change = compareScans(previous, lastGood, scan);
        if (change.any()) {
            std::printf("%s\n", changeLine(timeNow(), mfgName, deviceName, change, scan,
                                           statusName(scan.status), json)
                                    .c_str());
            // Output to a pipe or file is buffered, so a reader would otherwise see the change
            // late.
            std::fflush(stdout);
        }
        // Updated only after the comparison, and kept through failures so that recovery is
        // compared with real modules.
        if (scan.status >= 0) {
            lastGood = scan.modules;
        }
        previous = scan;
    }
    SetConsoleCtrlHandler(onInterrupt, FALSE);
    return 0;
}

} // namespace nWatch
