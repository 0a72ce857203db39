// SPDX-License-Identifier: MIT
#include "simulator/installer/tFailure.h"

namespace nSetup {

// Words Windows error codes and throws them as tFailure. systemMessage strips the line end and
// full stop from the system's text, giving for instance "error 5 (Access is denied)", or just the
// number if there is no text.
std::string systemMessage(DWORD error) {
    char* text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = "error " + std::to_string(error);
    if (length != 0 && text != nullptr) {
        std::string described(text, length);
        while (!described.empty() &&
               (described.back() == '\n' || described.back() == '\r' || described.back() == '.')) {
            described.pop_back();
        }
        message += " (" + described + ")";
    }
    LocalFree(text);
    return message;
}

void failWith(const std::string& what, DWORD error) {
    // The code arrives by value, so FormatMessageA may change the thread's last error without
    // affecting the message.
    throw tFailure{what + ": " + systemMessage(error)};
}

void failWithLastError(const std::string& what) {
    failWith(what, GetLastError());
}

} // namespace nSetup
