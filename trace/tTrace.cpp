// SPDX-License-Identifier: MIT
#include "trace/tTrace.h"

#include "protons/cruntime/stringUtilities.h"
#include "quarks/formatText.h"
#include "quarks/thread.h"
#include "quarks/time.h"
#include "trace/iTraceable.h"

#include <cstdarg>
#include <cstring>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

namespace {

// Builds trace text in the trace's own line buffer and hands it to the current destination when
// the buffer fills or a line feed arrives. A line runs from beginLine, which takes the lock and
// writes prefix and indentation, through the << operators, tracef or dumpMemory, to endLine, which
// adds the line feed and gives the lock back. Text passes through appendText or appendBytes, where
// the enabled switch and the limits apply, and then into copyIn. Buffer, write position and
// indentation level are shared by the whole trace, so threads that use it together need
// enableLocking to keep their lines apart.
constexpr const char* kVersionString = "v1.0";
// The longest dump line has groups of one byte: with an eight-digit address that is 8 + 2 for the
// address part, 16 * 3 for the groups, 2 + 16 for the characters, then line feed and NUL, 78 in
// all.
constexpr std::size_t kDumpLineSize = 94;

// What follows the last slash or backslash, searched from the last
// character down to the second; the whole path when there is none.
const char* lastPathElement(const char* path) noexcept {
    // "src/a.cpp" gives "a.cpp" and "src/" gives the empty text at its end, while "/a" comes back
    // whole because its first character is not examined.
    for (std::size_t i = std::strlen(path); i > 1; --i) {
        if (path[i - 1] == '/' || path[i - 1] == '\\') {
            return path + i;
        }
    }
    return path;
}

// The length of `text` up to its terminator, at most `room`. A small room is
// searched no further than itself, a large one as the whole text.
std::uint32_t boundedLength(const char* text, std::uint32_t room) noexcept {
    constexpr std::uint32_t kSearchedRoom = 4096;
    // With kNoLimit the room says nothing about how much memory is readable, so the search relies
    // on the terminator alone.
    if (room > kSearchedRoom) {
        const std::size_t length = std::strlen(text);
        return length < room ? static_cast<std::uint32_t>(length) : room;
    }
    const void* end = std::memchr(text, '\0', room);
    return end != nullptr ? static_cast<std::uint32_t>(static_cast<const char*>(end) - text) : room;
}

// What an append may still take: the limit less the counter, or the whole
// limit without a counter.
std::uint32_t roomLeft(std::uint32_t limit, const std::uint32_t* counter) noexcept {
    if (counter == nullptr) {
        return limit;
    }
    // A counter at or past the limit gives 0; the bare subtraction would wrap to a huge room.
    return *counter < limit ? limit - *counter : 0;
}

char* writeHexDigits(char* at, std::uint64_t value, std::uint64_t width) noexcept {
    return formatUnsignedFixedWidth(at, value, width, 16);
}

} // namespace

tTrace::tTrace(iTraceDestination* newDestination) noexcept : destination(newDestination) {}

tTrace::~tTrace() {
    // Switched off before the lock goes, so that appends from here on take nothing.
    enabled = false;
    disableLocking();
}

// The lock is recursive, and the thread that holds it is noted in the trace,
// so that a line's end releases only what its beginning took: a line begun
// while the lock could not be taken goes on unlocked and releases nothing.
// Only the holder writes lockDepth; the owner is read by every thread.
void tTrace::lockLine() noexcept {
    if (!lockReady) {
        return;
    }
    const std::uint32_t self = nPlatform::currentThreadId();
    // Relaxed order is enough: the owner can equal this thread's identifier only if this thread
    // stored it itself, and the data is guarded by the lock, not by this variable.
    if (lockOwner.load(std::memory_order_relaxed) == self) {
        ++lockDepth; // a line within a line of this thread
        return;
    }
    tStatus mutexStatus;
    if (nQVBRIXS100_acquireCriticalSection(&lock, mutexStatus)) {
        lockOwner.store(self, std::memory_order_relaxed);
        lockDepth = 1;
    }
}

void tTrace::unlockLine() noexcept {
    if (!lockReady || lockOwner.load(std::memory_order_relaxed) != nPlatform::currentThreadId()) {
        return;
    }
    if (--lockDepth == 0) {
        // Cleared while the lock is still held; done after the release, it could wipe out the
        // identifier the next holder has just stored.
        lockOwner.store(kNoOwner, std::memory_order_relaxed);
        nQVBRIXS100_releaseCriticalSection(&lock);
    }
}

