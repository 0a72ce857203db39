// SPDX-License-Identifier: MIT
// qvpxie doctor: the examination of the chassis (chassisDoctor.h) with the
// system's texts for its error numbers.
#ifndef QVDORVAXU_QVPXIE_DOCTORCOMMAND_H
#define QVDORVAXU_QVPXIE_DOCTORCOMMAND_H

#include "qvpxie/commandLine.h"

namespace nDoctor {

// Returns qvpxie's exit code: 0 when the library's scan succeeds, 1 when a
// module makes it fail, 3 when (with trace) the debugger output cannot be
// taken.
int runDoctor(const nCommandLine::tOptions& options);

} // namespace nDoctor

#endif
