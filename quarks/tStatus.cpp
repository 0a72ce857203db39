// SPDX-License-Identifier: MIT
#include "quarks/tStatus.h"

#include "platform/platform.h"
#include "quarks/debugOutput.h"
#include "quarks/formatText.h"

#include <cstdarg>
#include <cstring>
#include <type_traits>

using nQVDORVAX_1_3::nQVBRIX000::tStatus;

// The record crosses the library boundary: its layout is fixed byte for byte.
static_assert(sizeof(nQVBRIXS100_tStatus) == nQVBRIXS100_tStatus_kDebugSize1, "record size");
// A host reads and writes the record through these offsets, so moving or resizing a field breaks
// callers built against the old layout. A short record ends before componentName at 8, which is
// why code must stay at 4.
static_assert(offsetof(nQVBRIXS100_tStatus, structSize) == 0, "structSize offset");
static_assert(offsetof(nQVBRIXS100_tStatus, code) == 4, "code offset");
static_assert(offsetof(nQVBRIXS100_tStatus, componentName) == 8, "componentName offset");
static_assert(offsetof(nQVBRIXS100_tStatus, fileName) == 18, "fileName offset");
static_assert(offsetof(nQVBRIXS100_tStatus, lineNumber) == 120, "lineNumber offset");
static_assert(offsetof(nQVBRIXS100_tStatus, stackTrace) == 124, "stackTrace offset");
static_assert(sizeof(int) == 4 && sizeof(unsigned) == 4, "32-bit int");
// tStatus is passed wherever a record pointer is expected, so a data member or virtual function
// added to it would break the layout and stop the build here.
static_assert(sizeof(tStatus) == sizeof(nQVBRIXS100_tStatus), "tStatus is the record");
static_assert(std::is_standard_layout<tStatus>::value, "tStatus is the record");

namespace {

// Tells whether the record reaches past its code to the names, line and stack trace. Every access
// to those fields must pass this check first, because a caller's shorter record has no memory
// there.
bool isFull(const nQVBRIXS100_tStatus* statusPtr) {
    return statusPtr->structSize >= static_cast<unsigned>(nQVBRIXS100_tStatus_kDebugSize1);
}

// Copies at most the field's size, fills the rest with NULs and forces the
// last byte to NUL.
template <std::size_t size>
void copyField(char (&field)[size], const char* text) {
    // With a 10-byte field, the nine letters of "qvdorvaxu" are copied whole and one NUL follows.
    // A text of ten letters or more fills the field, and the last line then overwrites its tenth
    // byte.
    std::size_t length = 0;
    while (length < size && text[length] != '\0') {
        ++length;
    }
    std::memcpy(field, text, length);
    std::memset(field + length, 0, size - length);
    field[size - 1] = '\0';
}

// Appends one printf piece to the report; false once the text no longer fits.
bool appendPiece(char* buffer, std::size_t bufferSize, std::size_t& length, const char* format, ...)
    QV_PRINTF_FORMAT(4, 5);

bool appendPiece(char* buffer, std::size_t bufferSize, std::size_t& length, const char* format,
                 ...) {
    if (length >= bufferSize) {
        return false;
    }
    va_list arguments;
    va_start(arguments, format);
    const int written =
        nQVBRIXS100_formatText(buffer + length, bufferSize - length, format, arguments);
    va_end(arguments);
    if (written < 0) {
        return false;
    }
    length += static_cast<std::size_t>(written);
    return length < bufferSize;
}

} // namespace

void nQVBRIXS100_initializeStatus(nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    // The size must be set before clearing, which consults it to decide whether the long fields
    // exist.
    statusPtr->structSize = nQVBRIXS100_tStatus_kDebugSize1;
    nQVBRIXS100_clearStatus(statusPtr);
}

// Leaves structSize alone, so a record keeps its short or full form through any number of clears.
void nQVBRIXS100_clearStatus(nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    statusPtr->code = kStatusSuccess;
    if (isFull(statusPtr)) {
        statusPtr->componentName[0] = '\0';
        statusPtr->fileName[0] = '\0';
        statusPtr->lineNumber = 0;
        // A zero entry ends the trace, so the entries after it can keep their old values.
        statusPtr->stackTrace[0] = 0;
    }
}

bool nQVBRIXS100_holdsCode(const nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    // Reads structSize alone, so it can be asked before anything touches the code.
    return statusPtr->structSize >= static_cast<unsigned>(nQVBRIXS100_tStatus_kReleaseSize1);
}

bool nQVBRIXS100_isFatalStatus(const nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    // Negative codes are errors, positive ones warnings and 0 is success; a warning therefore
    // counts as not fatal, yet not as success either.
    return statusPtr->code < 0;
}

bool nQVBRIXS100_isNotFatalStatus(const nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    return statusPtr->code >= 0;
}

bool nQVBRIXS100_isSuccessStatus(const nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    return statusPtr->code == kStatusSuccess;
}

std::int32_t nQVBRIXS100_getStatusCode(const nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    return statusPtr->code;
}

const char* nQVBRIXS100_getStatusComponentName(const nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    // The pointer leads into the record itself, so the text changes when the record is set or
    // cleared and lasts no longer than the record.
    return isFull(statusPtr) ? statusPtr->componentName : "";
}

