// SPDX-License-Identifier: MIT
// The trace: builds prefixed, indented lines in a buffer of its own and hands
// them piece by piece to its destination. Nothing here allocates.
#ifndef QVDORVAXU_TRACE_TTRACE_H
#define QVDORVAXU_TRACE_TTRACE_H

#include "quarks/debugOutput.h"
#include "quarks/synchronization.h"
#include "quarks/tStatus.h"
#include "trace/iTraceDestination.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

class iTraceable;

// Size of the buffer tracef formats into, its NUL included.
constexpr std::uint32_t kMaxTraceLine = 1024;
// No limit for appendText / appendBytes.
constexpr std::uint32_t kNoLimit = 0xFFFFFFFFu;

// A run of bytes appended as it is, NUL bytes included.
struct tByteRun {
    const void* address;
    std::uint32_t count;
};

// A number appended in a base: "0x" and upper-case digits for 16, plain
// digits for 10, "<base>#" and the digits for any other base.
struct tUnsignedInBase {
    std::uint64_t value;
    std::uint32_t base;
};
struct tSignedInBase {
    std::int64_t value;
    std::uint32_t base;
};

inline tUnsignedInBase inBase(std::uint16_t value, std::uint32_t base) {
    return {value, base};
}
inline tUnsignedInBase inBase(std::uint32_t value, std::uint32_t base) {
    return {value, base};
}
inline tUnsignedInBase inBase(std::uint64_t value, std::uint32_t base) {
    return {value, base};
}
inline tSignedInBase inBase(std::int16_t value, std::uint32_t base) {
    return {value, base};
}
inline tSignedInBase inBase(std::int32_t value, std::uint32_t base) {
    return {value, base};
}
inline tSignedInBase inBase(std::int64_t value, std::uint32_t base) {
    return {value, base};
}
// An unsigned 32-bit number in hexadecimal.
inline tUnsignedInBase hex(std::uint32_t value) {
    return {value, 16};
}

class tTrace {
public:
    // The trace does not own its destination, which must be present.
    explicit tTrace(iTraceDestination* destination) noexcept;
    // Drops text not yet handed on and deletes the lock if there is one.
    virtual ~tTrace();
    tTrace(const tTrace&) = delete;
    tTrace& operator=(const tTrace&) = delete;

    // scopeMode: 0 a plain line, 1 opens a scope (later lines indented one
    // level deeper), 2 closes one (this line already one level less).
    tTrace& beginLine(const char* componentName, std::uint32_t lineNumber, const char* fileName,
                      std::uint32_t tag, int scopeMode) noexcept;
    tTrace& endLine() noexcept;

    tTrace& operator<<(const char* text) noexcept;
    // Up to its first NUL.
    tTrace& operator<<(const std::string& text) noexcept { return *this << text.c_str(); }
    // The low byte of each unit.
    tTrace& operator<<(const std::u16string& text) noexcept {
        for (const char16_t unit : text) {
            *this << static_cast<char>(unit & 0xFF);
        }
        return *this;
    }
    tTrace& operator<<(const tByteRun& bytes) noexcept;
    tTrace& operator<<(char character) noexcept;
    tTrace& operator<<(unsigned char character) noexcept;
    tTrace& operator<<(bool value) noexcept; // "true(1)" or "false(0)"
    tTrace& operator<<(const tUnsignedInBase& number) noexcept;
    tTrace& operator<<(const tSignedInBase& number) noexcept;
    // Plain integers in decimal.
    tTrace& operator<<(std::uint16_t value) noexcept { return *this << inBase(value, 10); }
    tTrace& operator<<(std::uint32_t value) noexcept { return *this << inBase(value, 10); }
    tTrace& operator<<(std::uint64_t value) noexcept { return *this << inBase(value, 10); }
    tTrace& operator<<(std::int16_t value) noexcept { return *this << inBase(value, 10); }
    tTrace& operator<<(std::int32_t value) noexcept { return *this << inBase(value, 10); }
    tTrace& operator<<(std::int64_t value) noexcept { return *this << inBase(value, 10); }
    tTrace& operator<<(double value) noexcept; // "%.8e"
    tTrace& operator<<(float value) noexcept { return *this << static_cast<double>(value); }
    tTrace& operator<<(const tStatus& status) noexcept; // the status report
    tTrace& operator<<(const iTraceable& traceable);

