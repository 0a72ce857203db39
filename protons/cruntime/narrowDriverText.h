// SPDX-License-Identifier: MIT
// The narrow form of a driver's UTF-16 name text, in which the library files
// it and a host passes it. A text whose every character is U+0001 to U+00FF
// becomes Latin-1, one byte per unit (what the runtime's wcstombs gives in
// the locale a process starts with); any other text becomes UTF-8, so that
// no text with a character before its first NUL turns empty (with room for
// 4 bytes or more). An unpaired surrogate counts as a character above U+00FF
// and is written as U+FFFD (EF BF BD), as Windows' own UTF-8 conversion
// does, so that the result is always well-formed UTF-8.
//
// Texts that differ can give the same bytes, and so one name:
// - a Latin-1 text and a UTF-8 one of the same bytes: U+00C5 U+00A1 "koda"
//   and U+0161 "koda" both give C5 A1 6B 6F 64 61;
// - an unpaired surrogate and U+FFFD, or another unpaired surrogate;
// - UTF-8 texts that agree in their first maxBytes bytes: 86 and 85 CJK
//   characters of 3 bytes each at a cut of 255;
// - texts that agree up to their first NUL unit, after which nothing is read.
#ifndef QVDORVAXU_PROTONS_CRUNTIME_NARROWDRIVERTEXT_H
#define QVDORVAXU_PROTONS_CRUNTIME_NARROWDRIVERTEXT_H

#include <cstddef>

// Reads up to the first NUL unit or unitCount units and writes at most
// maxBytes bytes and a NUL (`text` has room for maxBytes + 1). Latin-1 is cut
// after maxBytes units; UTF-8 before the first character that would not fit
// whole. Returns the number of bytes before the NUL.
std::size_t narrowDriverText(const char16_t* units, std::size_t unitCount, char* text,
                             std::size_t maxBytes) noexcept;

#endif
