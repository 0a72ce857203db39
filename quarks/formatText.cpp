// SPDX-License-Identifier: MIT
#include "quarks/formatText.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// The text being written: what fits goes into the buffer, the length counts
// all of it.
class tOutput {
public:
    tOutput(char* target, std::size_t targetSize) noexcept : buffer(target), size(targetSize) {}
    void put(char character) noexcept {
        if (size != 0 && length < size - 1) {
            buffer[length] = character;
        }
        ++length;
    }
    void repeat(char character, std::size_t count) noexcept {
        for (std::size_t i = 0; i < count; ++i) {
            put(character);
        }
    }
    void text(const char* characters, std::size_t count) noexcept {
        for (std::size_t i = 0; i < count; ++i) {
            put(characters[i]);
        }
    }
    void finish() noexcept {
        if (size != 0) {
            buffer[length < size - 1 ? length : size - 1] = '\0';
        }
    }
    std::size_t length = 0;

private:
    char* buffer;
    std::size_t size;
};

struct tSpec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    std::size_t width = 0;
    int precision = -1; // none
};

enum class tLength { none, hh, h, l, ll, j, z, t, L };

// Writes a field: the prefix (sign, 0x), the body of bodyLength characters
// that body() writes, padded to the width with spaces, or with zeros after
// the prefix.
template <class tBody>
void writeField(tOutput& output, const tSpec& spec, const char* prefix, std::size_t prefixLength,
                std::size_t bodyLength, bool zeroPad, tBody body) noexcept {
    const std::size_t total = prefixLength + bodyLength;
    const std::size_t padding = spec.width > total ? spec.width - total : 0;
    if (!spec.left && !zeroPad) {
        output.repeat(' ', padding);
    }
    output.text(prefix, prefixLength);
    if (!spec.left && zeroPad) {
        output.repeat('0', padding);
    }
    body();
    if (spec.left) {
        output.repeat(' ', padding);
    }
}

std::size_t signOf(const tSpec& spec, bool negative, char* prefix) noexcept {
    if (negative) {
        prefix[0] = '-';
    } else if (spec.plus) {
        prefix[0] = '+';
    } else if (spec.space) {
        prefix[0] = ' ';
    } else {
        return 0;
    }
    return 1;
}

void writeInteger(tOutput& output, const tSpec& spec, std::uintmax_t magnitude, bool negative,
                  char conversion) noexcept {
    const bool upper = conversion == 'X';
    const unsigned base = conversion == 'o' ? 8u : (conversion == 'x' || upper ? 16u : 10u);
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[sizeof(std::uintmax_t) * 3];
    std::size_t count = 0;
    for (std::uintmax_t rest = magnitude; rest != 0; rest /= base) {
        digits[sizeof digits - 1 - count] = symbols[rest % base];
        ++count;
    }
    const std::size_t minimum = spec.precision < 0 ? 1 : static_cast<std::size_t>(spec.precision);
    std::size_t zeros = count < minimum ? minimum - count : 0;
    char prefix[2];
    std::size_t prefixLength = 0;
    if (conversion == 'd' || conversion == 'i') {
        prefixLength = signOf(spec, negative, prefix);
    }
    if (spec.alternate && conversion == 'o' && zeros == 0 &&
        (count == 0 || digits[sizeof digits - count] != '0')) {
        zeros = 1;
    }
    if (spec.alternate && base == 16 && magnitude != 0) {
        prefix[0] = '0';
        prefix[1] = upper ? 'X' : 'x';
        prefixLength = 2;
    }
    const bool zeroPad = spec.zero && !spec.left && spec.precision < 0;
    writeField(output, spec, prefix, prefixLength, zeros + count, zeroPad, [&] {
        output.repeat('0', zeros);
        output.text(digits + sizeof digits - count, count);
    });
}

// ---- Floating point: the exact decimal value, then rounding

// A natural number, little-endian words: large enough for a double's
// mantissa times 5^1074 (2,547 bits).
struct tNatural {
    std::uint32_t words[82] = {};
    std::size_t count = 0;

