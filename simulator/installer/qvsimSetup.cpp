// SPDX-License-Identifier: MIT
// qvsim-setup: installs the simulated module driver and one root-enumerated
// device per module of a chassis description, takes modules out of the
// running chassis and back, and removes it all again.
//
//   qvsim-setup install FILE   replace any installed chassis with FILE's
//   qvsim-setup remove         remove every module and the driver
//   qvsim-setup unplug N       take module N (0-based, in file order) out
//   qvsim-setup plug N         put module N back
//   qvsim-setup pairs FILE     print FILE's (manufacturer, device) pairs
//   qvsim-setup --help | -h    usage, commands and exit codes
//   qvsim-setup --version | -V
//
// The installed chassis is kept under the driver's service key, so that a
// module can be plugged in again after it was taken out.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

#include "chassisFormat/tChassisDescription.h"
#include "chassisFormat/unicodeText.h"
#include "simulator/installer/chassisInstallation.h"
#include "simulator/installer/moduleDevices.h"
#include "simulator/installer/moduleNames.h"
#include "simulator/installer/storedChassis.h"
#include "simulator/installer/tFailure.h"
#include "simulator/installer/win32Handles.h"

namespace {

using nChassis::tChassisDescription;
using nChassis::tModuleDescription;
using nSetup::installChassis;
using nSetup::installedModuleCount;
using nSetup::instanceId;
using nSetup::plugModule;
using nSetup::removeChassis;
using nSetup::tFailure;
using nSetup::unplugModule;

// The file's bytes; a file that cannot be read is refused with the reason.
std::string readFile(const std::string& fileName) {
    const DWORD attributes = GetFileAttributesA(fileName.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw tFailure{fileName + ": cannot be read: it is a folder; give the chassis file in it"};
    }
    const nSetup::tFileHandle file(CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                               nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        nSetup::failWithLastError(fileName + ": cannot be read");
    }
    // A chassis of 256 modules takes far less; a bigger file is no chassis.
    constexpr DWORD kMostBytes = 64u << 20;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        nSetup::failWithLastError(fileName + ": cannot be read");
    }
    if (size.QuadPart > kMostBytes) {
        throw tFailure{fileName + ": " + std::to_string(size.QuadPart) +
                       " bytes, more than a chassis of " +
                       std::to_string(tChassisDescription::kMaxModules) + " modules holds (" +
                       std::to_string(kMostBytes) + " bytes at most)"};
    }
    std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!text.empty() &&
        (!ReadFile(file.get(), &text[0], static_cast<DWORD>(text.size()), &read, nullptr) ||
         read != text.size())) {
        nSetup::failWithLastError(fileName + ": cannot be read");
    }
    return text;
}

tChassisDescription readChassis(const std::string& fileName) {
    tChassisDescription chassis;
    std::string error;
    if (!tChassisDescription::parse(readFile(fileName), fileName, chassis, error)) {
        throw tFailure{error};
    }
    return chassis;
}

std::size_t moduleIndex(const char* text, std::size_t count) {
    char* end = nullptr;
    unsigned long index = std::strtoul(text, &end, 10);
    if (*text < '0' || *text > '9' || *end != '\0' || index >= count) {
        throw tFailure{
            std::string("no module ") + text + ": the chassis has " +
            (count == 0 ? std::string("none") : "modules 0 to " + std::to_string(count - 1))};
    }
    return index;
}