void tTrace::flush() noexcept {
    // The buffer has one byte more than kBufferedCharacters, so the NUL fits even when
    // writePosition is at its maximum.
    lineBuffer[writePosition] = '\0';
    destination->write(lineBuffer);
    writePosition = 0;
}

void tTrace::copyIn(const char* source, std::uint32_t length) noexcept {
    // A piece is handed on when the buffer is full, and at the end of an
    // append that brought a line feed since the last hand-over.
    bool lineFeed = false;
    constexpr std::uint32_t kShortPiece = 32;
    // The strict comparison means this branch never fills the buffer, so it needs no check for a
    // full one. With 230 characters held, a piece of 22 is copied here, while one of 23 takes the
    // loop below and is flushed. Between calls writePosition therefore stays below
    // kBufferedCharacters.
    if (length <= kShortPiece && length < kBufferedCharacters - writePosition) {
        // Most of a line's prefix: short pieces that fit, copied without a call.
        for (std::uint32_t i = 0; i < length; ++i) {
            lineBuffer[writePosition + i] = source[i];
            lineFeed = lineFeed || source[i] == '\n';
        }
        writePosition += length;
    } else {
        // 300 characters without a line feed, starting from an empty buffer, hand on 253 and leave
        // 47 waiting.
        while (length > 0) {
            const std::uint32_t room = kBufferedCharacters - writePosition;
            const std::uint32_t chunk = length < room ? length : room;
            std::memcpy(lineBuffer + writePosition, source, chunk);
            lineFeed = lineFeed || std::memchr(source, '\n', chunk) != nullptr;
            writePosition += chunk;
            source += chunk;
            length -= chunk;
            if (writePosition == kBufferedCharacters) {
                flush();
                // The line feeds seen so far have just been handed on; only one in a later chunk
                // calls for another flush.
                lineFeed = false;
            }
        }
    }
    if (lineFeed) {
        flush();
    }
}

void tTrace::appendText(const char* text, std::uint32_t limit, std::uint32_t* counter) noexcept {
    const std::uint32_t room = roomLeft(limit, counter);
    // A disabled trace returns before the text is read. Otherwise the text must be non-null and
    // either terminated or readable for the whole room.
    if (enabled && room > 0) {
        appendBytes(text, boundedLength(text, room), limit, counter);
    }
}

void tTrace::appendBytes(const void* bytes, std::uint32_t length, std::uint32_t limit,
                         std::uint32_t* counter) noexcept {
    const std::uint32_t room = roomLeft(limit, counter);
    if (!enabled || room == 0) {
        return;
    }
    const std::uint32_t taken = length < room ? length : room;
    copyIn(static_cast<const char*>(bytes), taken);
    if (counter != nullptr) {
        *counter += taken;
    }
}

void tTrace::appendPrefix(const char* componentName, std::uint32_t lineNumber, const char* fileName,
                          std::uint32_t tag) noexcept {
    const char* separator = "[";
    std::uint32_t totalCharsPrinted = 0;
    bool anyField = false;
    // Two characters close the prefix after padTo, so the default width of 50 pads to 49 and the
    // message starts after 51 characters. The test keeps a width of 0 from wrapping.
    const std::uint32_t padTo = prefixWidth >= 1 ? prefixWidth - 1 : 0;
    // With a fixed width, fields that do not fit are cut at padTo; without it they may run past,
    // though shorter prefixes are still filled up to padTo.
    const std::uint32_t limit = fixedWidth ? padTo : kNoLimit;
    char number[kUnsignedTextSize];

    const auto field = [&](const char* text) {
        appendText(separator, limit, &totalCharsPrinted);
        appendText(text, limit, &totalCharsPrinted);
        separator = "--";
        anyField = true;
    };
    if (showComponentName) {
        field(componentName);
    }
    if (showVersion) {
        field(kVersionString);
    }
    if (showLineNumber) {
        formatUnsigned(number, lineNumber, 10);
        field(number);
    }
    if (showFileName) {
        field(showFullPath ? fileName : lastPathElement(fileName));
    }
    if (showThreadId) {
        tStatus threadStatus;
        nQVBRIXS100_tThreadInfo current{};
        nQVBRIXS100_getThreadInfo(&current, threadStatus);
        formatUnsigned(number, current.threadId, 16);
        field(number);
    }
    if (showTime) {
        tStatus timeStatus;
        formatUnsigned(number, nQVBRIXS100_getClockTicks(timeStatus), 10);
        field(number);
    }
    if (showTag) {
        formatUnsigned(number, tag, 10);
        field(number);
    }
    // The fill, one character at a time in effect, many at a time in fact.
    static const char kDashes[] =
        "----------------------------------------------------------------";
    static const char kSpaces[] =
        "                                                                ";
    while (totalCharsPrinted < padTo) {
        const std::uint32_t left = padTo - totalCharsPrinted;
        const std::uint32_t run = left < sizeof kDashes - 1 ? left : sizeof kDashes - 1;
        appendBytes(anyField ? kDashes : kSpaces, run, kNoLimit, nullptr);
        // Counted by hand rather than through the append's counter: a disabled trace takes no
        // characters, and the loop would otherwise never end.
        totalCharsPrinted += run;
    }
    // A fixed width of 0 asks for no prefix at all, so the closing characters are left out too.
    if (!(fixedWidth && prefixWidth == 0)) {
        appendText(anyField ? "] " : "  ", kNoLimit, nullptr);
    }
}

