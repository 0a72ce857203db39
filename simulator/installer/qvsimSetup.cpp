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
//
// The command line is read as UTF-16 and files are opened by their UTF-16
// names, so that any name reaches them; output is UTF-8, every text from a
// file or the command line with its control characters escaped.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

#include "chassisFormat/deviceNames.h"
#include "chassisFormat/tChassisDescription.h"
#include "chassisFormat/terminalText.h"
#include "chassisFormat/unicodeText.h"
#include "chassisFormat/utf8Console.h"
#include "qvSourceRevision.h"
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
using nSetup::kExitUsage;
using nSetup::plugModule;
using nSetup::removeChassis;
using nSetup::tFailure;
using nSetup::unplugModule;
using nTerminalText::escaped;

// A wide text of the command line or the system, in UTF-8.
std::string utf8(const std::wstring& text) {
    return nChassis::toUtf8(std::u16string(text.begin(), text.end()));
}

// The file's bytes. What is not a regular file that can be read (a file
// that is not there, a folder, a device such as NUL) is wrong usage.
std::string readFile(const std::wstring& fileName) {
    const std::string name = utf8(fileName);
    const std::string device = nDeviceNames::deviceNameOf(name);
    if (!device.empty()) {
        throw tFailure{name + ": not a file: " + device +
                           " is a device of Windows, in any folder and with any extension "
                           "(it reads as nothing); give the chassis file another name",
                       kExitUsage};
    }
    const DWORD attributes = GetFileAttributesW(fileName.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw tFailure{name + ": cannot be read: it is a folder; give the chassis file in it",
                       kExitUsage};
    }
    const nSetup::tFileHandle file(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                               nullptr));
    const auto cannotRead = [&name](DWORD error) {
        return tFailure{name + ": cannot be read: " + nSetup::systemMessage(error), kExitUsage};
    };
    if (file.get() == INVALID_HANDLE_VALUE) {
        throw cannotRead(GetLastError());
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        throw tFailure{name + ": not a file (a device or a pipe); give the chassis file",
                       kExitUsage};
    }
    // A chassis of 256 modules takes far less; a bigger file is no chassis.
    constexpr DWORD kMostBytes = 64u << 20;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        throw cannotRead(GetLastError());
    }
    if (size.QuadPart > kMostBytes) {
        throw tFailure{name + ": " + std::to_string(size.QuadPart) +
                       " bytes, more than a chassis of " +
                       std::to_string(tChassisDescription::kMaxModules) + " modules holds (" +
                       std::to_string(kMostBytes) + " bytes at most)"};
    }
    std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!text.empty() &&
        (!ReadFile(file.get(), &text[0], static_cast<DWORD>(text.size()), &read, nullptr) ||
         read != text.size())) {
        throw cannotRead(GetLastError());
    }
    return text;
}

tChassisDescription readChassis(const std::wstring& fileName) {
    tChassisDescription chassis;
    std::string error;
    if (!tChassisDescription::parse(readFile(fileName), utf8(fileName), chassis, error)) {
        throw tFailure{error};
    }
    return chassis;
}

