// SPDX-License-Identifier: MIT
// Texts as JSON strings, for the host tool's output.
#ifndef QV_CHASSISFORMAT_JSONTEXT_H
#define QV_CHASSISFORMAT_JSONTEXT_H

#include <string>

namespace nJsonText {

// A UTF-8 text: quotes, backslashes and control characters escaped.
std::string quotedUtf8(const std::string& text);

} // namespace nJsonText

#endif