tTrace& tTrace::beginLine(const char* componentName, std::uint32_t lineNumber, const char* fileName,
                          std::uint32_t tag, int scopeMode) noexcept {
    // Held until endLine, so each beginLine needs its endLine on the same thread.
    lockLine();
    appendPrefix(componentName, lineNumber, fileName, tag);
    // A closing line steps back before it is indented and an opening line steps forward only
    // afterwards, so both stand at the same depth: from level 0, the opening line has no indent,
    // inner lines have two spaces, and the closing line has none again. A close without an open
    // stays at 0. The level is also kept while the trace is disabled or indentation is off, so
    // scopes remain balanced when either is switched back.
    if (scopeMode == 2 && --indentLevel < 0) {
        indentLevel = 0;
    }
    if (indentScopes) {
        for (std::int32_t level = 0; level < indentLevel; ++level) {
            appendText("  ", kNoLimit, nullptr);
        }
    }
    if (scopeMode == 1) {
        ++indentLevel;
    }
    return *this;
}

tTrace& tTrace::endLine() noexcept {
    // The line feed makes copyIn flush, so the line has left the shared buffer before another
    // thread can take the lock.
    appendBytes("\n", 1, kNoLimit, nullptr);
    unlockLine();
    return *this;
}

tTrace& tTrace::operator<<(const char* text) noexcept {
    appendText(text, kNoLimit, nullptr);
    return *this;
}

tTrace& tTrace::operator<<(const tByteRun& bytes) noexcept {
    appendBytes(bytes.address, bytes.count, kNoLimit, nullptr);
    return *this;
}

tTrace& tTrace::operator<<(char character) noexcept {
    appendBytes(&character, 1, kNoLimit, nullptr);
    return *this;
}

tTrace& tTrace::operator<<(unsigned char character) noexcept {
    // Appended as a character, not as a number: 65 gives "A".
    return *this << static_cast<char>(character);
}

tTrace& tTrace::operator<<(bool value) noexcept {
    return *this << (value ? "true(1)" : "false(0)");
}

tTrace& tTrace::operator<<(const tUnsignedInBase& number) noexcept {
    char text[kUnsignedTextSize];
    formatUnsigned(text, number.value, number.base);
    return *this << text;
}

tTrace& tTrace::operator<<(const tSignedInBase& number) noexcept {
    char text[kSignedTextSize];
    formatSigned(text, number.value, number.base);
    return *this << text;
}

tTrace& tTrace::operator<<(double value) noexcept {
    // Room for the longest form, "-1.23456789e+308".
    char text[32];
    if (nQVBRIXS100_formatTextOf(text, sizeof text, "%.8e", value) < 0) {
        text[0] = '\0';
    }
    return *this << text;
}

tTrace& tTrace::operator<<(const tStatus& status) noexcept {
    char report[1024];
    if (status.formatContents(report, sizeof report) < 0) {
        report[sizeof report - 1] = '\0';
    }
    return *this << report;
}

tTrace& tTrace::operator<<(const iTraceable& traceable) {
    // The object appends to this same trace, within the line being built. Should it begin lines of
    // its own, the lock depth keeps the outer line's hold in place.
    traceable.traceTo(*this);
    return *this;
}

tTrace& tTrace::tracef(const char* format, ...) noexcept {
    char line[kMaxTraceLine];
    va_list arguments;
    va_start(arguments, format);
    const int length = nQVBRIXS100_formatText(line, sizeof line, format, arguments);
    va_end(arguments);
    // The result is taken as the length of the whole text, so 1023 still fits beside the NUL and
    // 1024 does not. The marker goes out ahead of the cut text.
    if (length >= static_cast<int>(kMaxTraceLine)) {
        appendText("!!Formatted string exceeds kMaxTraceLine characters!!", kNoLimit, nullptr);
    }
    if (length < 0) {
        line[0] = '\0';
    }
    appendText(line, kNoLimit, nullptr);
    return *this;
}

