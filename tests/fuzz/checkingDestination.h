// SPDX-License-Identifier: MIT
// A trace destination that checks every piece it is handed: terminated, and
// at most 253 characters long. It keeps only the last characters written, in
// room of its own, and allocates nothing, so it may be in place while
// allocations are made to fail.
#ifndef QVDORVAXU_TESTS_FUZZ_CHECKINGDESTINATION_H
#define QVDORVAXU_TESTS_FUZZ_CHECKINGDESTINATION_H

#include "tests/fuzz/fuzzInput.h"
#include "trace/iTraceDestination.h"

#include <cstdint>
#include <cstring>

class tCheckingDestination final : public nQVDORVAX_1_3::nQVBRIX000::iTraceDestination {
public:
    static constexpr std::size_t kLongestPiece = 253;

    tCheckingDestination& writeCount(const char* text, std::uint32_t count) noexcept override {
        QV_FUZZ_CHECK(count <= kLongestPiece);
        return write(text);
    }
    tCheckingDestination& write(const char* text) noexcept override {
        QV_FUZZ_CHECK(text != nullptr);
        // Reads no further than one byte past the longest piece.
        const std::size_t length = strnlen(text, kLongestPiece + 1);
        QV_FUZZ_CHECK(length <= kLongestPiece);
        keep(text, length);
        return *this;
    }
    void configure(std::int32_t, std::int32_t) noexcept override {}
    char* getOptions(char*, std::uint32_t, std::uint32_t*) noexcept override { return nullptr; }
    bool activate() noexcept override { return true; }
    void deactivate() noexcept override {}
    const char* getName() noexcept override { return "checking"; }

    // The last characters written, for the report of a fatal stop.
    const char* recentText() const noexcept { return recent; }

private:
    void keep(const char* text, std::size_t length) noexcept {
        constexpr std::size_t kRoom = sizeof recent - 1;
        if (length > kRoom) {
            text += length - kRoom;
            length = kRoom;
        }
        const std::size_t kept = recentLength < kRoom - length ? recentLength : kRoom - length;
        std::memmove(recent, recent + recentLength - kept, kept);
        std::memcpy(recent + kept, text, length);
        recentLength = kept + length;
        recent[recentLength] = '\0';
    }

    char recent[1024] = {};
    std::size_t recentLength = 0;
};

#endif
