// SPDX-License-Identifier: MIT
#include "chassisFormat/tChassisDescription.h"

#include <algorithm>
#include <limits>

#include "chassisFormat/closestName.h"
#include "chassisFormat/tJsonValue.h"
#include "chassisFormat/unicodeText.h"

namespace nChassis {
namespace {

const std::uint32_t kRequestCodes[QVSIM_REQUEST_COUNT] = {
    QVSIM_IOCTL_IDENTITY, QVSIM_IOCTL_MANUFACTURER, QVSIM_IOCTL_DEVICE};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Digits in base 10 or 16, all of them, no sign; false on overflow of maximum.
bool parseDigits(const std::string& digits, unsigned base, std::uint64_t maximum,
                 std::uint64_t& value) {
    if (digits.empty()) {
        return false;
    }
    value = 0;
    for (char c : digits) {
        int digit = hexDigit(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) {
            return false;
        }
        if (value > (maximum - static_cast<unsigned>(digit)) / base) {
            return false;
        }
        value = value * base + static_cast<unsigned>(digit);
    }
    return true;
}

bool hasHexPrefix(const std::string& text) {
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// "0x" and hexadecimal digits, or decimal digits.
bool parseNumberText(const std::string& text, std::uint64_t maximum, std::uint64_t& value) {
    if (hasHexPrefix(text)) {
        return parseDigits(text.substr(2), 16, maximum, value);
    }
    return parseDigits(text, 10, maximum, value);
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where a value (or a member's name) starts, for messages.
std::string position(std::size_t line, std::size_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}
std::string positionOf(const tJsonValue& value) {
    return position(value.line, value.column);
}
std::string namePositionOf(const tJsonValue& member) {
    return position(member.nameLine, member.nameColumn);
}

// What a value is, for "found ...": "the number 256", a string as the file
// has it ("\"later\""), or its kind ("an object").
std::string found(const tJsonValue& value) {
    return value.kind == tJsonValue::tKind::string   ? "\"" + shown(value.text) + "\""
           : value.kind == tJsonValue::tKind::number ? "the number " + value.text
                                                     : value.kindName();
}

// The character at a text's byte offset and which character it is (from 1).
std::string characterAt(const std::string& text, std::size_t offset) {
    std::size_t number = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        number += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1u : 0u;
    }
    std::size_t end = offset + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        ++end;
    }
    const std::string character = text.substr(offset, end - offset);
    return (character == " " ? std::string("a space") : "\"" + shown(character) + "\"") +
           " at character " + std::to_string(number);
}

// "unknown field; the fields here are a, b and c; did you mean "b"?"
std::string unknownFieldText(const std::string& name, const std::vector<std::string>& known) {
    std::string list;
    for (std::size_t i = 0; i < known.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == known.size() ? " and " : ", ") + known[i];
    }
    const std::string closest = closestName(name, known);
    return std::string("unknown field; ") +
           (known.size() == 1 ? "the only field here is " : "the fields here are ") + list +
           (closest.empty() ? "" : "; did you mean \"" + closest + "\"?");
}

const std::vector<std::string> kModuleFields = {"description", "device",       "hardwareId",
                                                "identity",    "manufacturer", "requests"};
const std::vector<std::string> kIdentityFields = {"attribute0", "attribute101", "attribute102",
                                                  "bus",        "device",       "function",
                                                  "idNumber",   "idWords"};

// Walks one module's fields; every fault becomes a message that names the
// position in the file, the module and the field, what was found and what
// is allowed.
class tModuleReader {
public:
    tModuleReader(const std::string& fileName, std::size_t index, std::string& error,
                  std::vector<std::string>& warnings)
        : fileName_(fileName), index_(index), error_(error), warnings_(warnings) {}

