// SPDX-License-Identifier: MIT
#include "trace/tConsoleTraceDestination.h"

#include "protons/cruntime/stringUtilities.h"
#include "quarks/debugOutput.h"

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

namespace {
// Passes trace text on to nQVBRIXS100_printf and names itself by a fixed option text. It keeps no
// state between calls and ignores the two settings of configure.
constexpr char kOptionText[] = " --destination brix";
} // namespace

tConsoleTraceDestination& tConsoleTraceDestination::writeCount(const char* text,
                                                               std::uint32_t count) noexcept {
    // "%.<count>s": prints at most count characters of the text.
    char format[72] = "%.";
    // The number goes in after "%." and the returned end is where the "s" belongs: a count of 40
    // gives "%.40s".
    char* end = formatUnsigned(format + 2, count, 10);
    end[0] = 's';
    end[1] = '\0';
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    nQVBRIXS100_printf(format, text);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    return *this;
}

tConsoleTraceDestination& tConsoleTraceDestination::write(const char* text) noexcept {
    // The text is an argument, not the format, so a percent sign in it is printed as it stands.
    nQVBRIXS100_printf("%s", text);
    return *this;
}

void tConsoleTraceDestination::configure(std::int32_t, std::int32_t) noexcept {}

char* tConsoleTraceDestination::getOptions(char* buffer, std::uint32_t size,
                                           std::uint32_t* requiredSize) noexcept {
    char* result = nullptr;
    if (buffer != nullptr) {
        std::uint32_t written = 0;
        // sizeof counts the NUL, so a full copy is 20 characters. With a size of 8, eight are
        // copied and the last is then overwritten, which leaves " --dest".
        while (written < size && written < sizeof kOptionText) {
            buffer[written] = kOptionText[written];
            ++written;
        }
        // The copied NUL when everything fitted, else just past the buffer.
        result = written == sizeof kOptionText ? buffer + written - 1 : buffer + size;
    }
    // A cut text is still terminated.
    if (size > 0 && result != nullptr) {
        // This byte is also written when the text fitted with room to spare, so size must not
        // exceed the real buffer.
        buffer[size - 1] = '\0';
    }
    // Stored without a buffer too, so a caller can ask for the size first.
    if (requiredSize != nullptr) {
        *requiredSize = sizeof kOptionText;
    }
    return result;
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