    void multiply(std::uint32_t factor) noexcept {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t product = static_cast<std::uint64_t>(words[i]) * factor + carry;
            words[i] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) {
            words[count++] = static_cast<std::uint32_t>(carry);
        }
    }
    // By at most 971 bits (a double's largest exponent): 1,024 bits in all.
    void shiftLeft(unsigned bits) noexcept {
        const std::size_t wordShift = bits / 32;
        std::uint32_t shifted[sizeof words / sizeof words[0]] = {};
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t part = static_cast<std::uint64_t>(words[i]) << (bits % 32);
            shifted[i + wordShift] |= static_cast<std::uint32_t>(part);
            shifted[i + wordShift + 1] |= static_cast<std::uint32_t>(part >> 32);
        }
        count += wordShift + 1;
        std::memcpy(words, shifted, sizeof words);
        while (count > 0 && words[count - 1] == 0) {
            --count;
        }
    }
    // Divides in place; returns the remainder.
    std::uint32_t divide(std::uint32_t divisor) noexcept {
        std::uint64_t remainder = 0;
        for (std::size_t i = count; i-- > 0;) {
            const std::uint64_t current = (remainder << 32) | words[i];
            words[i] = static_cast<std::uint32_t>(current / divisor);
            remainder = current % divisor;
        }
        while (count > 0 && words[count - 1] == 0) {
            --count;
        }
        return static_cast<std::uint32_t>(remainder);
    }
};

// value = 0.digits × 10^exponent; no digits for zero; digits past count are
// zeros.
struct tDecimal {
    char digits[800];
    int count = 0;
    int exponent = 0;

    void trimZeros() noexcept {
        while (count > 0 && digits[count - 1] == '0') {
            --count;
        }
    }
    char at(int index) const noexcept { return index >= 0 && index < count ? digits[index] : '0'; }
};

// The exact decimal expansion of a finite, positive double.
void decimalOf(double value, tDecimal& decimal) noexcept {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent2 = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent2 = biased - 1075;
    }
    tNatural number;
    number.words[0] = static_cast<std::uint32_t>(mantissa);
    number.words[1] = static_cast<std::uint32_t>(mantissa >> 32);
    number.count = number.words[1] != 0 ? 2 : 1;
    int shift10 = 0; // value = number / 10^shift10
    if (exponent2 >= 0) {
        number.shiftLeft(static_cast<unsigned>(exponent2));
    } else {
        // m × 2^-k = m × 5^k / 10^k
        int power = -exponent2;
        shift10 = power;
        for (; power >= 13; power -= 13) {
            number.multiply(1220703125u); // 5^13
        }
        std::uint32_t rest = 1;
        for (; power > 0; --power) {
            rest *= 5;
        }
        number.multiply(rest);
    }
    // Nine digits at a time, the lowest first, into the end of the buffer.
    char reversed[sizeof decimal.digits + 9] = {};
    int written = 0;
    while (number.count != 0) {
        std::uint32_t chunk = number.divide(1000000000u);
        for (int i = 0; i < 9; ++i) {
            reversed[written++] = static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
    }
    while (written > 0 && reversed[written - 1] == '0') {
        --written;
    }
    for (int i = 0; i < written; ++i) {
        decimal.digits[i] = reversed[written - 1 - i];
    }
    decimal.count = written;
    decimal.exponent = written - shift10;
    decimal.trimZeros();
}

