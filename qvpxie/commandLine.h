// SPDX-License-Identifier: MIT
// qvpxie's command line: its options, the table of its commands, its help
// text and its exit codes.
#ifndef QVDORVAXU_QVPXIE_COMMANDLINE_H
#define QVDORVAXU_QVPXIE_COMMANDLINE_H

#include <cstddef>
#include <string>
#include <vector>

namespace nCommandLine {

enum tExitCode : int {
    kExitSuccess = 0,
    // The library answered an error; list found no module of the pair;
    // doctor found a module that makes the scan fail; capture could not
    // read a module or list any; metrics wrote a scan that failed.
    kExitLibraryError = 1,
    kExitUsage = 2,
    // The DLL cannot be loaded or lacks an export, a file cannot be
    // written, or --trace cannot take the debugger output.
    kExitSetUp = 3,
};

struct tCommand;

struct tOptions {
    bool json = false;
    bool trace = false;
    bool help = false;
    bool version = false;
    std::string dll = "qvdorvaxu.dll";
    unsigned intervalMilliseconds = 1000;
    unsigned seconds = 0;
    std::string out;                // metrics: the file to write, empty for standard output
    unsigned everySeconds = 0;      // metrics: 0 for one scan
    std::vector<std::string> words; // the command and its arguments
    // The entry of the command in words[0]; null with --help or --version.
    const tCommand* command = nullptr;
};

// Runs a command; returns qvpxie's exit code.
using tHandler = int (*)(const tOptions& options);

// One command: everything the parser, the help text and the dispatch know
// of it.
struct tCommand {
    const char* name;
    // Bit n set: the command takes n arguments.
    unsigned argumentCounts;
    // The arguments as the usage shows them ("[MFG DEVICE]"), and as the
    // reason names them when they are missing ("MFG and DEVICE").
    const char* usage;
    const char* missing;
    // What it does, for the help text: lines separated by line feeds.
    const char* help;
    tHandler handler;
};

// The commands, in the order the help text lists them.
class tCommandTable {
public:
    template <std::size_t count>
    constexpr explicit tCommandTable(const tCommand (&commands)[count])
        : first_(commands), end_(commands + count) {}
    const tCommand* begin() const { return first_; }
    const tCommand* end() const { return end_; }
    // The command of that name, or null.
    const tCommand* find(const std::string& name) const;

private:
    const tCommand* first_;
    const tCommand* end_;
};

// Reads the arguments (UTF-8, without the program's name); false with the
// reason, naming the argument, when they are wrong. Every argument is read,
// so that --json counts wherever it is; after "--" every argument is a word.
// On success options.command is the command's entry, unless help or version
// was asked for.
bool parseOptions(const std::vector<std::string>& arguments, const tCommandTable& commands,
                  tOptions& options, std::string& reason);

// A failure: "qvpxie: REASON" on standard error and, with json, the one
// JSON object {"exitCode": N, "reason": "..."} on standard output.
void reportFailure(bool json, int exitCode, const std::string& reason);
// The two fields a JSON object carries for an exit code other than 0.
std::string failureFields(int exitCode, const std::string& reason);

// What --help prints: the usage, each command of the table with its help,
// the options and the exit codes.
std::string helpText(const tCommandTable& commands);

} // namespace nCommandLine

#endif
