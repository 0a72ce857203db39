// SPDX-License-Identifier: MIT
// qvpxie's command line: its options and commands, its help text and its
// exit codes.
#ifndef QVDORVAXU_TOOLS_QVPXIE_COMMANDLINE_H
#define QVDORVAXU_TOOLS_QVPXIE_COMMANDLINE_H

#include <string>
#include <vector>

namespace nCommandLine {

enum tExitCode : int {
    kExitSuccess = 0,
    // The library answered an error; list found no module of the pair;
    // doctor found a module that makes the scan fail; capture could not
    // read a module or list any.
    kExitLibraryError = 1,
    kExitUsage = 2,
    // The DLL cannot be loaded or lacks an export, a file cannot be
    // written, or --trace cannot take the debugger output.
    kExitSetUp = 3,
};

struct tOptions {
    bool json = false;
    bool trace = false;
    bool help = false;
    bool version = false;
    std::string dll = "qvdorvaxu.dll";
    unsigned intervalMilliseconds = 1000;
    unsigned seconds = 0;
    std::vector<std::string> words; // the command and its arguments
};

// Reads the arguments (UTF-8, without the program's name); false with the
// reason, naming the argument, when they are wrong. Every argument is read,
// so that --json counts wherever it is; after "--" every argument is a word.
bool parseOptions(const std::vector<std::string>& arguments, tOptions& options,
                  std::string& reason);

// A failure: "qvpxie: REASON" on standard error and, with json, the one
// JSON object {"exitCode": N, "reason": "..."} on standard output.
void reportFailure(bool json, int exitCode, const std::string& reason);
// The two fields a JSON object carries for an exit code other than 0.
std::string failureFields(int exitCode, const std::string& reason);

// What --help prints.
const char* helpText();

} // namespace nCommandLine

#endif
