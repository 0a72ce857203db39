// SPDX-License-Identifier: MIT
#include "quarks/debugOutput.h"

#include "platform/platform.h"
#include "quarks/formatText.h"

#include <cstdarg>

void nQVBRIXS100_printf(const char* format, ...) noexcept {
    char message[nQVBRIXS100_kPrintfBufferSize];
    va_list arguments;
    va_start(arguments, format);
    // The formatting cuts a long text and terminates it inside the buffer.
    if (nQVBRIXS100_formatText(message, sizeof message, format, arguments) < 0) {
        message[0] = '\0';
    }
    va_end(arguments);
    nPlatform::outputDebugString(message);
}

void nQVBRIXS100_debugBreak() noexcept {
    nPlatform::breakpoint();
    // Reached only when a debugger continues past the trap: the check that
    // stopped here guards a contract the code after it relies on.
    nPlatform::terminateProcess(0x80000003u);
}

void nQVBRIXS100_reportFailedCheck(const char* fileName, int lineNumber,
                                   const char* expressionText) noexcept {
    nQVBRIXS100_printf("[%s:%d] Assert failed (%s)\n", fileName, lineNumber, expressionText);
}

void nQVBRIXS100_failCheck(const char* fileName, int lineNumber,
                           const char* expressionText) noexcept {
    nQVBRIXS100_reportFailedCheck(fileName, lineNumber, expressionText);
    nQVBRIXS100_debugBreak();
}

void nQVBRIXS100_debugExceptionAt(const char* fileName, int lineNumber,
                                  const char* message) noexcept {
    nQVBRIXS100_printf("[%s:%d] Debug exception\n", fileName, lineNumber);
    nQVBRIXS100_printf("%s", message);
    nQVBRIXS100_debugBreak();
}
