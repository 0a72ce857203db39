/* SPDX-License-Identifier: MIT */
/* The public header as a C89 host sees it: it compiles, and with it the
 * header's own checks that the record has the layout the library writes. */
#include "qvdorvaxu.h"

int qvHeaderUser(void);

int qvHeaderUser(void) {
    nQVBRIXS100_tStatus status;
    unsigned int count = 0;
    status.structSize = nQVBRIXS100_tStatus_kReleaseSize1;
    status.code = kStatusSuccess;
    qvPeripheralModule_GetCount_NoCache("ACME", "X-1", &count, &status);
    return status.code == kStatusInvalidParameter
               ? (int)count
               : PXISA_PeripheralModule_GetCount("a", "b", &count);
}

/* The version macros serve the preprocessor, as a host tests them. */
#if QVDORVAXU_VERSION < QVDORVAXU_VERSION_NUMBER(0, 2, 0) || !defined(QVDORVAXU_VERSION_TEXT)
#error "no version, or one older than this release"
#endif

/* The status names as a host uses them: each entry is a code of the
 * enumeration, and no two share a value (the switch would not compile). */
const char* qvHeaderStatusName(int code);

const char* qvHeaderStatusName(int code) {
#define QV_NAME_CASE(name)                                                                         \
    case name:                                                                                     \
        return #name;
    switch (code) {
        QVDORVAXU_STATUS_NAMES(QV_NAME_CASE)
    default:
        return "";
    }
#undef QV_NAME_CASE
}

/* The properties likewise: each entry is a property of the enumeration,
 * and no two share a value. */
const char* qvHeaderPropertyName(unsigned int property);

const char* qvHeaderPropertyName(unsigned int property) {
#define QV_NAME_CASE(name)                                                                         \
    case name:                                                                                     \
        return #name;
    switch (property) {
        QVDORVAXU_PROPERTY_NAMES(QV_NAME_CASE)
    default:
        return "";
    }
#undef QV_NAME_CASE
}
