// The module record: what the library knows of one peripheral module.
#ifndef QVDORVAXU_SOURCE_TDEVICEINFO_H
#define QVDORVAXU_SOURCE_TDEVICEINFO_H

#include <cstddef>
#include <cstdint>
#include <string>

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

// A value: copies carry the identity bytes and all four texts. A new record
// has zero identity bytes and empty texts.
class tDeviceInfo {
public:
    tModuleIdentity identity{};
    std::string mfgName;    // key, first part: manufacturer name
    std::string deviceName; // key, second part: device name
    std::string descriptiveName;
    std::string resourceName;

    void setNamePair(const char* newMfgName, const char* newDeviceName) {
        mfgName = newMfgName;
        deviceName = newDeviceName;
    }
};

// The record that lookups return when they find nothing.
extern const tDeviceInfo kEmptyDeviceInfo;

} // namespace nQVDORVAX_1_3

#endif
