// SPDX-License-Identifier: MIT
// The narrow form of a driver's UTF-16 name text, in which the library files
// it and a host passes it. A text whose every character is U+0001 to U+00FF
// becomes Latin-1, one byte per unit (what the runtime's wcstombs gives in
// the locale a process starts with); any other text becomes UTF-8, so that
// no name turns empty and distinct names stay distinct. An unpaired
// surrogate counts as a character above U+00FF and is written as U+FFFD
// (EF BF BD), as Windows' own UTF-8 conversion does, so that the result is
// always well-formed UTF-8.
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
