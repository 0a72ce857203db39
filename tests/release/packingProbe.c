/* SPDX-License-Identifier: MIT */
/* The public header under one host packing: compiling it runs the header's
 * own checks of the record's offsets and size; this file adds its
 * alignment, 4 wherever the compiler takes the header's packing pragma
 * (QV_PACK_STRUCT_IGNORES_PRAGMA: GCC's -fpack-struct without a value,
 * which ignores every packing pragma, and leaves it 1). QV_PACK_PRAGMA
 * wraps the include in #pragma pack(push, 1) and pop. C89, or C++. */
#include "packedInclude.h"

#ifdef _MSC_VER
#define QV_ALIGNMENT_OF(type) __alignof(type)
#else
#define QV_ALIGNMENT_OF(type) __alignof__(type)
#endif
#if defined(QV_PACK_STRUCT_IGNORES_PRAGMA) && defined(__GNUC__) && !defined(__clang__)
#define QV_RECORD_ALIGNMENT 1
#else
#define QV_RECORD_ALIGNMENT 4
#endif
typedef char
    qvRecordAlignment[QV_ALIGNMENT_OF(nQVBRIXS100_tStatus) == QV_RECORD_ALIGNMENT ? 1 : -1];

int qvProbeLineNumber(const nQVBRIXS100_tStatus* status);

int qvProbeLineNumber(const nQVBRIXS100_tStatus* status) {
    return (int)status->lineNumber;
}