const char* nQVBRIXS100_getStatusFileName(const nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    return isFull(statusPtr) ? statusPtr->fileName : "";
}

std::uint32_t nQVBRIXS100_getStatusLineNumber(const nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    return isFull(statusPtr) ? statusPtr->lineNumber : 0;
}

const std::uint32_t*
nQVBRIXS100_getStatusStackTrace(const nQVBRIXS100_tStatus* statusPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    return isFull(statusPtr) ? statusPtr->stackTrace : nullptr;
}

bool nQVBRIXS100_setStatus(nQVBRIXS100_tStatus* statusPtr, std::int32_t code,
                           const char* componentName, const char* fileName,
                           std::uint32_t lineNumber) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    nQVBRIXS100_assert(componentName != 0);
    nQVBRIXS100_assert(fileName != 0);
    const std::int32_t current = statusPtr->code;
    // The first code of each severity wins. From 0, a 5 is taken; a later 7 is refused, -3
    // replaces the 5, and -4 is then refused. A code of 0 is never taken, so only clearing returns
    // a record to success.
    const bool takes = (current == 0 && code != 0) || (current > 0 && code < 0);
    if (!takes) {
        return false;
    }
    statusPtr->code = code;
    // A short record takes the code alone; the origin of the error is dropped.
    if (isFull(statusPtr)) {
        copyField(statusPtr->componentName, componentName);
        copyField(statusPtr->fileName, fileName);
        statusPtr->lineNumber = lineNumber;
        statusPtr->stackTrace[0] = 0;
    }
    return true;
}

bool nQVBRIXS100_assignStatus(nQVBRIXS100_tStatus* statusPtr,
                              const nQVBRIXS100_tStatus* statusToAssignPtr) noexcept {
    nQVBRIXS100_assert(statusPtr != 0);
    nQVBRIXS100_assert(statusToAssignPtr != 0);
    const bool took = nQVBRIXS100_setStatus(statusPtr, statusToAssignPtr->code,
                                            nQVBRIXS100_getStatusComponentName(statusToAssignPtr),
                                            nQVBRIXS100_getStatusFileName(statusToAssignPtr),
                                            nQVBRIXS100_getStatusLineNumber(statusToAssignPtr));
    const std::uint32_t* stackTrace = nQVBRIXS100_getStatusStackTrace(statusToAssignPtr);
    // Runs after setStatus, which has just emptied the trace. Both records must be full, and a
    // refused code must not bring its trace along.
    if (took && stackTrace != nullptr && isFull(statusPtr)) {
        std::memcpy(statusPtr->stackTrace, stackTrace, sizeof statusPtr->stackTrace);
    }
    return took;
}

static_assert(std::is_trivial<nQVBRIXS100_tStatus>::value, "a heap block can hold the record");

nQVBRIXS100_tStatus* nQVBRIXS100_allocateStatus() noexcept {
    tStatus local;
    auto* record =
        static_cast<nQVBRIXS100_tStatus*>(nPlatform::allocatePrivate(sizeof(nQVBRIXS100_tStatus)));
    if (record == nullptr) {
        QV_SET_STATUS(local, kStatusMemoryFull);
        return nullptr;
    }
    // The block's contents are not relied on: this sets the full size first, then the code and the
    // start of each long field.
    nQVBRIXS100_initializeStatus(record);
    return record;
}

// Takes only records from allocateStatus, as the block goes back to the private heap; null is
// accepted.
void nQVBRIXS100_freeStatus(nQVBRIXS100_tStatus* statusPtr) noexcept {
    if (statusPtr != nullptr) {
        nPlatform::freePrivate(statusPtr);
    }
}

// Builds the report piece by piece, with fits turning false at the first piece that is cut and
// stopping the rest. The buffer may then hold a partial report although -1 is returned.
int tStatus::formatContents(char* buffer, std::size_t bufferSize) const noexcept {
    if (buffer == nullptr || bufferSize == 0) {
        return -1;
    }
    buffer[0] = '\0';
    std::size_t length = 0;
    bool fits = appendPiece(buffer, bufferSize, length, "\ntStatus contents:\n\tcode = %d\n",
                            static_cast<int>(getCode()));
    // With code 0 the report ends after the code line.
    if (getCode() != 0) {
        // A record filled in elsewhere may use a name field to its last byte:
        // no name is read past its field.
        fits = fits && appendPiece(buffer, bufferSize, length,
                                   "\tcomponent name = %.*s\n\tfile name: %.*s\n\tline number = "
                                   "%u\n\tstack trace:\n",
                                   static_cast<int>(sizeof componentName), getComponentName(),
                                   static_cast<int>(sizeof fileName), getFileName(),
                                   static_cast<unsigned>(getLineNumber()));
        const std::uint32_t* entries = getStackTrace();
        for (int entry = 0; fits && entries != nullptr && entry < 10; ++entry) {
            fits = appendPiece(buffer, bufferSize, length, "\t\t0x%08x\n",
                               static_cast<unsigned>(entries[entry]));
            // Tested after printing, so the closing zero appears in the report too: a trace of
            // 0x10, 0 gives two lines. The limit of ten entries ends a trace that has no zero.
            if (entries[entry] == 0) {
                break;
            }
        }
    }
    return fits ? static_cast<int>(length) : -1;
}