tTrace& tTrace::dumpMemory(const void* address, std::uint32_t length,
                           std::uint32_t groupWidth) noexcept {
    if (address == nullptr || length == 0) {
        return *this;
    }
    const auto* bytes = static_cast<const unsigned char*>(address);
    if (groupWidth > length) {
        groupWidth = length;
    }
    if (groupWidth > 16) {
        groupWidth = 16;
    }
    if (groupWidth == 0) {
        groupWidth = 1; // a width of 0 would divide by zero below
    }
    // Rounded down, so a width of 3 gives 5 groups and 15 bytes a line. After the clamps above
    // this is at least 1, and each pass of the outer loop consumes at least one byte.
    const std::uint32_t groups = 16 / groupWidth;
    std::uint32_t offset = 0;
    while (offset < length) {
        char line[kDumpLineSize];
        const std::uint32_t lineStart = offset;
        char* at = writeHexDigits(line, reinterpret_cast<std::uintptr_t>(bytes + offset), 8);
        *at++ = ':';
        *at++ = ' ';
        for (std::uint32_t group = 0; group < groups; ++group) {
            for (std::uint32_t written = 0; written < groupWidth;) {
                const std::uint32_t left = length - offset;
                // Places past the end are filled with "XX", which keeps the character column
                // aligned on a short last line.
                if (offset >= length) {
                    *at++ = 'X';
                    *at++ = 'X';
                    written += 1;
                } else if (groupWidth == 4 && left >= 4) {
                    std::uint32_t value;
                    // Copied because the address need not be aligned. The group is printed as a
                    // number in the machine's byte order: on a little-endian machine the bytes 01
                    // 02 03 04 appear as 04030201.
                    std::memcpy(&value, bytes + offset, 4);
                    at = writeHexDigits(at, value, 8);
                    offset += 4;
                    written += 4;
                } else if (groupWidth == 2 && left >= 2) {
                    std::uint16_t value;
                    std::memcpy(&value, bytes + offset, 2);
                    at = writeHexDigits(at, value, 4);
                    offset += 2;
                    written += 2;
                } else {
                    // Also takes the tail of a wider group: 6 bytes in groups of 4 end with two
                    // single bytes followed by "XXXX".
                    at = writeHexDigits(at, bytes[offset], 2);
                    offset += 1;
                    written += 1;
                }
            }
            *at++ = ' ';
        }
        *at++ = ':';
        *at++ = ' ';
        // Covers only the bytes read for this line, so the "XX" places have no counterpart here.
        for (std::uint32_t i = lineStart; i < offset; ++i) {
            *at++ = bytes[i] >= 32 && bytes[i] <= 126 ? static_cast<char>(bytes[i]) : '.';
        }
        *at++ = '\n';
        *at = '\0';
        appendText(line, kNoLimit, nullptr);
    }
    return *this;
}

void tTrace::enableLocking() noexcept {
    tStatus lockStatus;
    if (!lockReady) {
        nQVBRIXS100_constructCriticalSection(&lock, lockStatus);
    }
    // With a lock already in place nothing is constructed and the call leaves it as it is. If
    // construction fails, lockReady stays false and lines go on unlocked.
    if (lockStatus.isNotFatal()) {
        lockReady = true;
    }
}

void tTrace::disableLocking() noexcept {
    // Call this with no line open: once lockReady is false, unlockLine returns without counting
    // down or releasing.
    if (lockReady) {
        nQVBRIXS100_destructCriticalSection(&lock);
    }
    lockReady = false;
}

iTraceDestination* tTrace::setDestination(iTraceDestination* newDestination) noexcept {
    const char* name = newDestination->getName();
    lockLine();
    *this << "Switching trace destination to " << name;
    // The line feed empties the buffer into the old destination, so the announcement does not
    // spill into the new one.
    endLine();
    iTraceDestination* previous = destination;
    // Choosing the destination already in place neither activates nor deactivates it. The return
    // value is the same on refusal and success; getDestination tells which one is in use.
    if (newDestination == previous || !newDestination->activate()) {
        return previous;
    }
    destination = newDestination;
    // Comes after the replacement, so the old destination is told only once the trace no longer
    // points to it.
    previous->deactivate();
    return previous;
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
