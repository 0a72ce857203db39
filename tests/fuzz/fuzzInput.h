// SPDX-License-Identifier: MIT
// What every fuzz target shares: a reader that takes its values from the
// front of the input, and the check that stops the fuzzer on a violated
// property.
#ifndef QVDORVAXU_TESTS_FUZZ_FUZZINPUT_H
#define QVDORVAXU_TESTS_FUZZ_FUZZINPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A violated property: reported, then the process aborts, which libFuzzer
// takes for a crash and keeps the input for.
#define QV_FUZZ_CHECK(condition)                                                                   \
    ((condition) ? (void)0 : nFuzz::failCheck(__FILE__, __LINE__, #condition))

namespace nFuzz {

[[noreturn]] inline void failCheck(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

// Takes values in order from the front of the input. Once the input is used
// up every value is 0 and every run of bytes shorter, so any input decodes.
class tFuzzInput {
public:
    tFuzzInput(const std::uint8_t* data, std::size_t size) : at(data), left(size) {}

    bool empty() const { return left == 0; }
    std::size_t remaining() const { return left; }

    std::uint8_t byte() {
        if (left == 0) {
            return 0;
        }
        --left;
        return *at++;
    }
    bool flag() { return (byte() & 1u) != 0; }

    // A little-endian unsigned integer of the type's width.
    template <class tUnsigned>
    tUnsigned number() {
        tUnsigned value = 0;
        for (std::size_t i = 0; i < sizeof(tUnsigned); ++i) {
            value = static_cast<tUnsigned>(value | static_cast<tUnsigned>(byte()) << (8 * i));
        }
        return value;
    }

    // One byte scaled to 0 .. bound - 1 (bound at most 256).
    unsigned below(unsigned bound) { return bound == 0 ? 0 : byte() % bound; }

    // At most count bytes: fewer only at the end of the input.
    std::string bytes(std::size_t count) {
        const std::size_t taken = count < left ? count : left;
        std::string run(reinterpret_cast<const char*>(at), taken);
        at += taken;
        left -= taken;
        return run;
    }

    // Exactly count bytes: what the input lacks is filled with zeros.
    std::string block(std::size_t count) {
        std::string run = bytes(count);
        run.resize(count, '\0');
        return run;
    }

    // A run whose length (at most maxLength) comes first, in one byte when
    // maxLength is below 256, else in two.
    std::string sized(std::size_t maxLength) {
        const std::size_t length =
            maxLength < 256 ? byte() : static_cast<std::size_t>(number<std::uint16_t>());
        return bytes(length % (maxLength + 1));
    }

    // The same, cut at its first NUL: a text that can be passed as a C string.
    std::string text(std::size_t maxLength) {
        std::string run = sized(maxLength);
        return run.substr(0, std::strlen(run.c_str()));
    }

private:
    const std::uint8_t* at;
    std::size_t left;
};

} // namespace nFuzz

#endif
