// SPDX-License-Identifier: MIT
#include "tools/qvpxie/commandLine.h"

#include "tools/qvpxie/jsonText.h"

#include <cstdio>
#include <cstdlib>

namespace nCommandLine {

namespace {

// A whole decimal number from 1 to most.
bool parseNumber(const std::string& text, unsigned long most, unsigned long& value) {
    char* end = nullptr;
    // strtoul alone would accept leading blanks and a sign, and would wrap -1 to a huge value; the
    // test of the first character rules these out. 12x fails because end stops at the x. A number
    // too large for the type comes back as the largest unsigned long, which is above most.
    value = std::strtoul(text.c_str(), &end, 10);
    return !text.empty() && text[0] >= '0' && text[0] <= '9' && *end == '\0' && value >= 1 &&
           value <= most;
}

// One row of the table that checkCommand uses to check the number of words. Since the command
// counts as a word, a command with two arguments has 3 here.
struct tCommand {
    const char* name;
    std::size_t fewest; // words, the command included
    std::size_t most;
    const char* arguments; // for the reason when they are missing
};

// A new command needs a row here, and also a place in the reason for a missing command below and
// in helpText, which are written out by hand.
const tCommand kCommands[] = {
    {"list", 1, 3, "MFG and DEVICE, or nothing"},
    {"pairs", 1, 1, ""},
    {"count", 3, 3, "MFG and DEVICE"},
    {"info", 2, 2, "NAME"},
    {"doctor", 1, 1, ""},
    {"capture", 2, 2, "FILE"},
    {"watch", 3, 3, "MFG and DEVICE"},
    {"help", 1, 1, ""},
};

// Expects reason to be empty on entry, since an empty reason at the end is what counts as success.
// parseOptions calls it only in that state.
bool checkCommand(tOptions& options, std::string& reason) {
    // With --version no command is needed, so this comes before the test for a missing one.
    if (options.version) {
        if (!options.words.empty()) {
            reason = "--version takes no command, found \"" + options.words[0] + "\"";
        }
        return reason.empty();
    }
    if (options.words.empty()) {
        reason = "no command (list, pairs, count, info, doctor, capture or watch)";
        return false;
    }
    const std::string& command = options.words[0];
    for (const tCommand& known : kCommands) {
        if (command != known.name) {
            continue;
        }
        const std::size_t given = options.words.size();
        // The second test catches a manufacturer without its device. The row of list allows 1 to 3
        // words, but 2 words make no sense for it: the pair is given whole or not at all.
        if (given < known.fewest || (given == 2 && known.most == 3)) {
            reason = command + " needs " + known.arguments;
        } else if (given > known.most) {
            // The entry at position most is the first word too many: count A B C has 4 words where
            // 3 are allowed, and words[3] is C.
            reason = "unexpected argument \"" + options.words[known.most] + "\" after " + command;
        }
        // The word help thus ends up as the same flag as --help, and the caller has only one thing
        // to test.
        options.help = command == "help";
        return reason.empty();
    }
    reason = "unknown command \"" + command + "\"";
    return false;
}

} // namespace

bool parseOptions(const std::vector<std::string>& arguments, tOptions& options,
                  std::string& reason) {
    // As reason is not cleared at the start, the caller must pass it empty. In the loop only the
    // first mistake is written to it, while reading goes on to the last argument.
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        const bool more = i + 1 < arguments.size();
        unsigned long number = 0;
        // An empty argument and a lone - are words as well, so they can serve as names or
        // arguments.
        if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
            options.words.push_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "--json") {
            options.json = true;
        } else if (word == "--trace") {
            options.trace = true;
        } else if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--version" || word == "-V") {
            options.version = true;
        } else if (word == "--dll") {
            if (more) {
                // The next argument is taken whatever it looks like, even when it starts with a
                // dash.
                options.dll = arguments[++i];
            } else if (reason.empty()) {
                reason = "--dll needs a path";
            }
        } else if (word == "--interval" || word == "--for") {
            const bool interval = word == "--interval";
            // The limits are one hour in milliseconds and 365 days in seconds. Both fit an
            // unsigned, so the cast below loses nothing.
            const unsigned long most = interval ? 3600000ul : 31536000ul;
            if (more && parseNumber(arguments[i + 1], most, number)) {
                (interval ? options.intervalMilliseconds : options.seconds) =
                    static_cast<unsigned>(number);
            } else if (reason.empty()) {
                reason = word + " needs a whole number of " +
                         (interval ? "milliseconds" : "seconds") + " from 1 to " +
                         std::to_string(most) +
                         (more ? ", found \"" + arguments[i + 1] + "\"" : "");
            }
            // The value is passed over even when it is wrong. Otherwise the abc of --interval abc
            // would be read again as a word and taken for the command.
            i += more ? 1 : 0;
        } else if (reason.empty()) {
            reason = "unknown option " + word;
        }
    }
    if (options.help) {
        // Help is given whatever else the command line holds.
        reason.clear();
        return true;
    }
    // The command is checked only when the options were right, so the reason given is that of the
    // first wrong option.
    return reason.empty() && checkCommand(options, reason);
}

