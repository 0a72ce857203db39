// The operating-system boundary. Every operation the library needs from the
// system is declared here in the library's own names and types, one function
// per system call it stands for, so the algorithms above stay portable.
//
// Implementations: platform/win32/ (the real calls, Windows only) and the
// simulated machine of the tests. Failures cross as Windows error numbers
// (0 = success).
#ifndef QVDORVAXU_PLATFORM_PLATFORM_H
#define QVDORVAXU_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdint>

namespace nPlatform {

// An operating-system handle (a mutex, a device file). Null is no handle.
using tHandle = void*;

// Debugger output: hands a NUL-terminated text to the debugger of the process.
void outputDebugString(const char* text) noexcept;

// The breakpoint trap. Under a debugger the program halts here; without one
// the process ends. Returns only when a debugger continues the program.
void breakpoint() noexcept;

// Ends the process at once with the given exit code.
[[noreturn]] void terminateProcess(unsigned exitCode) noexcept;

// Unnamed, process-private mutex, created unowned. Returns null on failure
// and stores the system's error number in *error.
tHandle createMutex(std::uint32_t* error) noexcept;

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

// Milliseconds since the system started; wraps after 2^32.
std::uint32_t tickCount() noexcept;
// Time between two clock interrupts, in units of 100 nanoseconds.
std::uint32_t clockIntervalHundredNs() noexcept;
// The calling thread's identifier, and the handle that stands for it.
std::uint32_t currentThreadId() noexcept;
tHandle currentThreadPseudoHandle() noexcept;

} // namespace nPlatform

#endif
