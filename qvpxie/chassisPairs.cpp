// SPDX-License-Identifier: MIT
#include "qvpxie/chassisPairs.h"

#include "chassisFormat/closestName.h"
#include "chassisFormat/unicodeText.h"
#include "protons/cruntime/compareFoldedText.h"
#include "qvpxie/chassisCapture.h"
#include "qvpxie/libraryNames.h"
#include "source/tDeviceInfo.h"

#include <algorithm>

namespace nPairs {

namespace {

using nQVDORVAX_1_3::kNameTextUnits;

std::u16string textOf(const char16_t (&units)[kNameTextUnits]) {
    return std::u16string(units, std::find(units, units + kNameTextUnits, u'\0'));
}

// A character's lower-case form where Unicode has a simple one in the
// scripts names are written in (Latin, Greek, Cyrillic); others as they are.
char32_t folded(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    if (c == 0x178) {
        return 0xFF; // Y with diaeresis
    }
    if (c >= 0x100 && c <= 0x17E && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149) {
        // Latin Extended-A: upper then lower case, the upper even but in two runs.
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || c >= 0x179;
        return c % 2 == (oddUpper ? 1u : 0u) ? c + 1 : c;
    }
    return c;
}

std::u32string foldedCharacters(const std::string& utf8) {
    const std::u16string units = nChassis::toUtf16(utf8);
    std::u32string characters;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
        }
        characters += folded(c);
    }
    return characters;
}

} // namespace

tPresentPairs findPresentPairs() {
    tPresentPairs present;
    present.findStatus = nCapture::visitModules(
        [&present](std::size_t, const std::string&,
                   const nQVDORVAX_1_3::nQVBRIX000::tDeviceProxy* proxy, std::int32_t) {
            char16_t names[2][kNameTextUnits] = {};
            std::uint32_t error = 0;
            bool waited = false;
            if (proxy == nullptr ||
                !nCapture::ask(proxy->getHandle(), nCapture::kRequestCodes[1], names[0],
                               sizeof names[0], error, waited) ||
                !nCapture::ask(proxy->getHandle(), nCapture::kRequestCodes[2], names[1],
                               sizeof names[1], error, waited)) {
                ++present.unnamedModules;
                return;
            }
            tPresentPair pair;
            pair.manufacturer = nChassis::toUtf8(textOf(names[0]));
            pair.device = nChassis::toUtf8(textOf(names[1]));
            pair.libraryMfgName = nNames::libraryName(textOf(names[0]));
            pair.libraryDeviceName = nNames::libraryName(textOf(names[1]));
            for (const tPresentPair& known : present.pairs) {
                if (compareFoldedText(known.libraryMfgName.c_str(), pair.libraryMfgName.c_str()) ==
                        0 &&
                    compareFoldedText(known.libraryDeviceName.c_str(),
                                      pair.libraryDeviceName.c_str()) == 0) {
                    return;
                }
            }
            present.pairs.push_back(pair);
        });
    return present;
}

const tPresentPair* closestPair(const std::vector<tPresentPair>& pairs,
                                const std::string& manufacturer, const std::string& device) {
    const tPresentPair* closest = nullptr;
    std::size_t fewest = 0;
    const std::u32string asked = foldedCharacters(manufacturer) + U'\n' + foldedCharacters(device);
    for (const tPresentPair& pair : pairs) {
        const std::size_t distance = nChassis::editDistance(
            asked, foldedCharacters(pair.manufacturer) + U'\n' + foldedCharacters(pair.device));
        if (closest == nullptr || distance < fewest) {
            closest = &pair;
            fewest = distance;
        }
    }
    return closest;
}

bool differOnlyBeyondAtoZInCase(const std::string& first, const std::string& second) {
    return foldedCharacters(first) == foldedCharacters(second) &&
           compareFoldedText(nNames::libraryNameOfUtf8(first).c_str(),
                             nNames::libraryNameOfUtf8(second).c_str()) != 0;
}

} // namespace nPairs
