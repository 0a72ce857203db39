// SPDX-License-Identifier: MIT
// Texts from a driver, a file or a command line as a terminal may be shown
// them: nothing in them can move the cursor, end a line or start an escape
// sequence.
#ifndef QV_CHASSISFORMAT_TERMINALTEXT_H
#define QV_CHASSISFORMAT_TERMINALTEXT_H

#include <string>

namespace nTerminalText {

// UTF-8 text with each C0 control, DEL and C1 control written as a visible
// escape: \n, \r and \t, \xNN for the other C0 controls and DEL, \uNNNN for
// the C1 controls (U+0080 to U+009F); a byte that is not part of
// well-formed UTF-8 becomes \xNN. Everything else, backslashes included,
// stays as it is.
std::string escaped(const std::string& text);

} // namespace nTerminalText

#endif
