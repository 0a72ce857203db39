// SPDX-License-Identifier: MIT
// The module record: what the library knows of one peripheral module, and
// the texts formed from its identity record.
#ifndef QVDORVAXU_SOURCE_TDEVICEINFO_H
#define QVDORVAXU_SOURCE_TDEVICEINFO_H

#include "quarks/tFixedText.h"
#include "quarks/tStatus.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace nQVDORVAX_1_3 {

// The module identity record as the module's driver returns it: 24 bytes,
// multi-byte fields little-endian (as on every target of this library).
struct tModuleIdentity {
    std::uint8_t bus;
    std::uint8_t device;
    std::uint8_t function;
    std::uint8_t attribute102;
    std::uint8_t unused[2];
    std::uint8_t attribute0;
    std::uint8_t attribute101;
    std::uint16_t idWords[4];
    std::uint64_t idNumber;
};

static_assert(sizeof(tModuleIdentity) == 24, "identity record size");
static_assert(offsetof(tModuleIdentity, attribute102) == 3, "attribute102 offset");
static_assert(offsetof(tModuleIdentity, attribute0) == 6, "attribute0 offset");
static_assert(offsetof(tModuleIdentity, attribute101) == 7, "attribute101 offset");
static_assert(offsetof(tModuleIdentity, idWords) == 8, "idWords offset");
static_assert(offsetof(tModuleIdentity, idNumber) == 16, "idNumber offset");

// A driver name text: 510 bytes of UTF-16LE, ended by a NUL unit when
// shorter than the whole buffer.
constexpr std::size_t kNameTextUnits = 255;
// The longest texts of a record.
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxDescriptiveNameLength = 37; // "ffff ffff ffff ffff #" 16 digits
constexpr std::size_t kMaxResourceNameLength = 24;    // "PXI0::255-255.255::INSTR"

namespace nIdentityText {

constexpr std::size_t kHexTextSize = 9;      // 8 digits, NUL
constexpr std::size_t kDecimalTextSize = 12; // the longest signed 32-bit text, NUL

// Write the value without leading zeros ("0" for 0), lower-case digits for
// base 16, then a NUL; return the number of digits. `text` has room for the
// value's digits and the NUL.
std::size_t writeHex(std::uint64_t value, char* text) noexcept;
std::size_t writeDecimal(std::uint32_t value, char* text) noexcept;

template <class tInteger>
constexpr bool kIsNarrowInteger =
    std::is_integral<tInteger>::value && !std::is_same<tInteger, bool>::value &&
    sizeof(tInteger) <= sizeof(std::uint32_t);

// The bits of the value, zero-extended to 32 bits.
template <class tInteger>
constexpr std::uint32_t zeroExtend(tInteger value) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<tInteger>>(value));
}

} // namespace nIdentityText

using tHexText = nQVBRIX000::tFixedText<nIdentityText::kHexTextSize - 1>;
using tDecimalText = nQVBRIX000::tFixedText<nIdentityText::kDecimalTextSize - 1>;

// Lower-case hexadecimal text of the value, no prefix, no leading zeros.
template <class tInteger>
tHexText toHexString(const tInteger& value) noexcept {
    static_assert(nIdentityText::kIsNarrowInteger<tInteger>,
                  "this can only convert int/short/char types to a hex string");
    char text[nIdentityText::kHexTextSize];
    tHexText hexText;
    hexText.assign(text, nIdentityText::writeHex(nIdentityText::zeroExtend(value), text));
    return hexText;
}

// Decimal text of the value, no sign, no leading zeros.
template <class tInteger>
tDecimalText toDecimalString(const tInteger& value) noexcept {
    static_assert(nIdentityText::kIsNarrowInteger<tInteger>,
                  "this can only convert int/short/char types to a decimal string");
    char text[nIdentityText::kDecimalTextSize];
    tDecimalText decimalText;
    decimalText.assign(text, nIdentityText::writeDecimal(nIdentityText::zeroExtend(value), text));
    return decimalText;
}

// A plain value: its texts are held in place, each as long as its longest
// text can be, so a record is made and copied without allocating (about 600
// bytes, on the stack of a scan or a lookup; the directory files a smaller
// form, tFiledRecord). A new record has zero identity bytes and empty texts.
class tDeviceInfo {
public:
    using tName = nQVBRIX000::tFixedText<kMaxNameLength>;

    tModuleIdentity identity{};
    tName mfgName;    // key, first part: manufacturer name
    tName deviceName; // key, second part: device name
    nQVBRIX000::tFixedText<kMaxDescriptiveNameLength> descriptiveName;
    nQVBRIX000::tFixedText<kMaxResourceNameLength> resourceName;

    // Replaces the pair with copies of the texts, each cut to kMaxNameLength
    // bytes.
    void setNamePair(const char* newMfgName, const char* newDeviceName) noexcept;
    // Replaces the pair with the driver's two name texts, each narrowed to at
    // most kMaxNameLength bytes: Latin-1, or UTF-8 when Latin-1 cannot hold it.
    void setNamePair(const char16_t (&wMfgName)[kNameTextUnits],
                     const char16_t (&wDeviceName)[kNameTextUnits]) noexcept;

    // "1234 ab f00 ffff #12a3b4c": the four idWords in hexadecimal, then
    // idNumber. Nothing happens when the status holds an error.
    void buildDescriptiveName(const nQVBRIX000::tStatus& status) noexcept;
    // "PXI0::18-13.2::INSTR": bus, device and function in decimal. Nothing
    // happens when the status holds an error.
    void buildResourceName(const nQVBRIX000::tStatus& status) noexcept;
};

static_assert(std::is_trivially_copyable<tDeviceInfo>::value, "a record copies as plain bytes");

// The record that lookups return when they find nothing.
extern const tDeviceInfo kEmptyDeviceInfo;

} // namespace nQVDORVAX_1_3

#endif