// The sentence for people and the object for programs go to different streams, so standard output
// stays parseable. A caller that has already printed a JSON object must not call this with json
// set, or there would be two.
void reportFailure(bool json, int exitCode, const std::string& reason) {
    std::fprintf(stderr, "qvpxie: %s\n", reason.c_str());
    if (json) {
        std::printf("{%s}\n", failureFields(exitCode, reason).c_str());
    }
}

// The braces are left to the caller, so the same two fields can form an object of their own, as in
// reportFailure, or be added to a larger one, as runDoctor does.
std::string failureFields(int exitCode, const std::string& reason) {
    return "\"exitCode\": " + std::to_string(exitCode) +
           ", \"reason\": " + nJsonText::quotedUtf8(reason);
}

// The defaults, 1000 milliseconds and qvdorvaxu.dll, and the exit codes are repeated here as plain
// text. A change in tOptions, tExitCode or kCommands has to be made here as well.
const char* helpText() {
    return "usage: qvpxie [OPTION...] COMMAND [ARGUMENT...]\n"
           "\n"
           "Shows what qvdorvaxu.dll reports about the PXI Express chassis, loading it as an\n"
           "instrument I/O layer does. Names are UTF-8 on the command line and in the output.\n"
           "\n"
           "Commands:\n"
           "  list [MFG DEVICE]  the modules of every (manufacturer, device) pair present, or\n"
           "                     of one pair: index, descriptive name, resource name and the\n"
           "                     properties 0, 100, 101 and 102\n"
           "  pairs              the pairs present and the number of modules of each\n"
           "  count MFG DEVICE   the number of modules of the pair\n"
           "  info NAME          the four properties of the module with that descriptive name\n"
           "  doctor             each module interface, each step of the scan for it, and the\n"
           "                     module that makes the scan fail, and why\n"
           "  capture FILE       writes the chassis present as a chassis description for\n"
           "                     qvsim-setup (needs no DLL)\n"
           "  watch MFG DEVICE   the pair's state, then one line per module added or removed\n"
           "                     and per scan that fails or recovers\n"
           "\n"
           "Options:\n"
           "  --json             one JSON object on standard output, whatever the exit code\n"
           "                     (watch: JSON Lines, one object per line, the state first)\n"
           "  --dll PATH         the DLL to load (default qvdorvaxu.dll, next to qvpxie)\n"
           "  --trace            the library's debugger output on standard error\n"
           "  --interval MS      watch: scan every MS milliseconds (default 1000)\n"
           "  --for SECONDS      watch: stop after SECONDS (default: when interrupted)\n"
           "  -h, --help         this text\n"
           "  -V, --version      the versions of qvpxie and of the DLL it loads\n"
           "  --                 every argument after it is a word, even one that starts with -\n"
           "\n"
           "Exit codes:\n"
           "  0  success, also after a warning (which is reported)\n"
           "  1  the library answered an error; list: no module of the pair; doctor: a\n"
           "     module makes the scan fail; capture: a module could not be read\n"
           "  2  wrong usage\n"
           "  3  the DLL cannot be loaded or lacks an export, a file cannot be written, or\n"
           "     --trace cannot take the debugger output\n";
}

} // namespace nCommandLine
