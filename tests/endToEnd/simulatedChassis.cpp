// SPDX-License-Identifier: MIT
#include "tests/endToEnd/simulatedChassis.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <windows.h>

namespace nSimulatedChassis {

// Builds chassis descriptions as JSON text and hands them to the installer, which runs as a child
// process. module() and identity() produce the pieces, install() wraps joined modules into a whole
// description, and installDescription() stores the text in a temporary file whose path run()
// passes on the command line. Strings go into the JSON unescaped, so a quote or backslash in an
// argument would break the description. Failing to write the file or to find or start the
// installer gives -1.
std::string module(const std::string& manufacturer, const std::string& device,
                   const std::string& identity, const std::string& requests) {
    return "{\"manufacturer\": \"" + manufacturer + "\", \"device\": \"" + device +
           "\", \"identity\": \"" + identity + "\"" +
           (requests.empty() ? "" : ", \"requests\": {" + requests + "}") + "}";
}

// idNumber goes in low byte first, as bytes 16 to 19: 0x012A3B4C becomes "4c 3b 2a 01". The 24
// bytes take 71 characters, which fit in text with the NUL.
std::string identity(unsigned bus, unsigned idNumber) {
    char text[80];
    std::snprintf(
        text, sizeof text,
        "%02x 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff %02x %02x %02x %02x 00 00 00 00",
        bus & 0xFF, idNumber & 0xFF, (idNumber >> 8) & 0xFF, (idNumber >> 16) & 0xFF,
        (idNumber >> 24) & 0xFF);
    return text;
}

int run(const std::string& arguments) {
    const char* installer = std::getenv("QVSIM_SETUP");
    if (installer == nullptr) {
        std::fputs("QVSIM_SETUP does not name qvsim-setup.exe\n", stderr);
        return -1;
    }
    std::string commandLine = "\"" + std::string(installer) + "\" " + arguments;
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Wine now and then fails to start a program at all, and CreateProcess
    // then reports ERROR_INTERNAL_ERROR: the installer never ran, so it is
    // started again, at most twice. Any other failure stands.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &process)) {
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
            std::fprintf(stderr, "cannot run %s: error %lu\n", installer, error);
            return -1;
        }
        std::fprintf(stderr, "%s did not start (error %lu, Wine's start-up failure): again\n",
                     installer, error);
    }
    // Stays 1 if the exit code cannot be read, so that case counts as a failure too.
    DWORD exitCode = 1;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

int install(const std::string& modules) {
    return installDescription("{\"modules\": [" + modules + "]}\n");
}

int installDescription(const std::string& text) {
    char directory[MAX_PATH];
    char path[MAX_PATH];
    if (GetTempPathA(MAX_PATH, directory) == 0 ||
        GetTempFileNameA(directory, "qvs", 0, path) == 0) {
        return -1;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return -1;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the condition so that the file is closed even after a short write; its
    // result counts because it flushes buffered data.
    written = std::fclose(file) == 0 && written;
    int exitCode = written ? run("install \"" + std::string(path) + "\"") : -1;
    // run() has waited for the installer to end, so nothing it started reading is cut off here.
    DeleteFileA(path);
    return exitCode;
}

} // namespace nSimulatedChassis