    bool read(const tJsonValue& value, tModuleDescription& module) {
        if (value.kind != tJsonValue::tKind::object) {
            return fail(value, "", "expected an object, found " + found(value));
        }
        for (const auto& member : value.members) {
            const std::string& name = member.first;
            if (std::find(kModuleFields.begin(), kModuleFields.end(), name) ==
                kModuleFields.end()) {
                return failAt(namePositionOf(member.second), name,
                              unknownFieldText(name, kModuleFields));
            }
        }
        module.hardwareId = tChassisDescription::kDefaultHardwareId;
        module.description = tChassisDescription::kDefaultDescription;
        const tJsonValue* field;
        if ((field = value.find("hardwareId")) != nullptr && !readHardwareId(*field, module)) {
            return false;
        }
        if ((field = value.find("description")) != nullptr &&
            !readText("description", *field, module.description)) {
            return false;
        }
        if ((field = value.find("identity")) == nullptr) {
            return fail(value, "identity", "missing");
        }
        if (!readIdentity(*field, module)) {
            return false;
        }
        for (const char* name : {"manufacturer", "device"}) {
            if ((field = value.find(name)) == nullptr) {
                return fail(value, name, "missing");
            }
            if (!readText(name, *field, *name == 'm' ? module.manufacturer : module.device)) {
                return false;
            }
        }
        if ((field = value.find("requests")) != nullptr && !readRequests(*field, module)) {
            return false;
        }
        return true;
    }

private:
    const std::string& fileName_;
    std::size_t index_;
    std::string& error_;
    std::vector<std::string>& warnings_;

    std::string where(const std::string& at, const std::string& field) const {
        return fileName_ + ": " + at + ": module " + std::to_string(index_) +
               (field.empty() ? "" : ", field \"" + shown(field) + "\"") + ": ";
    }
    bool failAt(const std::string& at, const std::string& field, const std::string& what) {
        error_ = where(at, field) + what;
        return false;
    }
    bool fail(const tJsonValue& at, const std::string& field, const std::string& what) {
        return failAt(positionOf(at), field, what);
    }

    bool readHardwareId(const tJsonValue& value, tModuleDescription& module) {
        if (value.kind != tJsonValue::tKind::string) {
            return fail(value, "hardwareId", "expected a string, found " + found(value));
        }
        if (value.text.empty() || value.text.size() > 200) {
            return fail(value, "hardwareId",
                        "expected 1 to 200 characters, found " + std::to_string(value.text.size()));
        }
        for (std::size_t i = 0; i < value.text.size(); ++i) {
            const char c = value.text[i];
            if (c <= ' ' || c > '~' || c == ',') {
                return fail(value, "hardwareId",
                            "expected printable ASCII characters without spaces or commas, "
                            "found " +
                                characterAt(value.text, i));
            }
        }
        if (value.text.find("PCI\\VEN_") != std::string::npos) {
            warnings_.push_back(
                where(positionOf(value), "hardwareId") + "\"" + shown(value.text) +
                "\" holds PCI\\VEN_, for which the library reads the bus number and address "
                "from SetupAPI; Wine 8's SetupAPI answers neither, so under Wine every scan "
                "fails (-52008, which qvpxie doctor explains). Use a hardware ID without "
                "PCI\\VEN_ unless the host answers those two properties itself.");
        }
        module.hardwareId = value.text;
        return true;
    }

    bool readText(const char* name, const tJsonValue& value, std::u16string& text) {
        if (value.kind != tJsonValue::tKind::string) {
            return fail(value, name, "expected a string, found " + found(value));
        }
        text = toUtf16(value.text);
        if (text.size() > QVSIM_NAME_UNITS) {
            return fail(value, name,
                        "the text is " + std::to_string(text.size()) +
                            " UTF-16 units long, at most " + std::to_string(QVSIM_NAME_UNITS) +
                            " are allowed");
        }
        if (text.find(u'\0') != std::u16string::npos) {
            return fail(value, name,
                        "the text holds a NUL character at character " +
                            std::to_string(
                                toUtf16(value.text.substr(0, value.text.find('\0'))).size() + 1));
        }
        return true;
    }

