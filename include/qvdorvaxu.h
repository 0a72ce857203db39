/* SPDX-License-Identifier: MIT */
/*
 * qvdorvaxu: peripheral module driver library for PXI Express chassis.
 *
 * The host's view of qvdorvaxu.dll. Plain C (C89), usable from C++.
 *
 * Every function reports through a status code: 0 is success, a negative
 * code an error, a positive code a warning. Functions whose result is a
 * status code keep a status record of their own for the call; the two
 * functions that take a status record work on the caller's.
 *
 * Threads and blocking. Any function may be called from several threads
 * at once, in any mix. A scan (GetCount, UpdateCache) opens every module and
 * waits, without a time limit, until its driver has answered the three
 * requests the library sends: a scan takes as long as its slowest module,
 * and a request that a driver keeps pending keeps the scan waiting. A scan
 * files what it finds aside and puts it in place of the directory in one
 * step when it ends. Scans on several threads run side by side, none waits
 * for another's modules, and the directory ends with the scan begun last.
 * The lookups (GetName, GetInformation, GetCount_NoCache) never wait for a
 * device: they answer from the directory as the last finished scan left it,
 * waiting at most for the moment in which a scan puts its records in place.
 * Call no function from DllMain, nor from anything the loader runs while it
 * loads or unloads a DLL (constructors and destructors of a DLL's static
 * objects, TLS callbacks): a scan uses SetupAPI, which loads DLLs, and the
 * loader lock held there would deadlock it. Unload the DLL only once every
 * call into it has returned.
 *
 * Names. The manufacturer and device names are byte strings that the
 * library makes of the texts the module's driver reports in UTF-16: a text
 * whose every character lies in U+0001 to U+00FF becomes Latin-1 (ISO
 * 8859-1, one byte per character: "M\xfcller"); any other text becomes
 * UTF-8, cut to at most 255 bytes before the first character that would not
 * fit whole, with U+FFFD for an unpaired surrogate. The process's locale
 * plays no part. A host passes names in the same form: the UTF-8 bytes of a
 * name that Latin-1 can hold find nothing. Names are compared byte by byte
 * with only A to Z folded to lower case. Texts that differ can so give one
 * name: a Latin-1 text and a UTF-8 one of the same bytes (U+00C5 U+00A1
 * "koda" and U+0161 "koda" are both "\xc5\xa1koda"), an unpaired surrogate
 * and U+FFFD, UTF-8 texts that agree in their first 255 bytes (86 and 85
 * CJK characters of 3 bytes), and texts that agree up to a NUL, after which
 * nothing is read; the modules of both are one pair's.
 *
 * Calling convention: every function is __cdecl (QVDORVAXU_CALL), on x86
 * too, and is exported by its undecorated name and a fixed ordinal. A host's
 * function pointer types say QVDORVAXU_CALL; Python's ctypes loads the DLL
 * with ctypes.CDLL, not WinDLL (which calls __stdcall functions).
 *
 * Version: qvdorvaxuVersion.h, included below, gives this header's
 * version (QVDORVAXU_VERSION_MAJOR, _MINOR, _PATCH, and QVDORVAXU_VERSION
 * to compare against). The DLL carries its own in its version resource
 * (FileVersion and ProductVersion, read with GetFileVersionInfo and
 * VerQueryValue); no function reports it.
 */
#ifndef QVDORVAXU_H
#define QVDORVAXU_H

#include <stddef.h>

#include "qvdorvaxuVersion.h"

