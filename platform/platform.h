// SPDX-License-Identifier: MIT
// The operating-system boundary. Every operation the library needs from the
// system is declared here in the library's own names and types, one function
// per system call it stands for, so the algorithms above stay portable.
//
// Implementations: platform/win32/ (the real calls, Windows only) and the
// simulated machine of the tests. Failures cross as Windows error numbers:
// a call that fails leaves its number for lastError(), as GetLastError does.
#ifndef QVDORVAXU_PLATFORM_PLATFORM_H
#define QVDORVAXU_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdint>

namespace nPlatform {

// An operating-system handle (a mutex, a device file).
using tHandle = void*;

// The value with all bits set: a device file that is not open.
inline tHandle invalidHandle() noexcept {
    // The system's INVALID_HANDLE_VALUE is this very integer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<tHandle>(~static_cast<std::uintptr_t>(0));
}

// The error number of the last call of this thread that failed.
std::uint32_t lastError() noexcept;
// Sets this thread's error number, as SetLastError does: a caller clears it
// before a call whose failure may leave none of its own.
void setLastError(std::uint32_t error) noexcept;

// ---- Debugger output and the fatal stop

// Hands a NUL-terminated text to the debugger of the process.
void outputDebugString(const char* text) noexcept;

// The breakpoint trap. Under a debugger the program halts here; without one
// the process ends. Returns only when a debugger continues the program.
void breakpoint() noexcept;

// Ends the process at once with the given exit code.
[[noreturn]] void terminateProcess(unsigned exitCode) noexcept;

// ---- Locks

// Unnamed, process-private mutex, created unowned; null on failure.
tHandle createMutex() noexcept;

enum class tWaitResult { acquired, abandoned, timedOut, failed };

// Waits without time limit. After `abandoned` the caller owns the mutex.
tWaitResult waitForMutex(tHandle mutex) noexcept;
void releaseMutex(tHandle mutex) noexcept;
void closeHandle(tHandle handle) noexcept;

// Room for the system's critical-section object, kept inside the lock record.
struct tCriticalSectionStorage {
    alignas(16) unsigned char bytes[64];
};

// Each returns false when the system reports its low-memory failure.
bool initializeCriticalSection(tCriticalSectionStorage& section) noexcept;
bool enterCriticalSection(tCriticalSectionStorage& section) noexcept;
void leaveCriticalSection(tCriticalSectionStorage& section) noexcept;
void deleteCriticalSection(tCriticalSectionStorage& section) noexcept;

// ---- Clock and threads

// Milliseconds since the system started; wraps after 2^32.
std::uint32_t tickCount() noexcept;
// Time between two clock interrupts, in units of 100 nanoseconds.
std::uint32_t clockIntervalHundredNs() noexcept;
// The calling thread's identifier, and the handle that stands for it.
std::uint32_t currentThreadId() noexcept;
tHandle currentThreadPseudoHandle() noexcept;

// ---- Memory: zero-filled blocks; null on failure

// Local memory (LocalAlloc with LPTR), for property buffers.
void* allocateLocal(std::size_t size) noexcept;
void freeLocal(void* block) noexcept;
// Process heap (HeapAlloc with HEAP_ZERO_MEMORY), for interface details.
void* allocateHeap(std::size_t size) noexcept;
void freeHeap(void* block) noexcept;
// The library's private heap (HeapCreate, then HeapAlloc with
// HEAP_ZERO_MEMORY), for its containers: created by the attach handler and
// destroyed, with whatever it holds, by the detach handler, so that the
// library's memory that lives from one call to the next stays out of the
// host's heaps and leaves nothing behind. A program that links the
// library's code gets it at its first allocation. Where it cannot be made,
// every allocation from it fails, as one out of memory does. Creating it
// again is a no-op; destroying it without one too.
bool createPrivateHeap() noexcept;
void destroyPrivateHeap() noexcept;
void* allocatePrivate(std::size_t size) noexcept;
void freePrivate(void* block) noexcept;

// ---- Device installation (SetupAPI)

// The Windows 16-byte identifier layout.
struct tGuid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// A device information set; null stands for INVALID_HANDLE_VALUE.
using tDeviceSet = void*;

// One device of a set, as SP_DEVINFO_DATA identifies it.
struct tDeviceRecord {
    tGuid setupClass;
    std::uint32_t deviceInstance;
    std::uintptr_t reserved;
};

// One interface of a set, as SP_DEVICE_INTERFACE_DATA identifies it.
struct tInterfaceRecord {
    tGuid interfaceClass;
    std::uint32_t flags;
    std::uintptr_t reserved;
};

// Registry properties of a device.
enum : std::uint32_t {
    kPropertyDeviceDescription = 0, // SPDRP_DEVICEDESC
    kPropertyHardwareId = 1,        // SPDRP_HARDWAREID
    kPropertyBusNumber = 21,        // SPDRP_BUSNUMBER
    kPropertyAddress = 28,          // SPDRP_ADDRESS
};

// The present devices that offer an interface of the class
// (DIGCF_PRESENT | DIGCF_DEVICEINTERFACE); null on failure.
tDeviceSet openInterfaceDeviceSet(const tGuid& interfaceClass) noexcept;
// The present devices of every setup class (DIGCF_PRESENT | DIGCF_ALLCLASSES).
tDeviceSet openAllClassesDeviceSet() noexcept;
// The index-th device of the set (from 0); false when there is none.
bool enumerateDevice(tDeviceSet set, std::uint32_t index, tDeviceRecord* device) noexcept;
// A registry property into the buffer. For a buffer too small it fails with
// ERROR_INSUFFICIENT_BUFFER (122) and stores the size needed, when
// requiredSize is given.
bool readDeviceProperty(tDeviceSet set, const tDeviceRecord& device, std::uint32_t property,
                        void* buffer, std::uint32_t bufferSize,
                        std::uint32_t* requiredSize) noexcept;
// The index-th interface of the class in the set, not restricted to one device.
bool enumerateInterface(tDeviceSet set, const tGuid& interfaceClass, std::uint32_t index,
                        tInterfaceRecord* interfaceRecord) noexcept;
// The interface's detail record (SP_DEVICE_INTERFACE_DETAIL_DATA_A). With no
// buffer and size 0 it is the size query: it fails with
// ERROR_INSUFFICIENT_BUFFER and stores the size needed. With a buffer of that
// size it fills the record, its size field set for the caller.
bool readInterfaceDetail(tDeviceSet set, const tInterfaceRecord& interfaceRecord, void* detail,
                         std::uint32_t detailSize, std::uint32_t* requiredSize) noexcept;
// The device path inside a filled detail record of detailSize bytes; null
// when the record is too short to hold one. The caller keeps a zero byte
// after the record, so the path always ends.
const char* interfaceDetailPath(const void* detail, std::uint32_t detailSize) noexcept;
void destroyDeviceSet(tDeviceSet set) noexcept;

// ---- For the host tool (capture, doctor); the library itself uses none of these.

// A text property (REG_SZ or REG_MULTI_SZ) of the device that offers the
// interface of the class at path, as UTF-16 (the present interfaces of the
// class listed, the one with that path taken with its own device, then
// SetupDiGetDeviceRegistryPropertyW). Sizes are in bytes; a buffer too small
// fails with ERROR_INSUFFICIENT_BUFFER and stores the size needed.
bool readInterfaceDeviceText(const tGuid& interfaceClass, const char* path, std::uint32_t property,
                             char16_t* buffer, std::uint32_t bufferBytes,
                             std::uint32_t* requiredBytes) noexcept;

// The device's instance ID (SetupDiGetDeviceInstanceIdA), such as
// ROOT\QVSIM\0000, with its NUL; a buffer too small fails with
// ERROR_INSUFFICIENT_BUFFER and stores the size needed. For qvpxie doctor.
bool readDeviceInstanceId(tDeviceSet set, const tDeviceRecord& device, char* buffer,
                          std::uint32_t bufferSize, std::uint32_t* requiredSize) noexcept;

// The Windows error number that a request failing with this NTSTATUS leaves
// (RtlNtStatusToDosError); ERROR_MR_MID_NOT_FOUND (317) for one it does not
// know.
std::uint32_t errorOfNtStatus(std::uint32_t ntStatus) noexcept;

// ---- Device files

// Room for the system's OVERLAPPED record, zero-filled by the caller.
struct tOverlapped {
    alignas(8) unsigned char bytes[32];
};

// Opens a device path for reading and writing, sharing both, existing files
// only, for overlapped requests; invalidHandle() on failure.
tHandle openDeviceFile(const char* path) noexcept;
// Starts a control request. True when it completed at once (bytesReturned
// set); false with ERROR_IO_PENDING (997) when it completes later; false with
// another error number when it failed.
bool deviceIoControl(tHandle device, std::uint32_t code, const void* input, std::uint32_t inputSize,
                     void* output, std::uint32_t outputSize, std::uint32_t* bytesReturned,
                     tOverlapped* overlapped) noexcept;
// Waits for a pending request to complete; true on success, bytes set.
bool waitForRequest(tHandle device, tOverlapped* overlapped, std::uint32_t* bytesReturned) noexcept;

} // namespace nPlatform

#endif