// Rounds to the first keep digits, to nearest, ties to even, as the exact
// value gives them.
void roundDecimal(tDecimal& decimal, int keep) noexcept {
    if (decimal.count <= keep) {
        return;
    }
    if (keep < 0) {
        decimal.count = 0; // less than half of the last unit kept
        return;
    }
    const char next = decimal.digits[keep];
    bool up = next > '5';
    if (next == '5') {
        bool beyond = false;
        for (int i = keep + 1; i < decimal.count; ++i) {
            beyond = beyond || decimal.digits[i] != '0';
        }
        up = beyond || (keep > 0 && (decimal.digits[keep - 1] - '0') % 2 == 1);
    }
    decimal.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && decimal.digits[i] == '9') {
            decimal.digits[i--] = '0';
        }
        if (i >= 0) {
            ++decimal.digits[i];
        } else {
            decimal.digits[0] = '1';
            decimal.count = 1;
            ++decimal.exponent;
        }
    }
    decimal.trimZeros();
}

// %f: the digits before the point (a 0 when there are none), the point, the
// precision's digits after it.
void writeFixed(tOutput& output, const tSpec& spec, const char* prefix, std::size_t prefixLength,
                tDecimal decimal, int precision, bool point) noexcept {
    roundDecimal(decimal, decimal.exponent + precision);
    const int whole = decimal.count == 0 || decimal.exponent <= 0 ? 1 : decimal.exponent;
    const bool leadingZero = decimal.count == 0 || decimal.exponent <= 0;
    const std::size_t length =
        static_cast<std::size_t>(whole) + (point ? 1 : 0) + static_cast<std::size_t>(precision);
    writeField(output, spec, prefix, prefixLength, length, spec.zero && !spec.left, [&] {
        if (leadingZero) {
            output.put('0');
        } else {
            for (int i = 0; i < whole; ++i) {
                output.put(decimal.at(i));
            }
        }
        if (point) {
            output.put('.');
        }
        const int first = decimal.count == 0 ? 0 : decimal.exponent;
        for (int i = 0; i < precision; ++i) {
            output.put(decimal.count == 0 ? '0' : decimal.at(first + i));
        }
    });
}

// %e: one digit, the point, the precision's digits, e and the exponent of
// at least two digits.
void writeExponent(tOutput& output, const tSpec& spec, const char* prefix, std::size_t prefixLength,
                   tDecimal decimal, int precision, bool point, bool upper) noexcept {
    roundDecimal(decimal, precision + 1);
    const int exponent = decimal.count == 0 ? 0 : decimal.exponent - 1;
    char exponentText[8];
    std::size_t exponentLength = 0;
    for (int rest = exponent < 0 ? -exponent : exponent; rest != 0 || exponentLength < 2;
         rest /= 10) {
        exponentText[exponentLength++] = static_cast<char>('0' + rest % 10);
    }
    const std::size_t length =
        1 + (point ? 1 : 0) + static_cast<std::size_t>(precision) + 2 + exponentLength;
    writeField(output, spec, prefix, prefixLength, length, spec.zero && !spec.left, [&] {
        output.put(decimal.at(0));
        if (point) {
            output.put('.');
        }
        for (int i = 1; i <= precision; ++i) {
            output.put(decimal.at(i));
        }
        output.put(upper ? 'E' : 'e');
        output.put(exponent < 0 ? '-' : '+');
        while (exponentLength > 0) {
            output.put(exponentText[--exponentLength]);
        }
    });
}

