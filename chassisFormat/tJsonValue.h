// SPDX-License-Identifier: MIT
// A JSON document as the chassis description needs it: strict syntax
// (RFC 8259), strings decoded to UTF-8, numbers kept as their literal text
// so that 64-bit integers lose nothing, and each value's (and each member
// name's) line and column for messages. Columns count characters.
#ifndef QV_CHASSISFORMAT_TJSONVALUE_H
#define QV_CHASSISFORMAT_TJSONVALUE_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace nChassis {

class tJsonValue {
public:
    enum class tKind { null, boolean, number, string, array, object };

    // Parses a whole document. On a syntax error returns false and sets
    // error to "line L, column C: what was wrong". An array of more than
    // maxItems items is refused at its first item too many, before the rest
    // is read, with the text tooManyItems ("a chassis holds at most 256
    // modules"), so that a huge document takes no more memory than one that
    // is allowed.
    static bool parse(const std::string& text, tJsonValue& result, std::string& error,
                      std::size_t maxItems = static_cast<std::size_t>(-1),
                      const char* tooManyItems = "");

    tKind kind = tKind::null;
    bool boolean = false;
    std::string text; // a string's UTF-8 content, or a number's literal
    std::vector<tJsonValue> items;
    std::vector<std::pair<std::string, tJsonValue>> members; // in document order, names unique
    std::size_t line = 1;
    std::size_t column = 1;
    // For a member of an object: where its name starts.
    std::size_t nameLine = 1;
    std::size_t nameColumn = 1;

    // The member called name, or null when an object has none.
    const tJsonValue* find(const std::string& name) const;

    // "a string", "an object", ... for messages.
    const char* kindName() const;
};

} // namespace nChassis

#endif
