// SPDX-License-Identifier: MIT
// The library's printf formatting against the C library's (glibc natively,
// MinGW-w64's C99 printf under Wine): the same text and the same length for
// every conversion it takes, with flags, widths, precisions and lengths, for
// integers at their limits and doubles of every kind (ties, subnormals, the
// largest, a thousand bit patterns); what the buffer holds when the text is
// cut; -1 for what it does not take.
#include "quarks/formatText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Formats the same arguments with the C library's vsnprintf and with the library's own formatter,
// and expects equal results. Both wrappers return the text and the returned length as one string,
// so a single comparison covers both. Where the C library cannot serve as the reference (pointers,
// an octal zero with precision 0) and for cut buffers and refused conversions, the tests state the
// expected text and length themselves.
std::string library(const char* format, ...) QV_PRINTF_FORMAT(1, 2);
std::string own(const char* format, ...) QV_PRINTF_FORMAT(1, 2);

// The text and the length returned, "text|length".
std::string library(const char* format, ...) {
    // The %f row for DBL_MAX comes to 1899 characters, so the text compared there is its first
    // 1199 and the length alone covers the rest. own() needs the same size, or the two would be
    // cut at different places.
    char text[1200];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The string is read up to its terminator, so this relies on a cut text being terminated too.
    return std::string(text) + "|" + std::to_string(length);
}

std::string own(const char* format, ...) {
    char text[1200];
    va_list arguments;
    va_start(arguments, format);
    const int length = nQVBRIXS100_formatText(text, sizeof text, format, arguments);
    va_end(arguments);
    return std::string(text) + "|" + std::to_string(length);
}

// The arguments are evaluated twice, once for each formatter, so they must have no side effects. A
// failure prints them as they stand in the source.
#define EXPECT_SAME(...) EXPECT_EQ(own(__VA_ARGS__), library(__VA_ARGS__)) << #__VA_ARGS__

// Copying the bytes gives the double with exactly these bits; reading them through a cast pointer
// would break the aliasing rules.
double fromBits(std::uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(FormatText, integersWithFlagsWidthsPrecisionsAndLengths) {
    EXPECT_SAME("%d %d %d %d %i", 0, -1, INT_MIN, INT_MAX, 42);
    EXPECT_SAME("[%5d] [%-5d] [%05d] [%+d] [% d] [%+05d] [%-+6d]", 42, 42, -42, 42, 42, 7, 7);
    // With precision 0 the value 0 has no digits: %.0d gives an empty field and %5.0d five spaces.
    // Precision counts digits without the sign, so -7 with %8.3d is "    -007".
    EXPECT_SAME("[%.3d] [%.0d] [%5.0d] [%8.3d] [%.10d]", 7, 0, 0, -7, INT_MIN);
    EXPECT_SAME("%u %u %o %x %X", 0u, UINT_MAX, 8u, 0xbeefu, 0xbeefu);
    // A hexadecimal 0 gets no prefix even with #. The width includes the prefix: 255 with %#08x is
    // "0x0000ff".
    EXPECT_SAME("[%#x] [%#X] [%#o] [%#o] [%#x] [%#08x]", 255u, 255u, 8u, 0u, 0u, 255u);
    // C99: # makes the first digit of an octal number a zero, also for 0 with
    // precision 0 (MinGW-w64's printf writes nothing there).
    char octal[8];
    EXPECT_EQ(nQVBRIXS100_formatTextOf(octal, sizeof octal, "[%#.0o]", 0u), 3);
    EXPECT_STREQ(octal, "[0]");
    EXPECT_SAME("%08X %08x 0x%08X", 0xC0000185u, 0x1u, 1117u);
    // The arguments arrive as int, and hh and h narrow them: 300 becomes 44 (300 - 256) and 70000
    // becomes 4464 (70000 - 65536).
    EXPECT_SAME("%hhd %hhu %hd %hu", 300, 300u, 70000, 70000u);
    EXPECT_SAME("%ld %lu %lx", LONG_MIN, ULONG_MAX, ULONG_MAX);
    EXPECT_SAME("%lld %llu %llx %lld", LLONG_MIN, ULLONG_MAX, ULLONG_MAX, LLONG_MAX);
    EXPECT_SAME("%zu %zx %jd %ju %td", SIZE_MAX, SIZE_MAX, INTMAX_MIN, UINTMAX_MAX,
                static_cast<std::ptrdiff_t>(-5));
    // A negative width from an argument means left-justified, so -6 gives "1" and five spaces. A
    // negative precision counts as none given, so -1 with 9 prints plain "9".
    EXPECT_SAME("[%*d] [%*d] [%-*d] [%.*d] [%.*d]", 6, 1, -6, 1, 4, 2, 3, 5, -1, 9);
}

TEST(FormatText, charactersStringsAndPercent) {
    EXPECT_SAME("[%s] [%.3s] [%-8s] [%8s] [%.0s] [%.*s]", "text", "abcdef", "ab", "ab", "x", 2,
                "abc");
    EXPECT_SAME("[%c] [%5c] [%-3c] [%%]", 'A', 'b', 'c');
    EXPECT_SAME("no conversion at all");
    EXPECT_SAME("%s", "");
}

TEST(FormatText, doublesOfEveryKind) {
    // Several values sit on a rounding edge: 2.5 with %.0f is a tie that goes to the even 2, and
    // 9.5 with %.0e carries into the exponent as "1e+01".
    const double values[] = {
        0.0,     -0.0,         1.0,           -1.0,        0.1,       1.5,       2.5,
        0.125,   0.375,        123.456,       1e-5,        9.9999999, 9.5,       0.00001234,
        0.0001,  99999.95,     1e15,          1e21,        5e-5,      1e300,     DBL_MAX,
        DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_EPSILON, 1.0 / 3.0, 2.0 / 3.0, 4503599627370496.5,
        0.5,     123456789.0,  1e-300};
    for (const double value : values) {
        EXPECT_SAME("%e|%.0e|%.3e|%.17e|%E|%#.0e", value, value, value, value, value, value);
        EXPECT_SAME("%f|%.0f|%.3f|%.20f|%#.0f|%F", value, value, value, value, value, value);
        // %g switches to the exponent form below 1e-4, so 0.0001 stays as it is and 1e-5 becomes
        // "1e-05". # keeps the trailing zeros that %g otherwise drops.
        EXPECT_SAME("%g|%.0g|%.3g|%.17g|%#g|%G|%#.3g", value, value, value, value, value, value,
                    value);
        EXPECT_SAME("[%+12.4e] [%-12.2f] [%012.3f] [% g] [%+g] [%015.2e] [%.8e]", value, value,
                    value, value, value, value, value);
        EXPECT_SAME("%Le %.3Lf %Lg", static_cast<long double>(value),
                    static_cast<long double>(value), static_cast<long double>(value));
    }
}

TEST(FormatText, aThousandBitPatternsOfDoubles) {
    // A fixed start and unsigned arithmetic that wraps at 64 bits give the same patterns on each
    // run, so a failure can be repeated.
    std::uint64_t state = 0x243F6A8885A308D3u;
    for (int i = 0; i < 1000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double value = fromBits(state);
        // Only NaN differs from itself; an infinity minus itself is NaN, which is not equal to 0.
        if (value != value || value - value != 0.0) {
            continue; // NaN and infinities have their own test
        }
        EXPECT_SAME("%.17e %.3e %.0e", value, value, value);
        EXPECT_SAME("%.17g %g %.1g", value, value, value);
        // Larger magnitudes print up to 309 digits before the point; doublesOfEveryKind covers
        // that with 1e300 and DBL_MAX.
        if (value > -1e30 && value < 1e30) {
            EXPECT_SAME("%f %.10f %.0f", value, value, value);
        }
    }
}

TEST(FormatText, infinitiesAndNotANumber) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_SAME("%f %e %g %F %E %G", infinity, infinity, infinity, infinity, infinity, infinity);
    EXPECT_SAME("%f %e %g [%6f] [%-6e] [%+g]", -infinity, -infinity, -infinity, infinity, infinity,
                infinity);
    EXPECT_SAME("%f %e %g %F [%5g]", nan, nan, nan, nan, nan);
}

