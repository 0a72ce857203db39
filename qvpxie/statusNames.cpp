// SPDX-License-Identifier: MIT
#include "qvpxie/statusNames.h"

#include "qvdorvaxu.h"

// Turns a status code into its constant's own spelling by expanding the header's status list into
// one case each; unlisted codes share one text.
const char* statusName(int code) {
#define QVPXIE_STATUS_CASE(name)                                                                   \
    case name:                                                                                     \
        return #name;
    switch (code) {
        QVDORVAXU_STATUS_NAMES(QVPXIE_STATUS_CASE)
    default:
        return "unknown status";
    }
#undef QVPXIE_STATUS_CASE
}
