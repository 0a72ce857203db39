// SPDX-License-Identifier: MIT
#include "chassisFormat/tJsonValue.h"

#include <cstdint>
#include <unordered_set>

#include "chassisFormat/unicodeText.h"

namespace nChassis {
namespace {

// Deeper nesting than any chassis description needs is refused rather than
// risking the stack.
constexpr int kMaxDepth = 64;

class tParser {
public:
    tParser(const std::string& text, std::size_t maxItems, const char* tooManyItems)
        : text_(text), maxItems_(maxItems), tooManyItems_(tooManyItems) {}

    bool parseDocument(tJsonValue& result, std::string& error) {
        skipSpace();
        if (!parseValue(result, 0)) {
            error = error_;
            return false;
        }
        skipSpace();
        if (position_ != text_.size()) {
            fail("unexpected text after the document");
            error = error_;
            return false;
        }
        return true;
    }

private:
    const std::string& text_;
    const std::size_t maxItems_;
    const char* const tooManyItems_;
    std::size_t position_ = 0;
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0;
    std::size_t countedLineStart_ = 0;
    std::size_t countedTo_ = 0;
    std::size_t countedColumn_ = 1;
    std::string error_;

    bool atEnd() const { return position_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[position_]; }

    // The column of the current position: characters since the line's
    // start (UTF-8 continuation bytes do not count), counted on from the
    // last position asked for, so that a long line is counted once.
    std::size_t column() {
        if (countedLineStart_ != lineStart_ || countedTo_ > position_) {
            countedLineStart_ = lineStart_;
            countedTo_ = lineStart_;
            countedColumn_ = 1;
        }
        for (; countedTo_ < position_ && countedTo_ < text_.size(); ++countedTo_) {
            countedColumn_ += (static_cast<unsigned char>(text_[countedTo_]) & 0xC0) != 0x80;
        }
        return countedColumn_;
    }

    bool fail(const std::string& what) {
        error_ =
            "line " + std::to_string(line_) + ", column " + std::to_string(column()) + ": " + what;
        return false;
    }

    void skipSpace() {
        while (!atEnd()) {
            char c = text_[position_];
            if (c == '\n') {
                ++position_;
                ++line_;
                lineStart_ = position_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++position_;
            } else {
                break;
            }
        }
    }

    bool expectWord(const char* word) {
        std::size_t start = position_;
        for (const char* c = word; *c != '\0'; ++c) {
            if (peek() != *c) {
                position_ = start;
                return fail("unexpected character");
            }
            ++position_;
        }
        return true;
    }

    bool parseValue(tJsonValue& value, int depth) {
        value.line = line_;
        value.column = column();
        switch (peek()) {
        case '{':
            return parseObject(value, depth);
        case '[':
            return parseArray(value, depth);
        case '"':
            value.kind = tJsonValue::tKind::string;
            return parseString(value.text);
        case 't':
            value.kind = tJsonValue::tKind::boolean;
            value.boolean = true;
            return expectWord("true");
        case 'f':
            value.kind = tJsonValue::tKind::boolean;
            return expectWord("false");
        case 'n':
            value.kind = tJsonValue::tKind::null;
            return expectWord("null");
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                value.kind = tJsonValue::tKind::number;
                return parseNumber(value.text);
            }
            return fail(atEnd() ? "the document ends where a value should be"
                                : "unexpected character");
        }
    }

    bool parseObject(tJsonValue& value, int depth) {
        if (depth >= kMaxDepth) {
            return fail("nested too deeply");
        }
        value.kind = tJsonValue::tKind::object;
        ++position_;
        skipSpace();
        if (peek() == '}') {
            ++position_;
            return true;
        }
        // The names so far, in a hash table: each new one is looked up there,
        // so that an object of n fields is read in time that grows with n,
        // not with n squared.
        std::unordered_set<std::string> names;
        for (;;) {
            if (peek() != '"') {
                return fail("expected a field name in double quotes");
            }
            // A name holds no raw line break, so the line stays the same.
            std::size_t namePosition = position_;
            const std::size_t nameLine = line_;
            const std::size_t nameColumn = column();
            value.members.emplace_back();
            if (!parseString(value.members.back().first)) {
                return false;
            }
            if (!names.insert(value.members.back().first).second) {
                position_ = namePosition;
                return fail("field \"" + shown(value.members.back().first) + "\" appears twice");
            }
            skipSpace();
            if (peek() != ':') {
                return fail("expected ':' after the field name");
            }
            ++position_;
            skipSpace();
            value.members.back().second.nameLine = nameLine;
            value.members.back().second.nameColumn = nameColumn;
            if (!parseValue(value.members.back().second, depth + 1)) {
                return false;
            }
            skipSpace();
            if (peek() == ',') {
                ++position_;
                skipSpace();
            } else if (peek() == '}') {
                ++position_;
                return true;
            } else {
                return fail("expected ',' or '}'");
            }
        }
    }