std::string plural(std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// N of unplug and plug: a module's number in the installed chassis.
std::size_t moduleIndex(const std::string& command, const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos) {
        throw tFailure{command + " needs N, a module's number from 0 in file order; found \"" +
                           text + "\"",
                       kExitUsage};
    }
    const unsigned long index = std::strtoul(text.c_str(), nullptr, 10);
    const std::size_t count = installedModuleCount();
    if (index >= count) {
        throw tFailure{"no module " + text + ": the chassis has " +
                       (count == 0   ? std::string("none")
                        : count == 1 ? std::string("only module 0")
                                     : "modules 0 to " + std::to_string(count - 1))};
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

// A driver text as one line of the output shows it.
std::string shown(const std::u16string& text) {
    return escaped(nChassis::toUtf8(text));
}

// One line per (manufacturer, device) pair, in file order; names that differ
// only in the case of A to Z are one pair, as the library files them.
void printPairs(const tChassisDescription& chassis) {
    std::vector<const tModuleDescription*> shownPairs;
    for (const tModuleDescription& module : chassis.modules) {
        bool seen = false;
        for (const tModuleDescription* earlier : shownPairs) {
            seen = seen || (sameName(earlier->manufacturer, module.manufacturer) &&
                            sameName(earlier->device, module.device));
        }
        if (!seen) {
            shownPairs.push_back(&module);
            std::printf("%s\t%s\n", shown(module.manufacturer).c_str(),
                        shown(module.device).c_str());
        }
    }
}

void printModules(const tChassisDescription& chassis) {
    for (std::size_t i = 0; i < chassis.modules.size(); ++i) {
        const tModuleDescription& module = chassis.modules[i];
        std::printf("module %u: %s  %s / %s  (%s, %s)\n", static_cast<unsigned>(i),
                    instanceId(i).c_str(), shown(module.manufacturer).c_str(),
                    shown(module.device).c_str(), shown(module.description).c_str(),
                    module.hardwareId.c_str());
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
    "  -V, --version  the installer's version and commit\n"
    "  --             ends the options: a FILE that starts with - goes after it\n"
    "\n"
    "Names from FILE are printed in UTF-8, with control characters escaped (\\n, \\t,\n"
    "\\x1b, \\u009b).\n"
    "\n"
    "Exit codes: 0 success; 1 FILE has a fault, or the chassis could not be installed\n"
    "or changed (the message says what and where); 2 wrong usage, or FILE is not a\n"
    "file that can be read (not there, a folder, a device name such as NUL).\n";

// Writes a message of qvsim-setup on one line: nothing in it reaches the
// terminal as a control.
void report(const char* kind, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "qvsim-setup: %s%s\n", kind, escaped(message).c_str());
    std::fflush(stderr);
}

int usage(const std::string& reason) {
    report("", reason);
    std::fprintf(stderr, "%sqvsim-setup --help shows the commands\n", kUsage);
    return kExitUsage;
}

// The command line: options, then the command and its arguments.
struct tCommandLine {
    bool help = false;
    bool version = false;
    std::string unknownOption;
    std::vector<std::wstring> words; // the command and its arguments
};

tCommandLine parseCommandLine(int argc, wchar_t** argv) {
    tCommandLine line;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::wstring word = argv[i];
        if (!options || word.size() < 2 || word[0] != L'-') {
            line.words.push_back(word);
        } else if (word == L"--") {
            options = false;
        } else if (word == L"-h" || word == L"--help") {
            line.help = true;
        } else if (word == L"-V" || word == L"--version") {
            line.version = true;
        } else if (line.unknownOption.empty()) {
            line.unknownOption = utf8(word);
        }
    }
    return line;
}

int run(const tCommandLine& line) {
    const std::string command = line.words.empty() ? "" : utf8(line.words[0]);
    const std::size_t arguments = line.words.size() - (line.words.empty() ? 0 : 1);
    const bool takesOne =
        command == "install" || command == "pairs" || command == "unplug" || command == "plug";
    if (command.empty()) {
        return usage("no command (install, remove, unplug, plug or pairs)");
    }
    if (!takesOne && command != "remove") {
        return usage("unknown command \"" + command + "\"");
    }
    const std::size_t wanted = takesOne ? 1 : 0;
    if (arguments > wanted) {
        return usage("unexpected argument \"" + utf8(line.words[wanted + 1]) + "\" after " +
                     command);
    }
    if (arguments < wanted) {
        return usage(command + " needs " +
                     (command == "install" || command == "pairs" ? "FILE" : "N"));
    }
    if (command == "install") {
        tChassisDescription chassis = readChassis(line.words[1]);
        for (const std::string& warning : chassis.warnings) {
            report("warning: ", warning);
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
        std::printf("installed %s\n", plural(chassis.modules.size(), "module").c_str());
    } else if (command == "remove") {
        removeChassis(false);
        std::printf("removed the simulated chassis\n");
    } else if (command == "pairs") {
        printPairs(readChassis(line.words[1]));
    } else {
        const std::size_t index = moduleIndex(command, utf8(line.words[1]));
        if (command == "unplug") {
            unplugModule(index);
        } else {
            plugModule(index);
        }
        std::printf("module %u %s\n", static_cast<unsigned>(index),
                    command == "unplug" ? "unplugged" : "plugged in");
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Lines end in LF alone, for the scripts that read them.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const nUtf8Console::tUtf8Console console;
    const tCommandLine line = parseCommandLine(argc, argv);
    if (line.help) {
        std::printf("%s%s", kUsage, kHelp);
        return 0;
    }
    if (!line.unknownOption.empty()) {
        return usage("unknown option " + line.unknownOption +
                     "; an argument that starts with - goes after -- (qvsim-setup pairs -- " +
                     line.unknownOption + ".json)");
    }
    if (line.version) {
        if (!line.words.empty()) {
            return usage("--version takes no command, found \"" + utf8(line.words[0]) + "\"");
        }
        std::printf("qvsim-setup %s, commit %s\n", QVSIM_VERSION_TEXT, QV_SOURCE_REVISION);
        return 0;
    }
    try {
        return run(line);
    } catch (const tFailure& failure) {
        report("", failure.message);
        return failure.exitCode;
    } catch (const std::exception& exception) {
        report("", exception.what());
        return nSetup::kExitFailure;
    }
}