void writeFloating(tOutput& output, const tSpec& spec, double value, char conversion) noexcept {
    const bool upper = conversion == 'E' || conversion == 'F' || conversion == 'G';
    const char kind = static_cast<char>(upper ? conversion - 'A' + 'a' : conversion);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    char prefix[1];
    const std::size_t prefixLength = signOf(spec, negative, prefix);
    if (value != value || value - value != 0.0) { // NaN or infinite
        const char* word = value != value ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        writeField(output, spec, prefix, prefixLength, 3, false, [&] { output.text(word, 3); });
        return;
    }
    tDecimal decimal;
    if (value != 0.0) {
        decimalOf(negative ? -value : value, decimal);
    }
    int precision = spec.precision < 0 ? 6 : spec.precision;
    if (kind == 'f') {
        writeFixed(output, spec, prefix, prefixLength, decimal, precision,
                   precision > 0 || spec.alternate);
        return;
    }
    if (kind == 'e') {
        writeExponent(output, spec, prefix, prefixLength, decimal, precision,
                      precision > 0 || spec.alternate, upper);
        return;
    }
    // %g: the style the exponent calls for, without trailing zeros unless #.
    const int significant = precision == 0 ? 1 : precision;
    tDecimal rounded = decimal;
    roundDecimal(rounded, significant);
    const int exponent = rounded.count == 0 ? 0 : rounded.exponent - 1;
    const bool fixed = exponent < significant && exponent >= -4;
    precision = fixed ? significant - 1 - exponent : significant - 1;
    if (!spec.alternate) {
        const int kept = fixed ? rounded.count - rounded.exponent : rounded.count - 1;
        precision = kept < precision ? (kept > 0 ? kept : 0) : precision;
    }
    const bool point = precision > 0 || spec.alternate;
    if (fixed) {
        writeFixed(output, spec, prefix, prefixLength, rounded, precision, point);
    } else {
        writeExponent(output, spec, prefix, prefixLength, rounded, precision, point, upper);
    }
}

// ---- Arguments

std::intmax_t signedArgument(std::va_list& arguments, tLength length) noexcept {
    switch (length) {
    case tLength::hh:
        return static_cast<signed char>(va_arg(arguments, int));
    case tLength::h:
        return static_cast<short>(va_arg(arguments, int));
    case tLength::l:
        return va_arg(arguments, long);
    case tLength::ll:
        return va_arg(arguments, long long);
    // The types are the same on some platforms, not on all.
    // NOLINTNEXTLINE(bugprone-branch-clone)
    case tLength::j:
        return va_arg(arguments, std::intmax_t);
    case tLength::z:
    case tLength::t:
        return va_arg(arguments, std::ptrdiff_t);
    default:
        return va_arg(arguments, int);
    }
}

std::uintmax_t unsignedArgument(std::va_list& arguments, tLength length) noexcept {
    switch (length) {
    case tLength::hh:
        return static_cast<unsigned char>(va_arg(arguments, unsigned));
    case tLength::h:
        return static_cast<unsigned short>(va_arg(arguments, unsigned));
    case tLength::l:
        return va_arg(arguments, unsigned long);
    case tLength::ll:
        return va_arg(arguments, unsigned long long);
    // NOLINTNEXTLINE(bugprone-branch-clone)
    case tLength::j:
        return va_arg(arguments, std::uintmax_t);
    case tLength::z:
    case tLength::t:
        return va_arg(arguments, std::size_t);
    default:
        return va_arg(arguments, unsigned);
    }
}

// Reads the flags, width, precision and length after a %; false for a
// width or precision beyond INT_MAX.
bool readSpec(const char*& position, std::va_list& arguments, tSpec& spec,
              tLength& length) noexcept {
    for (;; ++position) {
        const char flag = *position;
        if (flag == '-') {
            spec.left = true;
        } else if (flag == '+') {
            spec.plus = true;
        } else if (flag == ' ') {
            spec.space = true;
        } else if (flag == '#') {
            spec.alternate = true;
        } else if (flag == '0') {
            spec.zero = true;
        } else {
            break;
        }
    }
    if (*position == '*') {
        const int width = va_arg(arguments, int);
        spec.left = spec.left || width < 0;
        spec.width = width < 0 ? 0u - static_cast<unsigned>(width) : static_cast<unsigned>(width);
        ++position;
    } else {
        for (; *position >= '0' && *position <= '9'; ++position) {
            if (spec.width > (INT_MAX - 9) / 10) {
                return false; // checked before it can wrap a 32-bit size_t
            }
            spec.width = spec.width * 10 + static_cast<std::size_t>(*position - '0');
        }
    }
    if (*position == '.') {
        ++position;
        spec.precision = 0;
        if (*position == '*') {
            const int precision = va_arg(arguments, int);
            spec.precision = precision < 0 ? -1 : precision;
            ++position;
        } else {
            for (; *position >= '0' && *position <= '9'; ++position) {
                if (spec.precision > (INT_MAX - 9) / 10) {
                    return false;
                }
                spec.precision = spec.precision * 10 + (*position - '0');
            }
        }
    }
    length = tLength::none;
    switch (*position) {
    case 'h':
        length = position[1] == 'h' ? tLength::hh : tLength::h;
        break;
    case 'l':
        length = position[1] == 'l' ? tLength::ll : tLength::l;
        break;
    case 'j':
        length = tLength::j;
        break;
    case 'z':
        length = tLength::z;
        break;
    case 't':
        length = tLength::t;
        break;
    case 'L':
        length = tLength::L;
        break;
    default:
        break;
    }
    if (length == tLength::hh || length == tLength::ll) {
        position += 2;
    } else if (length != tLength::none) {
        ++position;
    }
    return true;
}

