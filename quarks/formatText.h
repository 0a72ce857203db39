// SPDX-License-Identifier: MIT
// printf formatting of the library's own, so that the DLL needs no C
// runtime: the C99 vsnprintf of the conversions the library writes, the
// same on every platform.
#ifndef QVDORVAXU_QUARKS_FORMATTEXT_H
#define QVDORVAXU_QUARKS_FORMATTEXT_H

#include "quarks/debugOutput.h"

#include <cstdarg>
#include <cstddef>

// Formats as C99's vsnprintf does: writes at most size - 1 characters and a
// NUL (nothing when size is 0) and returns the length the whole text has.
// Takes the flags - + space # 0, a width and a precision (digits or *), the
// lengths hh h l ll j z t L and the conversions d i u o x X c s p % and
// e E f F g G (correctly rounded, from the exact value); %p writes 0x and
// lowercase hexadecimal digits, or (nil); %s of a null pointer (null).
// Returns -1, with the text so far terminated, for any other conversion
// (%n, %a, wide characters) and for a text longer than INT_MAX.
int nQVBRIXS100_formatText(char* buffer, std::size_t size, const char* format,
                           std::va_list arguments) noexcept;

int nQVBRIXS100_formatTextOf(char* buffer, std::size_t size, const char* format, ...) noexcept
    QV_PRINTF_FORMAT(3, 4);

#endif
