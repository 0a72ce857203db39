// SPDX-License-Identifier: MIT
#include "qvpxie/watchCommand.h"

#include <atomic>
#include <cstdio>

#include <windows.h>

namespace nWatch {

namespace {

std::atomic<bool> interrupted{false};

BOOL WINAPI onInterrupt(DWORD) {
    interrupted = true;
    return TRUE;
}

} // namespace

int watchPair(tGetCount getCount, tGetName getName, const std::string& libraryMfgName,
              const std::string& libraryDeviceName, const tWatchedPair& pair, unsigned seconds,
              bool json, const std::function<void()>& afterScan) {
    SetConsoleCtrlHandler(onInterrupt, TRUE);
    const ULONGLONG start = GetTickCount64();
    const auto timeIsUp = [&] {
        return seconds != 0 && GetTickCount64() - start >= seconds * 1000ull;
    };
    const auto print = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    tPairWatch watch(pair, json);
    const tScan first = scanPair(getCount, getName, libraryMfgName, libraryDeviceName);
    afterScan();
    print(watch.start(timeNow(), first));
    while (!interrupted && !timeIsUp()) {
        // The interval in short steps, so that an interrupt or the end of
        // the time is seen soon.
        const ULONGLONG due = GetTickCount64() + pair.intervalMilliseconds;
        while (!interrupted && !timeIsUp() && GetTickCount64() < due) {
            Sleep(20);
        }
        if (interrupted || timeIsUp()) {
            break;
        }
        const tScan scan = scanPair(getCount, getName, libraryMfgName, libraryDeviceName);
        afterScan();
        for (const std::string& line : watch.next(timeNow(), scan)) {
            print(line);
        }
    }
    SetConsoleCtrlHandler(onInterrupt, FALSE);
    return 0;
}

} // namespace nWatch
