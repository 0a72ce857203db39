// SPDX-License-Identifier: MIT
// qvpxie: loads qvdorvaxu.dll as an instrument I/O layer does (LoadLibrary,
// the exports found by name) and shows what it reports about the chassis.
// qvpxie --help lists the commands, options and exit codes (commandLine.cpp).
//
// list, pairs and count scan through the DLL (list and pairs learn the
// pairs present from the modules' own answers, then ask the DLL about
// each); info scans through qvPeripheralModule_UpdateCache, then asks for
// the properties of the module with that descriptive name; watch scans
// every interval. doctor and capture need no DLL: they link the library's
// own device finder and proxy. With --json the standard output is one JSON
// object whatever the exit code (watch: one per line).
//
// Arguments and output are UTF-8: the command line is read as UTF-16, and a
// name goes to the DLL in the library's bytes for it (libraryNames.h).
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include "chassisFormat/unicodeText.h"
#include "chassisFormat/utf8Console.h"
#include "qvpxie/commandLine.h"
#include "qvpxie/commandTable.h"
#include "qvpxie/librarySearch.h"
#include "qvpxie/versionReport.h"

namespace {

using namespace nCommandLine;

// The arguments after the program's name, from the UTF-16 command line.
std::vector<std::string> utf8Arguments() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> words;
    for (int i = 1; arguments != nullptr && i < count; ++i) {
        const wchar_t* argument = arguments[i];
        std::u16string units;
        for (; *argument != L'\0'; ++argument) {
            units += static_cast<char16_t>(*argument);
        }
        words.push_back(nChassis::toUtf8(units));
    }
    LocalFree(arguments);
    return words;
}

int runCommand(const tOptions& options) {
    if (options.version) {
        return nVersionReport::print(options.dll, options.json) ? kExitSuccess : kExitSetUp;
    }
    // --help, or the command's own entry.
    const tCommand* command =
        options.command != nullptr ? options.command : qvpxieCommands().find("help");
    return command->handler(options);
}

} // namespace

int main() {
    // Lines end in LF alone, for the scripts that read them.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const nUtf8Console::tUtf8Console console;
    tOptions options;
    std::string reason;
    if (!parseOptions(utf8Arguments(), qvpxieCommands(), options, reason)) {
        reportFailure(options.json, kExitUsage, reason);
        std::fputs("qvpxie --help lists the commands, options and exit codes\n", stderr);
        return kExitUsage;
    }
    // Before any DLL is loaded, the host's own among them.
    if (!nLibrarySearch::restrictSearch(reason)) {
        reportFailure(options.json, kExitSetUp, reason);
        return kExitSetUp;
    }
    return runCommand(options);
}