#if defined(_WIN32)
#define QVDORVAXU_CALL __cdecl
#else
#define QVDORVAXU_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Status record. Two layouts share one start: a short record holds only
 * structSize and code (8 bytes); a full record (structSize 164 or more)
 * also names the component, source file and line that set the code.
 * The library writes nothing beyond the size the caller declares in
 * structSize, and of a full record only the code, the two names, the line
 * and the first stack trace entry (0, an empty list). A record that
 * declares less than 8 bytes is ignored without a word: the function does
 * nothing and writes nothing, so the record cannot even report that. Set
 * code to 0 before each call: a record that still holds an error (a negative
 * code, such as an earlier call left) makes the function do nothing. All
 * integers are little-endian; int is 32 bits on Windows.
 *
 *   offset   0  structSize     unsigned 32-bit
 *   offset   4  code           signed 32-bit
 *   offset   8  componentName  char[10], NUL-terminated
 *   offset  18  fileName       char[101], NUL-terminated
 *   offset 119  reserved       char, not written
 *   offset 120  lineNumber     unsigned 32-bit
 *   offset 124  stackTrace     10 x unsigned 32-bit, ended by a 0 entry
 *
 * The layout holds whatever packing the host compiles with (/Zp1 to /Zp16,
 * #pragma pack(1) around this header, -fpack-struct with or without a
 * value): every member lies at a multiple of its own size (the reserved
 * byte fills the gap before lineNumber), so no packing moves it, and the
 * record is declared with the packing of 4, which gives it the alignment of
 * 4 wherever the compiler takes the pragma (GCC's -fpack-struct ignores it:
 * the record's alignment is then 1, its layout the same). The offsets are
 * checked when this header is compiled (static_assert, _Static_assert, or
 * a typedef whose array size is -1 when an offset is wrong).
 */
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
/* -fpack-struct without a value warns that the pragma has no effect. */
#pragma GCC diagnostic ignored "-Wpragmas"
#endif
#pragma pack(push, 4)
typedef struct nQVBRIXS100_tStatus {
    unsigned int structSize;
    int code;
    char componentName[10];
    char fileName[101];
    char reserved;
    unsigned int lineNumber;
    unsigned int stackTrace[10];
} nQVBRIXS100_tStatus;
#pragma pack(pop)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1600))
#define QVDORVAXU_LAYOUT_CHECK(name, condition) static_assert(condition, "status record: " #name)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define QVDORVAXU_LAYOUT_CHECK(name, condition) _Static_assert(condition, "status record: " #name)
#else
#define QVDORVAXU_LAYOUT_CHECK(name, condition)                                                    \
    typedef char nQVBRIXS100_tStatus_##name[(condition) ? 1 : -1]
#endif
QVDORVAXU_LAYOUT_CHECK(sizeIs164, sizeof(nQVBRIXS100_tStatus) == 164);
QVDORVAXU_LAYOUT_CHECK(codeAt4, offsetof(nQVBRIXS100_tStatus, code) == 4);
QVDORVAXU_LAYOUT_CHECK(componentNameAt8, offsetof(nQVBRIXS100_tStatus, componentName) == 8);
QVDORVAXU_LAYOUT_CHECK(fileNameAt18, offsetof(nQVBRIXS100_tStatus, fileName) == 18);
QVDORVAXU_LAYOUT_CHECK(reservedAt119, offsetof(nQVBRIXS100_tStatus, reserved) == 119);
QVDORVAXU_LAYOUT_CHECK(lineNumberAt120, offsetof(nQVBRIXS100_tStatus, lineNumber) == 120);
QVDORVAXU_LAYOUT_CHECK(stackTraceAt124, offsetof(nQVBRIXS100_tStatus, stackTrace) == 124);
#undef QVDORVAXU_LAYOUT_CHECK

/* Values of structSize: the short layout and the full layout. */
enum { nQVBRIXS100_tStatus_kReleaseSize1 = 8, nQVBRIXS100_tStatus_kDebugSize1 = 164 };

/* Status codes. Negative codes are errors, positive ones warnings. */
enum {
    kStatusSuccess = 0,
    kStatusIOPending = 52011,
    kStatusMemoryFull = -52000,
    kStatusFeatureNotSupported = -52002,
    kStatusHardwareFault = -52003,
    kStatusInvalidParameter = -52005,
    kStatusResourceNotFound = -52006,
    kStatusTimeout = -52007,
    kStatusSoftwareFault = -52008,
    kStatusAccessDenied = -52009,
    kStatusResourceNotReady = -52010,
    kStatusEndOfData = -52012,
    kStatusAlreadyExists = -52013,
    kStatusWaitFailed = -52015,
    kStatusBufferTooSmall = -52019,
    kStatusDeviceRemoved = -52020,
    kStatusInsufficientPower = -52021
};

/*
 * The status codes above by name, for a host that shows them instead of
 * writing its own switch: QVDORVAXU_STATUS_NAMES(ENTRY) is
 * ENTRY(kStatusSuccess) ENTRY(kStatusIOPending) ..., one for each code.
 * For example, a table of codes and names:
 *
 *   #define ROW(code) {code, #code},
 *   static const struct { int code; const char* name; } names[] = {
 *       QVDORVAXU_STATUS_NAMES(ROW)};
 *
 * or the cases of a switch: #define CASE(code) case code: return #code;
 */
#define QVDORVAXU_STATUS_NAMES(ENTRY)                                                              \
    ENTRY(kStatusSuccess)                                                                          \
    ENTRY(kStatusIOPending)                                                                        \
    ENTRY(kStatusMemoryFull)                                                                       \
    ENTRY(kStatusFeatureNotSupported)                                                              \
    ENTRY(kStatusHardwareFault)                                                                    \
    ENTRY(kStatusInvalidParameter)                                                                 \
    ENTRY(kStatusResourceNotFound)                                                                 \
    ENTRY(kStatusTimeout)                                                                          \
    ENTRY(kStatusSoftwareFault)                                                                    \
    ENTRY(kStatusAccessDenied)                                                                     \
    ENTRY(kStatusResourceNotReady)                                                                 \
    ENTRY(kStatusEndOfData)                                                                        \
    ENTRY(kStatusAlreadyExists)                                                                    \
    ENTRY(kStatusWaitFailed)                                                                       \
    ENTRY(kStatusBufferTooSmall)                                                                   \
    ENTRY(kStatusDeviceRemoved)                                                                    \
    ENTRY(kStatusInsufficientPower)

/*
 * Properties of a module, for PXISA_PeripheralModule_GetInformation. Each
 * is one byte of the 24-byte identity record the module's driver reports,
 * widened to 32 bits:
 *
 *   QVDORVAXU_PROPERTY_ATTRIBUTE0     0  byte 6, as the driver gives it
 *   QVDORVAXU_PROPERTY_BUS          100  byte 0, the bus number, as in the
 *                                        resource name PXI0::bus-device.function::INSTR
 *   QVDORVAXU_PROPERTY_ATTRIBUTE101 101  byte 7, as the driver gives it
 *   QVDORVAXU_PROPERTY_ATTRIBUTE102 102  byte 3, as the driver gives it
 *
 * What bytes 6, 7 and 3 mean is the module maker's to say: the library
 * passes them on and reads nothing into them.
 */
enum {
    QVDORVAXU_PROPERTY_ATTRIBUTE0 = 0,
    QVDORVAXU_PROPERTY_BUS = 100,
    QVDORVAXU_PROPERTY_ATTRIBUTE101 = 101,
    QVDORVAXU_PROPERTY_ATTRIBUTE102 = 102
};

/*
 * The properties above by name, as QVDORVAXU_STATUS_NAMES lists the status
 * codes: QVDORVAXU_PROPERTY_NAMES(ENTRY) is
 * ENTRY(QVDORVAXU_PROPERTY_ATTRIBUTE0) ENTRY(QVDORVAXU_PROPERTY_BUS) ...,
 * one for each property, in the order of their values; there are
 * QVDORVAXU_PROPERTY_COUNT. For example, a table of properties and names:
 *
 *   #define ROW(property) {property, #property},
 *   static const struct { unsigned int property; const char* name; } properties[] = {
 *       QVDORVAXU_PROPERTY_NAMES(ROW)};
 */
#define QVDORVAXU_PROPERTY_NAMES(ENTRY)                                                            \
    ENTRY(QVDORVAXU_PROPERTY_ATTRIBUTE0)                                                           \
    ENTRY(QVDORVAXU_PROPERTY_BUS)                                                                  \
    ENTRY(QVDORVAXU_PROPERTY_ATTRIBUTE101)                                                         \
    ENTRY(QVDORVAXU_PROPERTY_ATTRIBUTE102)

/* Each property's place in the list, from 0 (for the count only). */
#define QVDORVAXU_PROPERTY_PLACE_(property) property##_PLACE_,
enum { QVDORVAXU_PROPERTY_NAMES(QVDORVAXU_PROPERTY_PLACE_) QVDORVAXU_PROPERTY_COUNT };
#undef QVDORVAXU_PROPERTY_PLACE_

/*
 * Ordinal 301. Rescans the chassis, then writes to *count how many modules
 * of this scan report the manufacturer name mfgName and the device name
 * deviceName (compared without regard to the letter case of A to Z). Returns
 * kStatusInvalidParameter when an argument is null (nothing is scanned),
 * or the first error the scan met; *count is written only on success or
 * a warning. The modules of a pair come in the order the scan met them
 * (the order in which SetupAPI lists their interfaces): an index names the
 * same module only until the next scan, which may find modules added,
 * removed or listed in another order. A scan that fails stops at its first
 * error and still leaves the directory, for every thread, with the modules
 * it filed before that error: none when the modules could not be listed,
 * the first one failed or memory ran out (a scan takes all the memory it
 * needs before it asks the first module). Only a scan begun later that has
 * published already, or a directory lock that cannot be had
 * (kStatusWaitFailed, the directory stays as it was), keeps its records
 * out. A module that vanishes during a scan may make it answer
 * kStatusResourceNotFound (it was gone when opened), kStatusSoftwareFault
 * (it was removed while a request pended) or kStatusDeviceRemoved (its
 * driver refused a request). A host that needs the last good answer keeps
 * it itself.
 */
int QVDORVAXU_CALL PXISA_PeripheralModule_GetCount(const char* mfgName, const char* deviceName,
                                                   unsigned int* count);

/*
 * Ordinal 302. Copies the descriptive name (at most 37 characters) and the
 * VISA resource name (at most 24 characters, such as PXI0::18-13.2::INSTR)
 * of the index-th module (counting from 1) of the pair, as the last scan
 * left them, into name and resourceName: buffers of 38 and 25 bytes always
 * suffice. Returns kStatusInvalidParameter for a null argument or index 0,
 * kStatusResourceNotFound when the pair has fewer than index modules or
 * index is negative. On any error neither buffer is written.
 */
int QVDORVAXU_CALL PXISA_PeripheralModule_GetName(const char* mfgName, const char* deviceName,
                                                  int index, char* name, char* resourceName);

/*
 * Ordinal 303. Writes to *value one property of the module whose
 * descriptive name is exactly name (case-sensitive): one of the
 * QVDORVAXU_PROPERTY_ values above, a byte of the identity record its
 * driver reports, widened to 32 bits. reserved must not be null; its
 * content is never read. Returns kStatusInvalidParameter for a null
 * argument or an unknown property, kStatusResourceNotFound when no module
 * has that name. On any error *value is not written.
 */
int QVDORVAXU_CALL PXISA_PeripheralModule_GetInformation(const char* name, const char* reserved,
                                                         unsigned int property,
                                                         unsigned int* value);

/*
 * Ordinal 304. Rescans the chassis on the caller's status record, which
 * must not be null and whose code must be 0 (see the status record): it
 * does nothing when the record already holds an error; otherwise the
 * record receives the first error of the scan, if any. A scan that fails
 * leaves the directory as GetCount's does (above).
 */
void QVDORVAXU_CALL qvPeripheralModule_UpdateCache(nQVBRIXS100_tStatus* status);

/*
 * Ordinal 305. Like PXISA_PeripheralModule_GetCount without the scan: counts
 * the modules of the pair as the last scan left them, on the caller's
 * status record, which must not be null and whose code must be 0: it does
 * nothing when the record already holds an error; a null argument records
 * kStatusInvalidParameter.
 * *count is written only when no error results. After a scan that failed
 * it counts, with success, the modules that scan filed before its error.
 */
void QVDORVAXU_CALL qvPeripheralModule_GetCount_NoCache(const char* mfgName, const char* deviceName,
                                                        unsigned int* count,
                                                        nQVBRIXS100_tStatus* status);

#ifdef __cplusplus
}
#endif

#endif /* QVDORVAXU_H */
