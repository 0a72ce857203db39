// SPDX-License-Identifier: MIT
#include "source/tDeviceInfo.h"

#include "protons/cruntime/narrowDriverText.h"

namespace nQVDORVAX_1_3 {

using nQVBRIX000::tStatus;

namespace nIdentityText {
namespace {

// Indexed by remainder, so base 10 uses the first ten characters and base 16 all sixteen.
constexpr char kDigits[] = "0123456789abcdef";
constexpr std::size_t kMaxDigits = 20; // a 64-bit value in base 10

// The loop takes remainders, which come lowest digit first: 0x2f in base 16 gives 'f', then '2',
// and the copy turns them round into "2f". The returned count leaves out the NUL, so callers can
// add it to a running length.
std::size_t writeDigits(std::uint64_t value, unsigned base, char* text) noexcept {
    // Least significant digit first, then reversed into place.
    char reversed[kMaxDigits];
    std::size_t count = 0;
    // The test comes after the body so that zero still yields one digit, "0".
    do {
        reversed[count++] = kDigits[value % base];
        value /= base;
    } while (value != 0);
    for (std::size_t i = 0; i < count; ++i) {
        text[i] = reversed[count - 1 - i];
    }
    text[count] = '\0';
    return count;
}

} // namespace

std::size_t writeHex(std::uint64_t value, char* text) noexcept {
    return writeDigits(value, 16, text);
}

std::size_t writeDecimal(std::uint32_t value, char* text) noexcept {
    return writeDigits(value, 10, text);
}

} // namespace nIdentityText

namespace {

// The fixed buffers hold the longest names and their NUL; the longest names
// follow from the widths of the identity fields.
constexpr std::size_t kMaxWordDigits = 2 * sizeof(tModuleIdentity::idWords[0]);
// Two hexadecimal digits per byte: 4 for a word, 16 for the number, so the first sum below is 16 +
// 3 + 2 + 16 = 37.
constexpr std::size_t kMaxNumberDigits = 2 * sizeof(tModuleIdentity::idNumber);
constexpr std::size_t kMaxByteDigits = 3; // "255"
static_assert(sizeof(tModuleIdentity::bus) == 1 && sizeof(tModuleIdentity::device) == 1 &&
                  sizeof(tModuleIdentity::function) == 1,
              "bus, device and function are bytes");
static_assert(4 * kMaxWordDigits + 3 + 2 + kMaxNumberDigits == kMaxDescriptiveNameLength,
              "descriptive name: four words, three spaces, \" #\" and the number");
static_assert(6 + 3 * kMaxByteDigits + 1 + 1 + 7 == kMaxResourceNameLength,
              "resource name: \"PXI0::\", three numbers, \"-\", \".\" and \"::INSTR\"");

// Writes over the NUL at text[length] and sets a new one, so pieces join up. Nothing is checked
// against the buffer's size here; the assertions above are what keep the two builders within
// theirs.
void appendText(char* text, std::size_t& length, const char* piece) noexcept {
    while (*piece != '\0') {
        text[length++] = *piece++;
    }
    text[length] = '\0';
}

} // namespace

void tDeviceInfo::setNamePair(const char* newMfgName, const char* newDeviceName) noexcept {
    mfgName.assign(newMfgName);
    deviceName.assign(newDeviceName);
}

void tDeviceInfo::setNamePair(const char16_t (&wMfgName)[kNameTextUnits],
                              const char16_t (&wDeviceName)[kNameTextUnits]) noexcept {
    char narrow[kMaxNameLength + 1];
    const std::size_t mfgLength =
        narrowDriverText(wMfgName, kNameTextUnits, narrow, kMaxNameLength);
    mfgName.assign(narrow, mfgLength);
    const std::size_t deviceLength =
        narrowDriverText(wDeviceName, kNameTextUnits, narrow, kMaxNameLength);
    deviceName.assign(narrow, deviceLength);
}

// Reads only the identity, which must be filled in beforehand; on an error the earlier name stays.
void tDeviceInfo::buildDescriptiveName(const tStatus& status) noexcept {
    if (status.isFatal()) {
        return;
    }
    char text[kMaxDescriptiveNameLength + 1];
    std::size_t length = 0;
    // The space goes before each word but the first, so none trails ahead of " #".
    for (std::size_t word = 0; word < 4; ++word) {
        if (word != 0) {
            appendText(text, length, " ");
        }
        length += nIdentityText::writeHex(identity.idWords[word], text + length);
    }
    appendText(text, length, " #");
    // All 64 bits, never signed: sixteen f digits for all bits set.
    length += nIdentityText::writeHex(identity.idNumber, text + length);
    descriptiveName.assign(text, length);
}

// The byte fields widen to integers and print as numbers, not characters. Bus 18, device 13,
// function 2 give 6 + 2 + 1 + 2 + 1 + 1 + 7 = 20 characters.
void tDeviceInfo::buildResourceName(const tStatus& status) noexcept {
    if (status.isFatal()) {
        return;
    }
    char text[kMaxResourceNameLength + 1];
    std::size_t length = 0;
    appendText(text, length, "PXI0::");
    length += nIdentityText::writeDecimal(identity.bus, text + length);
    appendText(text, length, "-");
    length += nIdentityText::writeDecimal(identity.device, text + length);
    appendText(text, length, ".");
    length += nIdentityText::writeDecimal(identity.function, text + length);
    appendText(text, length, "::INSTR");
    resourceName.assign(text, length);
}

} // namespace nQVDORVAX_1_3