    // printf-style append of at most kMaxTraceLine - 1 characters; a longer
    // text is marked and cut.
    tTrace& tracef(const char* format, ...) noexcept QV_PRINTF_FORMAT(2, 3);
    // Hexadecimal and character dump, one line per 16 / groupWidth groups.
    tTrace& dumpMemory(const void* address, std::uint32_t length,
                       std::uint32_t groupWidth) noexcept;

    // The appends all others rest on. With a counter, at most limit minus
    // its value characters are taken and the counter grows by those taken.
    void appendText(const char* text, std::uint32_t limit, std::uint32_t* counter) noexcept;
    void appendBytes(const void* bytes, std::uint32_t length, std::uint32_t limit,
                     std::uint32_t* counter) noexcept;

    bool getEnabled() const noexcept { return enabled; }
    void setEnabled(bool on) noexcept { enabled = on; }
    bool getShowComponentName() const noexcept { return showComponentName; }
    void setShowComponentName(bool on) noexcept { showComponentName = on; }
    bool getShowVersion() const noexcept { return showVersion; }
    void setShowVersion(bool on) noexcept { showVersion = on; }
    bool getShowLineNumber() const noexcept { return showLineNumber; }
    void setShowLineNumber(bool on) noexcept { showLineNumber = on; }
    bool getShowFileName() const noexcept { return showFileName; }
    void setShowFileName(bool on) noexcept { showFileName = on; }
    bool getShowFullPath() const noexcept { return showFullPath; }
    void setShowFullPath(bool on) noexcept { showFullPath = on; }
    bool getShowTime() const noexcept { return showTime; }
    void setShowTime(bool on) noexcept { showTime = on; }
    bool getShowTag() const noexcept { return showTag; }
    void setShowTag(bool on) noexcept { showTag = on; }
    bool getShowThreadId() const noexcept { return showThreadId; }
    void setShowThreadId(bool on) noexcept { showThreadId = on; }
    bool getIndentScopes() const noexcept { return indentScopes; }
    void setIndentScopes(bool on) noexcept { indentScopes = on; }
    bool getFixedWidth() const noexcept { return fixedWidth; }
    void setFixedWidth(bool on) noexcept { fixedWidth = on; }
    std::uint32_t getPrefixWidth() const noexcept { return prefixWidth; }
    void setPrefixWidth(std::uint32_t width) noexcept { prefixWidth = width; }
    std::int32_t getIndentLevel() const noexcept { return indentLevel; }
    iTraceDestination* getDestination() const noexcept { return destination; }
    bool isLockReady() const noexcept { return lockReady; }

    // From then on every line is built under the trace's lock.
    void enableLocking() noexcept;
    void disableLocking() noexcept;

    // Writes "Switching trace destination to <name>" to the current
    // destination, then puts the new one in place if it accepts; returns the
    // destination that was in place before (or the current one, unchanged).
    iTraceDestination* setDestination(iTraceDestination* newDestination) noexcept;

private:
    static constexpr std::uint32_t kBufferedCharacters = 253;

    void lockLine() noexcept;
    void unlockLine() noexcept;
    void flush() noexcept;
    void copyIn(const char* source, std::uint32_t length) noexcept;
    void appendPrefix(const char* componentName, std::uint32_t lineNumber, const char* fileName,
                      std::uint32_t tag) noexcept;

    iTraceDestination* destination;
    bool enabled = true;
    bool showComponentName = true;
    bool showVersion = false;
    bool showLineNumber = true;
    bool showFileName = true;
    bool showFullPath = false;
    bool showTime = false;
    bool showTag = false;
    bool showThreadId = false;
    bool lockReady = false;
    bool indentScopes = true;
    bool fixedWidth = true;
    std::uint32_t prefixWidth = 50;
    std::int32_t indentLevel = 0;
    nQVBRIXS100_tCriticalSection lock{};
    // The thread that holds the lock (no thread has the identifier 0), and
    // how many of its lines are open.
    static constexpr std::uint32_t kNoOwner = 0;
    std::atomic<std::uint32_t> lockOwner{kNoOwner};
    std::uint32_t lockDepth = 0;
    char lineBuffer[kBufferedCharacters + 1] = {};
    std::uint32_t writePosition = 0;
};

// The process-wide trace; it writes to the console destination.
tTrace& getTrace() noexcept;

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
