// SPDX-License-Identifier: MIT
// A new command is an entry here and its handler.
#include "qvpxie/commandTable.h"

#include "chassisFormat/jsonText.h"
#include "qvpxie/captureCommand.h"
#include "qvpxie/doctorCommand.h"
#include "qvpxie/hostSession.h"

#include <cstdio>

namespace {

using nCommandLine::tCommand;
using nCommandLine::tOptions;

// Handles the word "help". It stands above kCommands because the table takes its address, and it
// reaches the table through qvpxieCommands, which the header has already declared.
int help(const tOptions& options) {
    const std::string text = nCommandLine::helpText(qvpxieCommands());
    if (options.json) {
        std::printf("{\"usage\": %s}\n", nJsonText::quotedUtf8(text).c_str());
    } else {
        std::fputs(text.c_str(), stdout);
    }
    return nCommandLine::kExitSuccess;
}

// Bits of tCommand::argumentCounts.
constexpr unsigned kNone = 1u << 0;
// The masks combine with |: kNone | kTwo is 5, so list takes no argument or two, but not one.
constexpr unsigned kOne = 1u << 1;
constexpr unsigned kTwo = 1u << 2;

// The array is constexpr so that wellFormed can check it while compiling. The handlers index
// options.words without a test of their own, so the counts given here must cover what each handler
// reads.
constexpr tCommand kCommands[] = {
    {"list", kNone | kTwo, "[MFG DEVICE]", "MFG and DEVICE, or nothing",
     "the modules of every (manufacturer, device) pair present, or\n"
     "of one pair: index, descriptive name, resource name and the\n"
     "properties (p0, p100, ...)",
     nHostCommands::list},
    {"pairs", kNone, "", "", "the pairs present and the number of modules of each",
     nHostCommands::pairs},
    {"count", kTwo, "MFG DEVICE", "MFG and DEVICE", "the number of modules of the pair",
     nHostCommands::count},
    {"info", kOne, "NAME", "NAME", "the properties of the module with that descriptive name",
     nHostCommands::info},
    {"doctor", kNone, "", "",
     "each module interface, each step of the scan for it, and the\n"
     "module that makes the scan fail, and why",
     nDoctor::runDoctor},
    {"capture", kOne, "FILE", "FILE",
     "writes the chassis present as a chassis description for\n"
     "qvsim-setup (needs no DLL)",
     nCapture::runCapture},
    {"watch", kTwo, "MFG DEVICE", "MFG and DEVICE",
     "the pair's state, then one line per module added or removed\n"
     "and per scan that fails or recovers",
     nHostCommands::watch},
    {"metrics", kNone, "", "",
     "one scan in the Prometheus text format, for the Windows\n"
     "exporter's textfile collector: on standard output, or\n"
     "written to --out FILE atomically, again --every SECONDS",
     nHostCommands::metrics},
    {"help", kNone, "", "", "this text (as --help)", help},
};

// A string comparison that can run at compile time. The loop stops at the first difference or at
// the end of one; for "count" and "counts" it stops at the terminator against 's', so the result
// is false.
constexpr bool sameName(const char* one, const char* other) {
    for (; *one != '\0' && *one == *other; ++one, ++other) {
    }
    return *one == *other;
}

// Every command has a handler, a help line and an argument count, and a
// name of its own.
template <std::size_t count>
constexpr bool wellFormed(const tCommand (&commands)[count]) {
    for (std::size_t i = 0; i < count; ++i) {
        const tCommand& command = commands[i];
        // Each pointer is tested for null before its first character is read. usage and missing
        // are not tested; helpText reads the first character of usage, so an entry without
        // arguments gives "" there, not null.
        if (command.handler == nullptr || command.help == nullptr || *command.help == '\0' ||
            command.argumentCounts == 0 || command.name == nullptr || *command.name == '\0') {
            return false;
        }
        // Comparing with the earlier entries alone covers each pair once, and their names have
        // already passed the null test.
        for (std::size_t k = 0; k < i; ++k) {
            if (sameName(commands[k].name, command.name)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(wellFormed(kCommands),
              "a command lacks a handler, a help line or argument counts, or repeats a name");

} // namespace

const nCommandLine::tCommandTable& qvpxieCommands() {
    // Built on the first call and kept until the program ends, so the entry pointers that
    // parseOptions hands out stay valid. The table holds just two pointers into kCommands.
    static const nCommandLine::tCommandTable table(kCommands);
    return table;
}
