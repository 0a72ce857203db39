// SPDX-License-Identifier: MIT
// The paths Windows opens as devices, which the tools refuse as files.
#include "chassisFormat/deviceNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DeviceNames, aDeviceIsNamedWhateverItsFolderExtensionOrCase) {
    struct tCase {
        const char* path;
        const char* device;
    };
    const tCase cases[] = {
        {"nul", "NUL"},
        {"nul.json", "NUL"},
        {"NuL.tar.gz", "NUL"},
        {"./nul.txt", "NUL"},
        {"C:\\data\\aux.json", "AUX"},
        {"Z:/tmp/x/con", "CON"},
        {"C:prn.json", "PRN"},
        {"nul .json", "NUL"},
        {"nul:", "NUL"},
        {"com1.json", "COM1"},
        {"COM9", "COM9"},
        {"lpt0.json", "LPT0"},
        {"lpt\xC2\xB3.json", "LPT\xC2\xB3"},
        {"conin$", "CONIN$"},
        {"CONOUT$.txt", "CONOUT$"},
        {"\\\\.\\PhysicalDrive0", "\\\\.\\PHYSICALDRIVE0"},
        {"//./pipe/x", "//./PIPE/X"},
        // Files.
        {"chassis.json", ""},
        {"null.json", ""},
        {"anul.json", ""},
        {"com10.json", ""},
        {"com.json", ""},
        {"lptx", ""},
        {"nul\\chassis.json", ""},
        {"C:\\nul\\x.json", ""},
        {"\\\\?\\C:\\data\\chassis.json", ""},
        {"\xCE\xA9.json", ""},
        {"", ""},
    };
    for (const tCase& entry : cases) {
        EXPECT_EQ(nDeviceNames::deviceNameOf(entry.path), entry.device) << entry.path;
    }
}

} // namespace