    bool readIdentityBytes(const tJsonValue& value, tModuleDescription& module) {
        std::string digits;
        const std::string& text = value.text;
        for (std::size_t i = 0; i < text.size();) {
            if (isSpace(text[i])) {
                ++i;
                continue;
            }
            std::size_t start = i;
            while (i < text.size() && !isSpace(text[i])) {
                if (hexDigit(text[i]) < 0) {
                    return fail(value, "identity",
                                "expected hexadecimal digits and white space, found " +
                                    characterAt(text, i));
                }
                ++i;
            }
            if ((i - start) % 2 != 0) {
                return fail(value, "identity",
                            "a group of hexadecimal digits splits a byte: \"" +
                                text.substr(start, i - start) + "\" at character " +
                                std::to_string(start + 1));
            }
            digits.append(text, start, i - start);
        }
        if (digits.size() != 2 * QVSIM_IDENTITY_SIZE) {
            return fail(value, "identity",
                        "expected " + std::to_string(QVSIM_IDENTITY_SIZE) + " bytes, found " +
                            std::to_string(digits.size() / 2));
        }
        for (std::size_t i = 0; i < QVSIM_IDENTITY_SIZE; ++i) {
            module.identity[i] = static_cast<std::uint8_t>(hexDigit(digits[2 * i]) * 16 +
                                                           hexDigit(digits[2 * i + 1]));
        }
        return true;
    }

    bool readNumber(const char* name, const tJsonValue& value, std::uint64_t maximum,
                    std::uint64_t& number) {
        bool read = false;
        if (value.kind == tJsonValue::tKind::number) {
            read = parseDigits(value.text, 10, maximum, number);
        } else if (value.kind == tJsonValue::tKind::string) {
            read =
                hasHexPrefix(value.text) && parseDigits(value.text.substr(2), 16, maximum, number);
        }
        if (!read) {
            return fail(value, "identity",
                        std::string("\"") + name + "\": expected an integer from 0 to " +
                            std::to_string(maximum) + " (decimal, or a string \"0x...\"), found " +
                            found(value));
        }
        return true;
    }

