// SPDX-License-Identifier: MIT
#include "protons/status/win32U/translateWin32Status.h"

#include "trace/tTrace.h"

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

namespace {

struct tTranslation {
    std::uint32_t win32Status;
    std::int32_t code;
};

// In search order; every Windows number occurs once.
constexpr tTranslation kTranslations[] = {
    {0, kStatusSuccess},              // ERROR_SUCCESS
    {997, kStatusIOPending},          // ERROR_IO_PENDING
    {8, kStatusMemoryFull},           // ERROR_NOT_ENOUGH_MEMORY
    {1450, kStatusMemoryFull},        // ERROR_NO_SYSTEM_RESOURCES
    {50, kStatusFeatureNotSupported}, // ERROR_NOT_SUPPORTED
    {1, kStatusFeatureNotSupported},  // ERROR_INVALID_FUNCTION
    {31, kStatusHardwareFault},       // ERROR_GEN_FAILURE
    {1117, kStatusHardwareFault},     // ERROR_IO_DEVICE
    {87, kStatusInvalidParameter},    // ERROR_INVALID_PARAMETER
    {2, kStatusResourceNotFound},     // ERROR_FILE_NOT_FOUND
    {121, kStatusTimeout},            // ERROR_SEM_TIMEOUT
    {1359, kStatusSoftwareFault},     // ERROR_INTERNAL_ERROR
    {5, kStatusAccessDenied},         // ERROR_ACCESS_DENIED
    {21, kStatusResourceNotReady},    // ERROR_NOT_READY
    {1617, kStatusDeviceRemoved},     // ERROR_DEVICE_REMOVED
    {38, kStatusEndOfData},           // ERROR_HANDLE_EOF
    {122, kStatusBufferTooSmall},     // ERROR_INSUFFICIENT_BUFFER
    {639, kStatusInsufficientPower},  // ERROR_INSUFFICIENT_POWER
    {183, kStatusAlreadyExists},      // ERROR_ALREADY_EXISTS
};

static_assert(sizeof kTranslations / sizeof kTranslations[0] == 19, "the table has 19 rows");

// Traces what the number becomes and sets it. For a call that failed, a
// code that is no error (0, 997's warning) becomes the table's default, and
// the line names that code: it always shows the code the status is given.
void translate(std::uint32_t win32Status, bool failed, tStatus& status, const char* fileName,
               std::int32_t lineNumber) noexcept {
    for (const tTranslation& row : kTranslations) {
        if (row.win32Status == win32Status) {
            // Errors are negative.
            const std::int32_t code = failed && row.code >= 0 ? kStatusHardwareFault : row.code;
            getTrace()
                .beginLine(kComponentName, __LINE__, __FILE__, 105, 0)
                .tracef("translateOSToPALStatus(): win32Status: %x from %s:%d => brixStatus: %d",
                        static_cast<unsigned>(win32Status), fileName, static_cast<int>(lineNumber),
                        static_cast<int>(code))
                .endLine();
            status.setCode(code, kComponentName, fileName, static_cast<std::uint32_t>(lineNumber));
            return;
        }
    }
    getTrace()
        .beginLine(kComponentName, __LINE__, __FILE__, 105, 0)
        .tracef("Unmapped status was %x, from %s:%d", static_cast<unsigned>(win32Status), fileName,
                static_cast<int>(lineNumber))
        .endLine();
    status.setCode(kStatusHardwareFault, kComponentName, fileName,
                   static_cast<std::uint32_t>(lineNumber));
}

} // namespace

void translateOSToPALStatus(std::uint32_t win32Status, tStatus& status, const char* fileName,
                            std::int32_t lineNumber) noexcept {
    translate(win32Status, false, status, fileName, lineNumber);
}

void translateOSFailure(std::uint32_t win32Status, tStatus& status, const char* fileName,
                        std::int32_t lineNumber) noexcept {
    translate(win32Status, true, status, fileName, lineNumber);
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
