// SPDX-License-Identifier: MIT
// qvpxie capture FILE: writes the chassis present as a chassis description.
#ifndef QVDORVAXU_QVPXIE_CAPTURECOMMAND_H
#define QVDORVAXU_QVPXIE_CAPTURECOMMAND_H

#include "qvpxie/commandLine.h"

namespace nCapture {

// Writes the file words[1]. Returns qvpxie's exit code: 0 when every module
// was taken, 1 when one could not be (the others are written) or nothing
// could be listed, 3 when the file could not be written (or, with trace,
// the debugger output not taken).
int runCapture(const nCommandLine::tOptions& options);

} // namespace nCapture

#endif
