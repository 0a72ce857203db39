// SPDX-License-Identifier: MIT
#include "qvpxie/commandLine.h"

#include "chassisFormat/jsonText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace nCommandLine {

namespace {

// A whole decimal number from 1 to most.
bool parseNumber(const std::string& text, unsigned long most, unsigned long& value) {
    // strtoul skips leading blanks and accepts a sign, turning "-1" into a huge value, so the
    // return line also demands that the first character be a digit. A number too large for
    // unsigned long comes back as ULONG_MAX, which is above each limit parseOptions passes and so
    // fails the range test. value is written even when the result is false, so use it only after
    // true.
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 10);
    return !text.empty() && text[0] >= '0' && text[0] <= '9' && *end == '\0' && value >= 1 &&
           value <= most;
}

// "list, pairs, count ... or watch": the commands but help.
std::string commandNames(const tCommandTable& commands) {
    // The names are gathered before they are joined, because the separator depends on knowing
    // which name is the last one.
    std::vector<std::string> names;
    for (const tCommand& command : commands) {
        if (std::string(command.name) != "help") {
            names.emplace_back(command.name);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With names list, pairs and count, i = 0 adds no separator, i = 1 adds ", " and i = 2,
        // where i + 1 equals the size, adds " or ": "list, pairs or count".
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

// The bound of 32 comes first because shifting a 32-bit unsigned by 32 or more is undefined. With
// argumentCounts 5 (binary 101), 0 and 2 arguments are taken, while for 1 the shift gives 2, whose
// lowest bit is 0.
bool takes(const tCommand& command, std::size_t arguments) {
    return arguments < 32 && (command.argumentCounts >> arguments & 1u) != 0;
}

// Judges the words once the options are read. The reason must be empty on entry, since the version
// branch takes an empty reason as success.
bool checkCommand(const tCommandTable& commands, tOptions& options, std::string& reason) {
    if (options.version) {
        if (!options.words.empty()) {
            reason = "--version takes no command, found \"" + options.words[0] + "\"";
        }
        return reason.empty();
    }
    if (options.words.empty()) {
        reason = "no command (" + commandNames(commands) + ")";
        return false;
    }
    const std::string& name = options.words[0];
    // The entry stays in the table and options.command keeps pointing to it, so the table must
    // outlive the options.
    const tCommand* command = commands.find(name);
    if (command == nullptr) {
        reason = "unknown command \"" + name + "\"";
        return false;
    }
    const std::size_t given = options.words.size() - 1;
    if (!takes(*command, given)) {
        std::size_t most = 0;
        // Finds the highest count the command takes, which is the position of the top set bit. For
        // 5 the loop sees 2, then 1, then 0, and leaves most at 2.
        for (unsigned counts = command->argumentCounts >> 1; counts != 0; counts >>= 1) {
            ++most;
        }
        // With more words than most, words[most + 1] is the first surplus one, since words[0] is
        // the command. Otherwise there are too few or a count in between: "list ACME" gives "list
        // needs MFG and DEVICE, or nothing". A command that takes no arguments never gets to its
        // missing text, because its only wrong counts are above most.
        reason = given > most
                     ? "unexpected argument \"" + options.words[most + 1] + "\" after " + name
                     : name + " needs " + command->missing;
        return false;
    }
    options.command = command;
    options.help = name == "help";
    return true;
}

} // namespace

// A linear search that compares the characters, not the pointers. The result points into the
// table's own array.
const tCommand* tCommandTable::find(const std::string& name) const {
    for (const tCommand& command : *this) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

// An error does not end the loop: the first reason is kept, later ones are dropped, and the
// options after it still take effect. The reason must be empty on entry, because a text already
// there would hide new errors and make the call fail.
bool parseOptions(const std::vector<std::string>& arguments, const tCommandTable& commands,
                  tOptions& options, std::string& reason) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        const bool more = i + 1 < arguments.size();
        unsigned long number = 0;
        // An empty argument and a lone "-" are words too. The empty test also has to precede the
        // look at word[0].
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
                // The next argument is the value whatever it looks like, so "--dll --json" names a
                // DLL called "--json" and does not turn JSON on.
                options.dll = arguments[++i];
            } else if (reason.empty()) {
                reason = "--dll needs a path";
            }
        } else if (word == "--out") {
            if (more) {
                options.out = arguments[++i];
            } else if (reason.empty()) {
                reason = "--out needs a file";
            }
        } else if (word == "--interval" || word == "--for" || word == "--every") {
            const bool interval = word == "--interval";
            // The limits are one hour in milliseconds, 365 days in seconds and one day in seconds.
            // Each fits in 32 bits, so the cast to unsigned below loses nothing.
            const unsigned long most = interval          ? 3600000ul
                                       : word == "--for" ? 31536000ul
                                                         : 86400ul;
            // The conditional picks the field to assign, which works because all three are plain
            // unsigned members. A value that is refused leaves the field at its default.
            if (more && parseNumber(arguments[i + 1], most, number)) {
                (interval          ? options.intervalMilliseconds
                 : word == "--for" ? options.seconds
                                   : options.everySeconds) = static_cast<unsigned>(number);
            } else if (reason.empty()) {
                reason = word + " needs a whole number of " +
                         (interval ? "milliseconds" : "seconds") + " from 1 to " +
                         std::to_string(most) +
                         (more ? ", found \"" + arguments[i + 1] + "\"" : "");
            }
            // The value is stepped over even when it was refused, so that "--for x" does not also
            // leave "x" among the words as a command.
            i += more ? 1 : 0;
        } else if (reason.empty()) {
            reason = "unknown option " + word;
        }
    }
    if (options.help) {
        // Help is given whatever else the command line holds.
        reason.clear();
        // checkCommand is not run on this path, so the words stay unchecked; look at options.help
        // before using command or words.
        options.command = nullptr;
        return true;
    }
    // parseNumber refuses 0, so a nonzero everySeconds means that --every was given with a valid
    // value.
    if (reason.empty() && options.everySeconds != 0 && options.out.empty()) {
        // One exposition after another would be no exposition.
        reason = "--every needs --out FILE, which it rewrites after each scan";
    }
    return reason.empty() && checkCommand(commands, options, reason);
}

