// SPDX-License-Identifier: MIT
// The status record that every fallible operation fills in, its record
// functions, and tStatus, the record as a class.
#ifndef QVDORVAXU_QUARKS_TSTATUS_H
#define QVDORVAXU_QUARKS_TSTATUS_H

#include "qvdorvaxu.h"

#include <cstddef>
#include <cstdint>

void nQVBRIXS100_initializeStatus(nQVBRIXS100_tStatus* statusPtr) noexcept;
void nQVBRIXS100_clearStatus(nQVBRIXS100_tStatus* statusPtr) noexcept;
// True when the record's structSize leaves room for its code (8 or more): a
// host's record that declares less is not a record to read or write.
bool nQVBRIXS100_holdsCode(const nQVBRIXS100_tStatus* statusPtr) noexcept;
bool nQVBRIXS100_isFatalStatus(const nQVBRIXS100_tStatus* statusPtr) noexcept;
bool nQVBRIXS100_isNotFatalStatus(const nQVBRIXS100_tStatus* statusPtr) noexcept;
bool nQVBRIXS100_isSuccessStatus(const nQVBRIXS100_tStatus* statusPtr) noexcept;
std::int32_t nQVBRIXS100_getStatusCode(const nQVBRIXS100_tStatus* statusPtr) noexcept;
// Empty texts, line 0 and no stack trace (null) on a short record.
const char* nQVBRIXS100_getStatusComponentName(const nQVBRIXS100_tStatus* statusPtr) noexcept;
const char* nQVBRIXS100_getStatusFileName(const nQVBRIXS100_tStatus* statusPtr) noexcept;
std::uint32_t nQVBRIXS100_getStatusLineNumber(const nQVBRIXS100_tStatus* statusPtr) noexcept;
const std::uint32_t* nQVBRIXS100_getStatusStackTrace(const nQVBRIXS100_tStatus* statusPtr) noexcept;

// Takes the code when the record holds 0 and the code is not 0, or when the
// record holds a warning and the code is an error; returns whether it did.
bool nQVBRIXS100_setStatus(nQVBRIXS100_tStatus* statusPtr, std::int32_t code,
                           const char* componentName, const char* fileName,
                           std::uint32_t lineNumber) noexcept;
bool nQVBRIXS100_assignStatus(nQVBRIXS100_tStatus* statusPtr,
                              const nQVBRIXS100_tStatus* statusToAssignPtr) noexcept;

// A full, initialised record on the heap, or null; free it with freeStatus.
nQVBRIXS100_tStatus* nQVBRIXS100_allocateStatus() noexcept;
void nQVBRIXS100_freeStatus(nQVBRIXS100_tStatus* statusPtr) noexcept;

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// The component name stored in every status this library sets.
constexpr const char* kComponentName = "qvdorvaxu";

// The record itself: same layout, no virtual operations, no other base.
class tStatus : public nQVBRIXS100_tStatus {
public:
    // Zero-filled first, so that no byte of the record is left undefined.
    // The analyzer does not see the braces zero the reserved byte.
    // NOLINTNEXTLINE(clang-analyzer-optin.cplusplus.UninitializedObject)
    tStatus() noexcept : nQVBRIXS100_tStatus{} { nQVBRIXS100_initializeStatus(this); }

    operator nQVBRIXS100_tStatus*() noexcept { return this; }
    operator const nQVBRIXS100_tStatus*() const noexcept { return this; }

    bool isFatal() const noexcept { return nQVBRIXS100_isFatalStatus(this); }
    bool isNotFatal() const noexcept { return nQVBRIXS100_isNotFatalStatus(this); }
    bool isSuccess() const noexcept { return nQVBRIXS100_isSuccessStatus(this); }
    std::int32_t getCode() const noexcept { return nQVBRIXS100_getStatusCode(this); }
    const char* getComponentName() const noexcept {
        return nQVBRIXS100_getStatusComponentName(this);
    }
    const char* getFileName() const noexcept { return nQVBRIXS100_getStatusFileName(this); }
    std::uint32_t getLineNumber() const noexcept { return nQVBRIXS100_getStatusLineNumber(this); }
    const std::uint32_t* getStackTrace() const noexcept {
        return nQVBRIXS100_getStatusStackTrace(this);
    }
    bool setCode(std::int32_t newCode, const char* newComponentName, const char* newFileName,
                 std::uint32_t newLineNumber) noexcept {
        return nQVBRIXS100_setStatus(this, newCode, newComponentName, newFileName, newLineNumber);
    }

    // Writes the multi-line status report into the buffer; returns its
    // length, or -1 when the report and its NUL do not fit.
    int formatContents(char* buffer, std::size_t bufferSize) const noexcept;
};

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

// Sets a code with this library's component name and the position of the
// statement that names it. statusPtr is a record pointer or a tStatus.
#define QV_SET_STATUS(statusPtr, code)                                                             \
    nQVBRIXS100_setStatus((statusPtr), (code), ::nQVDORVAX_1_3::nQVBRIX000::kComponentName,        \
                          __FILE__, static_cast<std::uint32_t>(__LINE__))

#endif