// One conversion; false for one this formatter does not take.
bool convert(tOutput& output, char conversion, const tSpec& spec, tLength length,
             std::va_list& arguments) noexcept {
    switch (conversion) {
    case 'd':
    case 'i': {
        const std::intmax_t value = signedArgument(arguments, length);
        const std::uintmax_t magnitude = value < 0 ? 0u - static_cast<std::uintmax_t>(value)
                                                   : static_cast<std::uintmax_t>(value);
        writeInteger(output, spec, magnitude, value < 0, conversion);
        return true;
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        writeInteger(output, spec, unsignedArgument(arguments, length), false, conversion);
        return true;
    case 'c': {
        if (length != tLength::none) {
            return false; // a wide character
        }
        const char character = static_cast<char>(va_arg(arguments, int));
        writeField(output, spec, "", 0, 1, false, [&] { output.put(character); });
        return true;
    }
    case 's': {
        if (length != tLength::none) {
            return false; // a wide string
        }
        const char* text = va_arg(arguments, const char*);
        if (text == nullptr) {
            text = spec.precision < 0 || spec.precision >= 6 ? "(null)" : "";
        }
        std::size_t count = 0;
        while ((spec.precision < 0 || count < static_cast<std::size_t>(spec.precision)) &&
               text[count] != '\0') {
            ++count;
        }
        writeField(output, spec, "", 0, count, false, [&] { output.text(text, count); });
        return true;
    }
    case 'p': {
        const void* pointer = va_arg(arguments, const void*);
        if (pointer == nullptr) {
            writeField(output, spec, "", 0, 5, false, [&] { output.text("(nil)", 5); });
            return true;
        }
        tSpec hexadecimal = spec;
        hexadecimal.alternate = true;
        writeInteger(output, hexadecimal, reinterpret_cast<std::uintptr_t>(pointer), false, 'x');
        return true;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G': {
        const double value = length == tLength::L
                                 ? static_cast<double>(va_arg(arguments, long double))
                                 : va_arg(arguments, double);
        writeFloating(output, spec, value, conversion);
        return true;
    }
    case '%':
        output.put('%');
        return true;
    default:
        return false;
    }
}

} // namespace

int nQVBRIXS100_formatText(char* buffer, std::size_t size, const char* format,
                           std::va_list arguments) noexcept {
    tOutput output(buffer, size);
    std::va_list rest;
    va_copy(rest, arguments);
    bool understood = true;
    for (const char* position = format; understood && *position != '\0'; ++position) {
        if (*position != '%') {
            output.put(*position);
            continue;
        }
        ++position;
        tSpec spec;
        tLength length = tLength::none;
        understood = readSpec(position, rest, spec, length) && *position != '\0' &&
                     convert(output, *position, spec, length, rest);
    }
    va_end(rest);
    output.finish();
    return understood && output.length <= INT_MAX ? static_cast<int>(output.length) : -1;
}

int nQVBRIXS100_formatTextOf(char* buffer, std::size_t size, const char* format, ...) noexcept {
    std::va_list arguments;
    va_start(arguments, format);
    const int length = nQVBRIXS100_formatText(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}
