// SPDX-License-Identifier: MIT
// A JSON document as the chassis description needs it: strict syntax
// (RFC 8259), strings decoded to UTF-8, numbers kept as their literal text
// so that 64-bit integers lose nothing, and each value's line and column
// for messages.
#ifndef QVSIM_INSTALLER_TJSONVALUE_H
#define QVSIM_INSTALLER_TJSONVALUE_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace nChassis {

class tJsonValue {
public:
    enum class tKind { null, boolean, number, string, array, object };

    // Parses a whole document. On a syntax error returns false and sets
    // error to "line L, column C: what was wrong".
    static bool parse(const std::string& text, tJsonValue& result, std::string& error);

    tKind kind = tKind::null;
    bool boolean = false;
    std::string text; // a string's UTF-8 content, or a number's literal
    std::vector<tJsonValue> items;
    std::vector<std::pair<std::string, tJsonValue>> members; // in document order, names unique
    std::size_t line = 1;
    std::size_t column = 1;

    // The member called name, or null when an object has none.
    const tJsonValue* find(const std::string& name) const;

    // "a string", "an object", ... for messages.
    const char* kindName() const;
};

} // namespace nChassis

#endif
