// SPDX-License-Identifier: MIT
// The names of the library's status codes, for the host tool's output.
#ifndef QVDORVAXU_QVPXIE_STATUSNAMES_H
#define QVDORVAXU_QVPXIE_STATUSNAMES_H

// "kStatusHardwareFault" for -52003; "unknown status" for a code the
// library does not return.
const char* statusName(int code);

#endif