TEST(FormatText, pointersAsHexadecimalOrNil) {
    char text[64];
    // The text of %p is left to each C library, so it is compared with literals here.
    EXPECT_EQ(nQVBRIXS100_formatTextOf(text, sizeof text, "%p", static_cast<void*>(nullptr)), 5);
    EXPECT_STREQ(text, "(nil)");
    const auto* pointer = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x12ab));
    // 8 characters for "[0x12ab]", a space, and 12 for the field of 10 in its brackets make 21.
    EXPECT_EQ(nQVBRIXS100_formatTextOf(text, sizeof text, "[%p] [%10p]", pointer, pointer), 21);
    EXPECT_STREQ(text, "[0x12ab] [    0x12ab]");
}

TEST(FormatText, aShortBufferKeepsWhatFitsAndTheWholeLength) {
    char text[8];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(nQVBRIXS100_formatTextOf(text, 0, "%s", "abcdef"), 6);
    EXPECT_EQ(text[0], '#') << "nothing is written into a buffer of size 0";
    EXPECT_EQ(nQVBRIXS100_formatTextOf(text, 1, "%s", "abcdef"), 6);
    EXPECT_STREQ(text, "");
    // The whole text "12-abcdef" has 9 characters; a size of 4 leaves room for 3 and the
    // terminator.
    EXPECT_EQ(nQVBRIXS100_formatTextOf(text, 4, "%d-%s", 12, "abcdef"), 9);
    EXPECT_STREQ(text, "12-");
    EXPECT_EQ(nQVBRIXS100_formatTextOf(text, sizeof text, "%.3e", 1.0), 9);
    EXPECT_STREQ(text, "1.000e+");
}

// The format is assembled at run time: what the compiler would refuse.
int formatOf(char* text, std::size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = nQVBRIXS100_formatText(text, size, format, arguments);
    va_end(arguments);
    return length;
}

TEST(FormatText, conversionsItDoesNotTakeFailWithTheTextSoFar) {
    char text[32];
    int count = 0;
    // The empty entry makes the format end right after its percent sign.
    for (const std::string conversion : {"n", "a", "A", "ls", "lc", "q", ""}) {
        EXPECT_EQ(formatOf(text, sizeof text, ("ab %" + conversion).c_str(), &count), -1)
            << conversion;
        // Text before the refused conversion stays in the buffer and is terminated, although the
        // call returns -1.
        EXPECT_STREQ(text, "ab ") << conversion;
    }
    // The address of count is passed to each of these calls; writing through it would show here.
    EXPECT_EQ(count, 0) << "%n wrote";
    EXPECT_EQ(formatOf(text, sizeof text, "%99999999999d", 1), -1) << "a width beyond INT_MAX";
}

} // namespace
