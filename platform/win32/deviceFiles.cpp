// SPDX-License-Identifier: MIT
// Device files and their control requests, on Windows.
#include "platform/platform.h"

#include <windows.h>

namespace nPlatform {

// The caller's zero-filled storage is the OVERLAPPED record itself.
static_assert(sizeof(OVERLAPPED) <= sizeof(tOverlapped::bytes),
              "the overlapped record must fit its storage");
static_assert(alignof(OVERLAPPED) <= alignof(tOverlapped),
              "the overlapped record must be aligned in its storage");

// The cast only views the bytes as the system's record, so the same tOverlapped must stay in
// place, untouched, from deviceIoControl until the request has completed.
static OVERLAPPED* overlappedRecord(tOverlapped* storage) noexcept {
    return reinterpret_cast<OVERLAPPED*>(storage->bytes);
}

tHandle openDeviceFile(const char* path) noexcept {
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
}

bool deviceIoControl(tHandle device, std::uint32_t code, const void* input, std::uint32_t inputSize,
                     void* output, std::uint32_t outputSize, std::uint32_t* bytesReturned,
                     tOverlapped* overlapped) noexcept {
    DWORD count = 0;
    const BOOL done = DeviceIoControl(device, code, const_cast<void*>(input), inputSize, output,
                                      outputSize, &count, overlappedRecord(overlapped));
    // A pending request also returns FALSE, so *bytesReturned stays unwritten until waitForRequest
    // delivers the count. No system call follows the failure, which keeps its number intact for
    // lastError().
    if (done != FALSE) {
        *bytesReturned = count;
    }
    return done != FALSE;
}

bool waitForRequest(tHandle device, tOverlapped* overlapped,
                    std::uint32_t* bytesReturned) noexcept {
    DWORD count = 0;
    // TRUE blocks until the request completes. With the event field left zero, the system waits on
    // the device handle itself, so a handle should carry only one pending request at a time.
    const BOOL done = GetOverlappedResult(device, overlappedRecord(overlapped), &count, TRUE);
    if (done != FALSE) {
        *bytesReturned = count;
    }
    return done != FALSE;
}

} // namespace nPlatform