    void store(tModuleDescription& module, std::size_t offset, std::uint64_t value,
               std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            module.identity[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }

    bool readIdentityFields(const tJsonValue& value, tModuleDescription& module) {
        struct tByteField {
            const char* name;
            std::size_t offset;
        };
        static const tByteField byteFields[] = {{"bus", 0},        {"device", 1},
                                                {"function", 2},   {"attribute102", 3},
                                                {"attribute0", 6}, {"attribute101", 7}};
        for (const auto& member : value.members) {
            if (std::find(kIdentityFields.begin(), kIdentityFields.end(), member.first) ==
                kIdentityFields.end()) {
                return failAt(namePositionOf(member.second), "identity",
                              "\"" + shown(member.first) +
                                  "\": " + unknownFieldText(member.first, kIdentityFields));
            }
        }
        module.identity.fill(0);
        std::uint64_t number = 0;
        for (const auto& byteField : byteFields) {
            const tJsonValue* field = value.find(byteField.name);
            if (field == nullptr) {
                return fail(value, "identity", std::string("\"") + byteField.name + "\": missing");
            }
            if (!readNumber(byteField.name, *field, 0xFF, number)) {
                return false;
            }
            store(module, byteField.offset, number, 1);
        }
        const tJsonValue* words = value.find("idWords");
        if (words == nullptr) {
            return fail(value, "identity", "\"idWords\": missing");
        }
        if (words->kind != tJsonValue::tKind::array || words->items.size() != 4) {
            return fail(*words, "identity",
                        "\"idWords\": expected an array of four numbers, found " +
                            (words->kind == tJsonValue::tKind::array
                                 ? "an array of " + std::to_string(words->items.size())
                                 : found(*words)));
        }
        for (std::size_t i = 0; i < 4; ++i) {
            if (!readNumber("idWords", words->items[i], 0xFFFF, number)) {
                return false;
            }
            store(module, 8 + 2 * i, number, 2);
        }
        const tJsonValue* idNumber = value.find("idNumber");
        if (idNumber == nullptr) {
            return fail(value, "identity", "\"idNumber\": missing");
        }
        if (!readNumber("idNumber", *idNumber, std::numeric_limits<std::uint64_t>::max(), number)) {
            return false;
        }
        store(module, 16, number, 8);
        return true;
    }

    bool readIdentity(const tJsonValue& value, tModuleDescription& module) {
        if (value.kind == tJsonValue::tKind::string) {
            return readIdentityBytes(value, module);
        }
        if (value.kind == tJsonValue::tKind::object) {
            return readIdentityFields(value, module);
        }
        return fail(value, "identity",
                    "expected a string of 24 bytes in hexadecimal or an object, found " +
                        found(value));
    }

    bool readAnswer(const std::string& code, const tJsonValue& value, tAnswer& answer) {
        const std::string expected =
            "\"" + shown(code) +
            "\": expected \"immediate\", \"pending:<ms>\" or \"fail:<NTSTATUS>\", found " +
            found(value);
        if (value.kind != tJsonValue::tKind::string) {
            return fail(value, "requests", expected);
        }
        const std::string& text = value.text;
        std::uint64_t number = 0;
        if (text == "immediate") {
            answer = tAnswer{};
        } else if (text.compare(0, 8, "pending:") == 0) {
            if (!parseDigits(text.substr(8), 10, tChassisDescription::kMaxPendingMilliseconds,
                             number)) {
                return fail(value, "requests",
                            "\"" + shown(code) +
                                "\": the delay is a number of milliseconds from 0 to " +
                                std::to_string(tChassisDescription::kMaxPendingMilliseconds) +
                                ", found " + found(value));
            }
            answer = tAnswer{QVSIM_ANSWER_PENDING, static_cast<std::uint32_t>(number)};
        } else if (text.compare(0, 5, "fail:") == 0) {
            if (!parseNumberText(text.substr(5), 0xFFFFFFFFu, number) ||
                (number & 0x80000000u) == 0) {
                return fail(value, "requests",
                            "\"" + shown(code) +
                                "\": expected a failure NTSTATUS such as 0xC0000185 (warning or "
                                "error severity), found " +
                                found(value));
            }
            answer = tAnswer{QVSIM_ANSWER_FAIL, static_cast<std::uint32_t>(number)};
        } else {
            return fail(value, "requests", expected);
        }
        return true;
    }

    bool readRequests(const tJsonValue& value, tModuleDescription& module) {
        if (value.kind != tJsonValue::tKind::object) {
            return fail(value, "requests", "expected an object, found " + found(value));
        }
        for (const auto& member : value.members) {
            std::uint64_t code = 0;
            std::size_t index = QVSIM_REQUEST_COUNT;
            if (parseNumberText(member.first, 0xFFFFFFFFu, code)) {
                for (std::size_t i = 0; i < QVSIM_REQUEST_COUNT; ++i) {
                    if (kRequestCodes[i] == code) {
                        index = i;
                    }
                }
            }
            if (index == QVSIM_REQUEST_COUNT) {
                return failAt(namePositionOf(member.second), "requests",
                              "\"" + shown(member.first) +
                                  "\": not a request a module answers (0x226000, 0x226004 or "
                                  "0x226008)");
            }
            if (!readAnswer(member.first, member.second, module.answers[index])) {
                return false;
            }
        }
        return true;
    }
};

// What a text that is not UTF-8 is, told by its byte order mark or, without
// one, by the zero bytes that UTF-16 and UTF-32 give the ASCII characters a
// JSON document starts with; empty for anything else. It looks from where
// a UTF-8 byte order mark, if the file has one, ends: a second mark, or
// another encoding after it, is named too.
std::string otherEncodingOf(const std::string& text, std::size_t from) {
    const auto starts = [&](const char* bytes, std::size_t size) {
        return text.compare(from, size, bytes, size) == 0;
    };
    const auto zero = [&](std::size_t at) {
        return from + at < text.size() && text[from + at] == '\0';
    };
    const auto nonZero = [&](std::size_t at) {
        return from + at < text.size() && text[from + at] != '\0';
    };
    if (starts("\x00\x00\xFE\xFF", 4)) {
        return "UTF-32 BE (the byte order mark 00 00 FE FF)";
    }
    if (starts("\xFF\xFE\x00\x00", 4)) {
        return "UTF-32 LE (the byte order mark FF FE 00 00)";
    }
    if (starts("\xFE\xFF", 2)) {
        return "UTF-16 BE (the byte order mark FE FF)";
    }
    if (starts("\xFF\xFE", 2)) {
        return "UTF-16 LE (the byte order mark FF FE)";
    }
    if (starts("\xEF\xBB\xBF", 3)) {
        return "UTF-8 with a second byte order mark (EF BB BF EF BB BF)";
    }
    if (zero(0) && zero(1) && zero(2) && nonZero(3)) {
        return "UTF-32 BE (no byte order mark, three zero bytes before each character)";
    }
    if (nonZero(0) && zero(1) && zero(2) && zero(3)) {
        return "UTF-32 LE (no byte order mark, three zero bytes after each character)";
    }
    if (zero(0) && nonZero(1)) {
        return "UTF-16 BE (no byte order mark, a zero byte before each character)";
    }
    if (nonZero(0) && zero(1)) {
        return "UTF-16 LE (no byte order mark, a zero byte after each character)";
    }
    return "";
}

} // namespace

bool tChassisDescription::parse(const std::string& text, const std::string& fileName,
                                tChassisDescription& result, std::string& error) {
    result.modules.clear();
    result.warnings.clear();
    // Windows editors start a UTF-8 file with a byte order mark; positions
    // in messages count from after it.
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    const std::size_t start =
        text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0;
    const std::string encoding = otherEncodingOf(text, start);
    if (!encoding.empty()) {
        error = fileName + ": line 1, column 1: expected UTF-8, found " + encoding +
                "; save the file as UTF-8";
        return false;
    }
    if (text.size() == start) {
        error = fileName + ": line 1, column 1: empty, expected an object with the field "
                           "\"modules\"";
        return false;
    }
    static const std::string tooMany =
        "a chassis holds at most " + std::to_string(kMaxModules) + " modules";
    tJsonValue document;
    std::string syntaxError;
    if (!tJsonValue::parse(text.substr(start), document, syntaxError, kMaxModules,
                           tooMany.c_str())) {
        error = fileName + ": " + syntaxError;
        return false;
    }
    const std::string documentAt = fileName + ": " + positionOf(document) + ": ";
    if (document.kind != tJsonValue::tKind::object) {
        error =
            documentAt + "expected an object with the field \"modules\", found " + found(document);
        return false;
    }
    for (const auto& member : document.members) {
        if (member.first != "modules") {
            error = fileName + ": " + namePositionOf(member.second) + ": field \"" +
                    shown(member.first) + "\": " + unknownFieldText(member.first, {"modules"});
            return false;
        }
    }
    const tJsonValue* modules = document.find("modules");
    if (modules == nullptr) {
        error = documentAt + "field \"modules\": missing";
        return false;
    }
    if (modules->kind != tJsonValue::tKind::array) {
        error = fileName + ": " + positionOf(*modules) +
                ": field \"modules\": expected an array, found " + found(*modules);
        return false;
    }
    std::vector<tModuleDescription> read(modules->items.size());
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const tJsonValue& module = modules->items[i];
        if (!tModuleReader(fileName, i, error, warnings).read(module, read[i])) {
            return false;
        }
        // Two modules of one identity would be one slot and one serial number.
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            if (read[earlier].identity == read[i].identity) {
                const tJsonValue& first = *modules->items[earlier].find("identity");
                error = fileName + ": " + positionOf(*module.find("identity")) + ": module " +
                        std::to_string(i) + ", field \"identity\": the same as module " +
                        std::to_string(earlier) + "'s (" + positionOf(first) +
                        "), which would put two modules in one slot with one serial number; "
                        "give each module an identity of its own";
                return false;
            }
        }
    }
    result.modules.swap(read);
    result.warnings.swap(warnings);
    return true;
}

std::vector<std::uint8_t> encodeText(const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 * text.size());
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

std::vector<std::uint8_t> encodeAnswers(const std::array<tAnswer, QVSIM_REQUEST_COUNT>& answers) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(QVSIM_REQUESTS_SIZE);
    for (const tAnswer& answer : answers) {
        for (std::uint32_t number : {answer.kind, answer.argument}) {
            for (int shift = 0; shift < 32; shift += 8) {
                bytes.push_back(static_cast<std::uint8_t>(number >> shift));
            }
        }
    }
    return bytes;
}

} // namespace nChassis
