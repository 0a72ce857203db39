// SPDX-License-Identifier: MIT
// Number text in any base and back, and the character and string routines
// of the platform library, with its own rules for white space, case and
// comparison. Characters compare as signed 8-bit values. The formatting
// routines write into the caller's buffer and return the position of the
// NUL they wrote; none of them allocates or checks the buffer's size.
#ifndef QVDORVAXU_PROTONS_CRUNTIME_STRINGUTILITIES_H
#define QVDORVAXU_PROTONS_CRUNTIME_STRINGUTILITIES_H

#include <cstdint>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// Buffer sizes that always suffice for the number texts below.
constexpr int kUnsignedTextSize = 68; // "2#" and 64 binary digits, NUL
constexpr int kSignedTextSize = 69;   // and a minus sign

// "0x" and upper-case digits for base 16, plain digits for base 10, the base
// in decimal and "#" before the digits for any other base (at least 2).
char* formatUnsigned(char* buffer, std::uint64_t value, std::uint32_t base) noexcept;
// A minus sign before the unsigned form of the magnitude for negative values.
char* formatSigned(char* buffer, std::int64_t value, std::uint32_t base) noexcept;
// Exactly `width` digits, no prefix: zero-padded, higher digits dropped.
char* formatUnsignedFixedWidth(char* buffer, std::uint64_t value, std::uint64_t width,
                               std::uint32_t base) noexcept;

// Skips white space and an optional "0x" or "0X", then reads digits of the
// base (10 or 16) in 32-bit arithmetic that wraps; null text gives 0.
std::uint32_t parseUnsigned(const char* text, std::uint32_t base) noexcept;
// base must be 10 or 16 (a fatal check).
bool isDigitOfBase(char character, std::uint32_t base) noexcept;

// -1, 0 or 1; a text that is a prefix of the other is the smaller.
int compareText(const char* left, const char* right) noexcept;
// 0 when the first `count` characters agree ignoring the case of A to Z,
// else the difference of the first characters that do not.
int compareTextNoCase(const char* left, const char* right, std::uint32_t count) noexcept;
// Characters before the NUL; 0 for a null text.
std::uint32_t textLength(const char* text) noexcept;
// First occurrence of the character; the NUL's position when it is NUL;
// null when absent.
const char* findCharacter(const char* text, char character) noexcept;
// Space, tab, line feed, vertical tab, form feed and carriage return.
bool isWhiteSpace(char character) noexcept;
const char* skipWhiteSpace(const char* text) noexcept;
char toLowerAscii(char character) noexcept;

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
