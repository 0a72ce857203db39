// SPDX-License-Identifier: MIT
// Conversions between UTF-8 and UTF-16 for the chassis description's texts,
// and the file's names as messages show them.
#ifndef QV_CHASSISFORMAT_UNICODETEXT_H
#define QV_CHASSISFORMAT_UNICODETEXT_H

#include <cstdint>
#include <string>

namespace nChassis {

// Appends one code point (at most 0x10FFFF, not a surrogate) as UTF-8.
void appendUtf8(std::string& target, std::uint32_t codePoint);

// Well-formed UTF-8 (as the JSON reader checks it) to UTF-16.
std::u16string toUtf16(const std::string& text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(const std::u16string& text);

// A name from the file as a message shows it: on one line, with quotes,
// backslashes and control characters escaped as JSON writes them.
std::string shown(const std::string& name);

} // namespace nChassis

#endif
