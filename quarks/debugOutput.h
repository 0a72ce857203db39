// SPDX-License-Identifier: MIT
// Debug-output printf, fatal checks and the fatal stop.
#ifndef QVDORVAXU_QUARKS_DEBUGOUTPUT_H
#define QVDORVAXU_QUARKS_DEBUGOUTPUT_H

// MinGW builds use the C99 stdio (__USE_MINGW_ANSI_STDIO): GCC checks it as
// GNU printf (its "printf" there is Microsoft's), clang as printf.
#if defined(__MINGW32__) && !defined(__clang__)
#define QV_PRINTF_FORMAT(formatIndex, firstArgument)                                               \
    __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#else
#define QV_PRINTF_FORMAT(formatIndex, firstArgument)                                               \
    __attribute__((format(printf, formatIndex, firstArgument)))
#endif

// Size of the buffer nQVBRIXS100_printf formats into, its NUL included.
constexpr int nQVBRIXS100_kPrintfBufferSize = 1024;

// Formats into a 1,024-byte buffer on the stack and writes the text to the
// debugger output. A longer text is cut; the text is always terminated.
void nQVBRIXS100_printf(const char* format, ...) noexcept QV_PRINTF_FORMAT(1, 2);

// The fatal stop: a breakpoint trap. Never returns.
[[noreturn]] void nQVBRIXS100_debugBreak() noexcept;

// Writes "[file:line] Assert failed (expression)" to the debugger output.
void nQVBRIXS100_reportFailedCheck(const char* fileName, int lineNumber,
                                   const char* expressionText) noexcept;

[[noreturn]] void nQVBRIXS100_failCheck(const char* fileName, int lineNumber,
                                        const char* expressionText) noexcept;

[[noreturn]] void nQVBRIXS100_debugExceptionAt(const char* fileName, int lineNumber,
                                               const char* message) noexcept;

// Fatal check: when the expression is false, reports it and stops.
#define nQVBRIXS100_assert(expression)                                                             \
    ((expression) ? (void)0 : nQVBRIXS100_failCheck(__FILE__, __LINE__, #expression))

// Fatal check with an explanation line (printf format and arguments).
#define nQVBRIXS100_assertExplained(expression, ...)                                               \
    ((expression) ? (void)0                                                                        \
                  : (nQVBRIXS100_reportFailedCheck(__FILE__, __LINE__, #expression),               \
                     nQVBRIXS100_printf(__VA_ARGS__), nQVBRIXS100_debugBreak()))

// Unconditional failure: "[file:line] Debug exception", the message, then the stop.
#define nQVBRIXS100_debugException(message)                                                        \
    nQVBRIXS100_debugExceptionAt(__FILE__, __LINE__, message)

#endif