    bool parseArray(tJsonValue& value, int depth) {
        if (depth >= kMaxDepth) {
            return fail("nested too deeply");
        }
        value.kind = tJsonValue::tKind::array;
        ++position_;
        skipSpace();
        if (peek() == ']') {
            ++position_;
            return true;
        }
        for (;;) {
            if (value.items.size() == maxItems_) {
                return fail(std::string("more than ") + std::to_string(maxItems_) +
                            " items in an array: " + tooManyItems_);
            }
            value.items.emplace_back();
            if (!parseValue(value.items.back(), depth + 1)) {
                return false;
            }
            skipSpace();
            if (peek() == ',') {
                ++position_;
                skipSpace();
            } else if (peek() == ']') {
                ++position_;
                return true;
            } else {
                return fail("expected ',' or ']'");
            }
        }
    }

    bool parseDigits() {
        if (peek() < '0' || peek() > '9') {
            return fail("expected a digit");
        }
        while (peek() >= '0' && peek() <= '9') {
            ++position_;
        }
        return true;
    }

    bool parseNumber(std::string& literal) {
        std::size_t start = position_;
        if (peek() == '-') {
            ++position_;
        }
        if (peek() == '0') {
            ++position_;
        } else if (!parseDigits()) {
            return false;
        }
        if (peek() == '.') {
            ++position_;
            if (!parseDigits()) {
                return false;
            }
        }
        if (peek() == 'e' || peek() == 'E') {
            ++position_;
            if (peek() == '+' || peek() == '-') {
                ++position_;
            }
            if (!parseDigits()) {
                return false;
            }
        }
        literal = text_.substr(start, position_ - start);
        return true;
    }

    bool parseHex4(std::uint32_t& unit) {
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            char c = peek();
            std::uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return fail("expected four hexadecimal digits after \\u");
            }
            unit = unit * 16 + digit;
            ++position_;
        }
        return true;
    }

    bool parseEscape(std::string& target) {
        char c = peek();
        ++position_;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            target += c;
            return true;
        case 'b':
            target += '\b';
            return true;
        case 'f':
            target += '\f';
            return true;
        case 'n':
            target += '\n';
            return true;
        case 'r':
            target += '\r';
            return true;
        case 't':
            target += '\t';
            return true;
        case 'u':
            break;
        default:
            --position_;
            return fail("unknown escape sequence");
        }
        std::uint32_t unit;
        if (!parseHex4(unit)) {
            return false;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return fail("a low surrogate without a high one");
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            std::uint32_t low;
            if (peek() != '\\' || position_ + 1 >= text_.size() || text_[position_ + 1] != 'u') {
                return fail("a high surrogate without a low one");
            }
            position_ += 2;
            if (!parseHex4(low)) {
                return false;
            }
            if (low < 0xDC00 || low > 0xDFFF) {
                return fail("a high surrogate without a low one");
            }
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(target, unit);
        return true;
    }

    // Copies one UTF-8 sequence, refusing malformed, overlong and surrogate forms.
    bool copyUtf8(std::string& target) {
        auto byte = [this](std::size_t at) {
            return at < text_.size() ? static_cast<unsigned char>(text_[at]) : 0u;
        };
        unsigned lead = byte(position_);
        std::size_t length;
        std::uint32_t codePoint;
        std::uint32_t minimum;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        } else {
            return fail("the text is not valid UTF-8");
        }
        for (std::size_t i = 1; i < length; ++i) {
            unsigned next = byte(position_ + i);
            if ((next & 0xC0) != 0x80) {
                return fail("the text is not valid UTF-8");
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return fail("the text is not valid UTF-8");
        }
        target.append(text_, position_, length);
        position_ += length;
        return true;
    }

    bool parseString(std::string& target) {
        ++position_;
        for (;;) {
            if (atEnd()) {
                return fail("the document ends inside a string");
            }
            auto c = static_cast<unsigned char>(text_[position_]);
            if (c == '"') {
                ++position_;
                return true;
            }
            if (c < 0x20) {
                return fail("a control character inside a string");
            }
            if (c == '\\') {
                ++position_;
                if (!parseEscape(target)) {
                    return false;
                }
            } else if (c < 0x80) {
                target += static_cast<char>(c);
                ++position_;
            } else if (!copyUtf8(target)) {
                return false;
            }
        }
    }
};

} // namespace

bool tJsonValue::parse(const std::string& text, tJsonValue& result, std::string& error,
                       std::size_t maxItems, const char* tooManyItems) {
    result = tJsonValue();
    return tParser(text, maxItems, tooManyItems).parseDocument(result, error);
}

const tJsonValue* tJsonValue::find(const std::string& name) const {
    for (const auto& member : members) {
        if (member.first == name) {
            return &member.second;
        }
    }
    return nullptr;
}

const char* tJsonValue::kindName() const {
    switch (kind) {
    case tKind::null:
        return "null";
    case tKind::boolean:
        return "true or false";
    case tKind::number:
        return "a number";
    case tKind::string:
        return "a string";
    case tKind::array:
        return "an array";
    case tKind::object:
        return "an object";
    }
    return "a value";
}

} // namespace nChassis
