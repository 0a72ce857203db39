// SPDX-License-Identifier: MIT
// Windows error numbers with the system's text, for the messages of both
// tools: on one line, in UTF-8, with the message's inserts filled or
// removed, so that no "%1" reaches a person.
#ifndef QV_CHASSISFORMAT_WINDOWSERRORTEXT_H
#define QV_CHASSISFORMAT_WINDOWSERRORTEXT_H

#include <cstdint>
#include <string>
#include <vector>

namespace nWindowsErrorText {

// A message text as FormatMessage gives it with its inserts ignored, made
// fit for one line: %1 to %99 (with a printf format, %1!u!) become
// inserts[0] to inserts[98], or vanish with the space before them when
// there is no such insert; %n, %r, %t, %b and line breaks become one space;
// %%, %. and %! become the character; %0 ends the text. Spaces at
// either end go.
std::string withInserts(const std::string& message, const std::vector<std::string>& inserts);

#ifdef _WIN32
// The system's text for the error number (FormatMessageW, as above), such
// as "The specified module could not be found."; empty when it has none.
std::string systemText(std::uint32_t error, const std::vector<std::string>& inserts = {});

// "error 126 (The specified module could not be found.)", or "error N".
std::string errorWithText(std::uint32_t error, const std::vector<std::string>& inserts = {});
#endif

} // namespace nWindowsErrorText

#endif