bool sameName(const std::u16string& a, const std::u16string& b) {
    auto fold = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// One line per (manufacturer, device) pair, in file order; names that differ
// only in the case of A to Z are one pair, as the library files them.
void printPairs(const tChassisDescription& chassis) {
    std::vector<const tModuleDescription*> shown;
    for (const tModuleDescription& module : chassis.modules) {
        bool seen = false;
        for (const tModuleDescription* earlier : shown) {
            seen = seen || (sameName(earlier->manufacturer, module.manufacturer) &&
                            sameName(earlier->device, module.device));
        }
        if (!seen) {
            shown.push_back(&module);
            std::printf("%s\t%s\n", nChassis::toUtf8(module.manufacturer).c_str(),
                        nChassis::toUtf8(module.device).c_str());
        }
    }
}

void printModules(const tChassisDescription& chassis) {
    for (std::size_t i = 0; i < chassis.modules.size(); ++i) {
        const tModuleDescription& module = chassis.modules[i];
        std::printf("module %u: %s  %s / %s  (%s, %s)\n", static_cast<unsigned>(i),
                    instanceId(i).c_str(), nChassis::toUtf8(module.manufacturer).c_str(),
                    nChassis::toUtf8(module.device).c_str(),
                    nChassis::toUtf8(module.description).c_str(), module.hardwareId.c_str());
    }
}

const char kUsage[] = "usage: qvsim-setup install FILE | remove | unplug N | plug N | pairs FILE\n";

const char kHelp[] =
    "\n"
    "Installs the simulated module driver and one device per module of a chassis\n"
    "description (a JSON file), under Wine or on a Windows test machine.\n"
    "\n"
    "  install FILE   installs the driver and FILE's modules (up to 256), replacing\n"
    "                 any chassis installed before; returns when every module is present\n"
    "  remove         removes every module and the driver\n"
    "  unplug N       takes module N (from 0, in file order) out of the running chassis\n"
    "  plug N         puts module N back\n"
    "  pairs FILE     prints FILE's (manufacturer, device) pairs, one per line, tab-separated\n"
    "  -h, --help     this text\n"
    "  -V, --version  the installer's version\n"
    "\n"
    "Exit codes: 0 success, 1 a refusal or failure (the message says what and where),\n"
    "2 wrong usage.\n";

int usage(const std::string& reason) {
    std::fprintf(stderr, "qvsim-setup: %s\n%sqvsim-setup --help shows the commands\n",
                 reason.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Lines end in LF alone, for the scripts that read them.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (argc < 2) {
        return usage("no command");
    }
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::printf("%s%s", kUsage, kHelp);
        return 0;
    }
    if (command == "--version" || command == "-V") {
        std::printf("qvsim-setup %s\n", QVSIM_VERSION_TEXT);
        return 0;
    }
    try {
        if (command == "install" && argc == 3) {
            tChassisDescription chassis = readChassis(argv[2]);
            for (const std::string& warning : chassis.warnings) {
                std::fprintf(stderr, "qvsim-setup: warning: %s\n", warning.c_str());
            }
            try {
                installChassis(chassis);
            } catch (const tFailure&) {
                // Leave no half-installed chassis behind.
                try {
                    removeChassis(false);
                } catch (const tFailure&) {
                }
                throw;
            }
            printModules(chassis);
            std::printf("installed %u modules\n", static_cast<unsigned>(chassis.modules.size()));
        } else if (command == "remove" && argc == 2) {
            removeChassis(false);
            std::printf("removed the simulated chassis\n");
        } else if ((command == "unplug" || command == "plug") && argc == 3) {
            std::size_t index = moduleIndex(argv[2], installedModuleCount());
            if (command == "unplug") {
                unplugModule(index);
            } else {
                plugModule(index);
            }
            std::printf("module %u %s\n", static_cast<unsigned>(index),
                        command == "unplug" ? "unplugged" : "plugged in");
        } else if (command == "pairs" && argc == 3) {
            printPairs(readChassis(argv[2]));
        } else {
            return usage(command == "install" || command == "pairs" ? command + " needs FILE"
                         : command == "unplug" || command == "plug" ? command + " needs N"
                         : command == "remove"                      ? "remove takes no argument"
                                               : "unknown command \"" + command + "\"");
        }
    } catch (const tFailure& failure) {
        std::fprintf(stderr, "qvsim-setup: %s\n", failure.message.c_str());
        return 1;
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "qvsim-setup: %s\n", exception.what());
        return 1;
    }
    return 0;
}
