// SPDX-License-Identifier: MIT
// Texts as JSON strings, for the host tool's output.
#ifndef QVDORVAXU_TOOLS_QVPXIE_JSONTEXT_H
#define QVDORVAXU_TOOLS_QVPXIE_JSONTEXT_H

#include <string>

namespace nJsonText {

// A UTF-8 text: quotes, backslashes and control characters escaped.
std::string quotedUtf8(const std::string& text);

// A narrow text whose bytes above 0x7F are Latin-1, the way the library
// narrows the drivers' UTF-16 texts: every byte outside printable ASCII
// escaped as \u00XX.
std::string quotedLatin1(const std::string& text);

} // namespace nJsonText

#endif
