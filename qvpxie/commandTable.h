// SPDX-License-Identifier: MIT
// qvpxie's commands: the one table that the parser, the help text and the
// dispatch read.
#ifndef QVDORVAXU_QVPXIE_COMMANDTABLE_H
#define QVDORVAXU_QVPXIE_COMMANDTABLE_H

#include "qvpxie/commandLine.h"

const nCommandLine::tCommandTable& qvpxieCommands();

#endif
