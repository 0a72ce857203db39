// SPDX-License-Identifier: MIT
#include "qvpxie/watchCommand.h"

#include "qvpxie/consoleInterrupt.h"

#include <cstdio>

#include <windows.h>

namespace nWatch {

// Prints the state found by a first scan, then scans again after each pause and prints whatever
// lines tPairWatch returns for the change, possibly none.
int watchPair(tGetCount getCount, tGetName getName, const std::string& libraryMfgName,
              const std::string& libraryDeviceName, const tWatchedPair& pair, unsigned seconds,
              bool json, const std::function<void()>& afterScan) {
    const tConsoleInterrupt interrupt;
    const ULONGLONG start = GetTickCount64();
    const auto timeIsUp = [&] {
        // The ull suffix keeps the product in 64 bits: 5,000,000 seconds are 5,000,000,000 ms, too
        // many for 32.
        return seconds != 0 && GetTickCount64() - start >= seconds * 1000ull;
    };
    const auto print = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        // Output to a pipe or file is buffered, so without this a reader would see events late.
        std::fflush(stdout);
    };
    tPairWatch watch(pair, json);
    const tScan first = scanPair(getCount, getName, libraryMfgName, libraryDeviceName);
    afterScan();
    print(watch.start(timeNow(), first));
    while (interrupt.pause(pair.intervalMilliseconds, timeIsUp)) {
        const tScan scan = scanPair(getCount, getName, libraryMfgName, libraryDeviceName);
        afterScan();
        for (const std::string& line : watch.next(timeNow(), scan)) {
            print(line);
        }
    }
    return 0;
}

} // namespace nWatch