void reportFailure(bool json, int exitCode, const std::string& reason) {
    std::fprintf(stderr, "qvpxie: %s\n", reason.c_str());
    if (json) {
        std::printf("{%s}\n", failureFields(exitCode, reason).c_str());
    }
}

// The fields come without braces so that a caller can put them in an object of its own, as
// runDoctor and tHostSession::checked do; reportFailure adds the braces itself.
std::string failureFields(int exitCode, const std::string& reason) {
    return "\"exitCode\": " + std::to_string(exitCode) +
           ", \"reason\": " + nJsonText::quotedUtf8(reason);
}

std::string helpText(const tCommandTable& commands) {
    std::string text = "usage: qvpxie [OPTION...] COMMAND [ARGUMENT...]\n"
                       "\n"
                       "Shows what qvdorvaxu.dll reports about the PXI Express chassis, loading it "
                       "as an\n"
                       "instrument I/O layer does. Names are UTF-8 on the command line and in the "
                       "output.\n"
                       "\n"
                       "Commands:\n";
    for (const tCommand& command : commands) {
        std::string usage = std::string(command.name) +
                            (*command.usage == '\0' ? "" : " " + std::string(command.usage));
        // Pads the usage to 19 columns, or by one space when it is longer. "count MFG DEVICE" has
        // 16 characters and gets three spaces.
        usage.resize(std::max<std::size_t>(usage.size() + 1, 19), ' ');
        std::string help = command.help;
        // Indents the continuation lines under the first one: the padded usage plus the two spaces
        // put before it, 21 columns in the usual case. The search resumes after the line feed just
        // handled, so each is indented once.
        for (std::size_t at = help.find('\n'); at != std::string::npos;
             at = help.find('\n', at + 1)) {
            help.insert(at + 1, std::string(usage.size() + 2, ' '));
        }
        text += "  " + usage + help + "\n";
    }
    // This part is fixed text. The defaults it names are set in tOptions and the exit codes in
    // tExitCode, so a change there needs the same change here.
    return text +
           "\n"
           "Options:\n"
           "  --json             one JSON object on standard output, whatever the exit code\n"
           "                     (watch: JSON Lines, one object per line, the state first)\n"
           "  --dll PATH         the DLL to load (default qvdorvaxu.dll, next to qvpxie)\n"
           "  --trace            the library's debugger output on standard error\n"
           "  --interval MS      watch: scan every MS milliseconds (default 1000)\n"
           "  --for SECONDS      watch: stop after SECONDS (default: when interrupted)\n"
           "  --out FILE         metrics: write FILE (a temporary file beside it, then renamed\n"
           "                     over it) instead of standard output\n"
           "  --every SECONDS    metrics: scan and rewrite FILE every SECONDS until interrupted\n"
           "  -h, --help         this text\n"
           "  -V, --version      the versions of qvpxie and of the DLL it loads\n"
           "  --                 every argument after it is a word, even one that starts with -\n"
           "\n"
           "Exit codes:\n"
           "  0  success, also after a warning (which is reported)\n"
           "  1  the library answered an error; list: no module of the pair; doctor: a\n"
           "     module makes the scan fail; capture: a module could not be read; metrics:\n"
           "     the scan failed (and the output says so)\n"
           "  2  wrong usage\n"
           "  3  the DLL cannot be loaded or lacks an export, a file cannot be written, or\n"
           "     --trace cannot take the debugger output\n";
}

} // namespace nCommandLine
