// SPDX-License-Identifier: MIT
// The trace on arbitrary sequences of lines and appends: texts, byte runs,
// numbers in any base, status reports, tracef with a fixed set of formats and
// fuzzed arguments, memory dumps, scope lines, switches and prefix widths,
// destination changes and the line lock. Its destinations check every piece
// they are handed: terminated and at most 253 characters.
#include "quarks/tStatus.h"
#include "tests/fuzz/checkingDestination.h"
#include "tests/fuzz/fuzzInput.h"
#include "tests/simulatedPlatform/simulatedPlatform.h"
#include "trace/tTrace.h"
#include "trace/tTraceScope.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using nQVDORVAX_1_3::nQVBRIX000::inBase;
using nQVDORVAX_1_3::nQVBRIX000::tByteRun;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using nQVDORVAX_1_3::nQVBRIX000::tTrace;
using nQVDORVAX_1_3::nQVBRIX000::tTraceScope;

namespace {

// The most scopes open at once and the widest prefix asked for.
constexpr std::size_t kMaxScopes = 64;
// This bound is inclusive: changeSetting takes a 16-bit number modulo 401, so 400 stays 400 and
// 401 becomes 0.
constexpr std::uint32_t kMaxPrefixWidth = 400;

// A run of bytes in a block of exactly its size, so that reading past it is
// caught.
class tExactBytes {
public:
    // The block is one byte longer than the contents and ends with the NUL that c_str() supplies.
    // A read at index count() therefore still lies inside the block, the one after it does not,
    // and an empty string gives a block of one NUL.
    explicit tExactBytes(const std::string& bytes)
        : block(static_cast<char*>(std::malloc(bytes.size() + 1))), size(bytes.size()) {
        std::memcpy(block, bytes.c_str(), bytes.size() + 1);
    }
    ~tExactBytes() { std::free(block); }
    // A copy would hold the same pointer, and both destructors would free it.
    tExactBytes(const tExactBytes&) = delete;
    tExactBytes& operator=(const tExactBytes&) = delete;
    const char* get() const { return block; }
    // The length without the closing NUL, so byte runs are handed over at their real size.
    std::uint32_t count() const { return static_cast<std::uint32_t>(size); }

private:
    char* block;
    std::size_t size;
};

// An open scope and the texts and status it points to.
struct tOpenScope {
    // The scope is given c_str() pointers into these strings, so they must not change while it is
    // open. The record is kept on the heap, which leaves their addresses alone when the vector of
    // scopes grows.
    std::string componentName;
    std::string fileName;
    std::string scopeName;
    tStatus status;
    // Declared last so that it is destroyed first: the destructor of the scope runs while the
    // names and the status above still exist.
    std::unique_ptr<tTraceScope> scope;
};

// A base of at least 2: mostly a usual one, sometimes any.
std::uint32_t base(nFuzz::tFuzzInput& input) {
    static const std::uint32_t kUsual[] = {2, 8, 10, 16, 36};
    if (input.flag()) {
        return kUsual[input.below(5)];
    }
    // The remainder is 0 to 0xFFFFFFFD, so the sum is 2 to 0xFFFFFFFF and cannot wrap to 0 or 1. A
    // drawn 0xFFFFFFFE gives 2, and 0xFFFFFFFF gives 3.
    return 2 + input.number<std::uint32_t>() % 0xFFFF'FFFEu;
}

// Draws the kind and 64 bits first, then cuts the bits to the type of the case. With bits 0x1FFFF,
// case 0 appends 65535 and case 3 appends -1, each in a base drawn separately.
void appendNumber(tTrace& trace, nFuzz::tFuzzInput& input) {
    const unsigned kind = input.below(8);
    const std::uint64_t bits = input.number<std::uint64_t>();
    switch (kind) {
    case 0:
        trace << inBase(static_cast<std::uint16_t>(bits), base(input));
        break;
    case 1:
        trace << inBase(static_cast<std::uint32_t>(bits), base(input));
        break;
    case 2:
        trace << inBase(bits, base(input));
        break;
    case 3:
        trace << inBase(static_cast<std::int16_t>(bits), base(input));
        break;
    case 4:
        trace << inBase(static_cast<std::int32_t>(bits), base(input));
        break;
    case 5:
        trace << inBase(static_cast<std::int64_t>(bits), base(input));
        break;
    case 6:
        trace << static_cast<std::int64_t>(bits);
        break;
    default: {
        double value = 0;
        // Copying the bit pattern, rather than converting the integer, also yields NaNs,
        // infinities, negative zero and denormals.
        std::memcpy(&value, &bits, sizeof value);
        if (input.flag()) {
            trace << value;
        } else {
            trace << static_cast<float>(value);
        }
        break;
    }
    }
}

// A status record to report: one set through the record functions, or any
// 164 bytes.
void appendStatus(tTrace& trace, nFuzz::tFuzzInput& input) {
    auto status = std::make_unique<tStatus>();
    if (input.flag()) {
        const std::string bytes = input.block(sizeof(nQVBRIXS100_tStatus));
        // The cast narrows the target to the plain record, so the copy overwrites its fields and
        // nothing else of the object. The declared size and the texts are then arbitrary too.
        std::memcpy(static_cast<nQVBRIXS100_tStatus*>(status.get()), bytes.data(), bytes.size());
    } else {
        // Set before setCode, so that setCode already works on a record with an arbitrary declared
        // size.
        status->structSize = input.number<std::uint32_t>();
        // The draws are separate statements because C++ leaves the order in which arguments are
        // evaluated open. With one draw at most left in the call, an input means the same under
        // different compilers.
        const auto code = static_cast<std::int32_t>(input.number<std::uint32_t>());
        const std::string component = input.text(20);
        const std::string file = input.text(200);
        status->setCode(code, component.c_str(), file.c_str(), input.number<std::uint32_t>());
    }
    trace << *status;
}

// The formats are literals whose conversions fit the argument types; fuzzed data enters as
// arguments and not as a format.
void appendFormatted(tTrace& trace, nFuzz::tFuzzInput& input) {
    switch (input.below(12)) {
    case 0:
        trace.tracef("%s", input.text(3000).c_str());
        break;
    case 1: {
        const auto first = static_cast<int>(input.number<std::uint32_t>());
        const unsigned second = input.number<std::uint32_t>();
        const unsigned third = input.number<std::uint32_t>();
        trace.tracef("%d %u %x %X", first, second, third, input.number<std::uint32_t>());
        break;
    }
    case 2: {
        // The range is -32768 to 32767. A negative precision counts as none given, so 0xFFFF,
        // which becomes -1, prints the whole text.
        const int precision = static_cast<std::int16_t>(input.number<std::uint16_t>());
        const std::string text = input.text(1500);
        // The remainder keeps the sign, so the width is -1999 to 1999. A negative width pads on
        // the right: -32768 becomes -768, a number set left in 768 columns.
        const int width = static_cast<std::int16_t>(input.number<std::uint16_t>()) % 2000;
        trace.tracef("%.*s|%*d", precision, text.c_str(), width,
                     static_cast<int>(input.number<std::uint32_t>()));
        break;
    }
    case 3: {
        const int first = input.byte();
        const int second = input.byte();
        // The bytes cover 0 to 255, so a NUL can be asked for in the middle of the formatted text.
        trace.tracef("%c%c%c", first, second, input.byte());
        break;
    }
    case 4: {
        const auto first = static_cast<long long>(input.number<std::uint64_t>());
        const auto second = static_cast<unsigned long long>(input.number<std::uint64_t>());
        trace.tracef("%lld %llu %llx", first, second,
                     static_cast<unsigned long long>(input.number<std::uint64_t>()));
        break;
    }
    case 5: {
        const unsigned value = input.number<std::uint32_t>();
        // The width of 12 pads short texts but does not cut long ones.
        trace.tracef("%08X: %-12s|", value, input.text(300).c_str());
        break;
    }
    case 6: {
        const std::uint64_t bits = input.number<std::uint64_t>();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // One value in three notations, of very different lengths: the largest double takes 313
        // characters with %.3f, more than one piece may hold.
        trace.tracef("%g %e %.3f", value, value, value);
        break;
    }
    case 7:
        trace.tracef("100%%");
        break;
    case 8: {
        const std::string path = input.text(600);
        trace.tracef("Opening \"%s\": %s", path.c_str(), input.flag() ? "failed" : "success");
        break;
    }
    case 9: {
        const unsigned index = input.number<std::uint32_t>();
        trace.tracef("SetupDiEnumDeviceInterfacesA failed at index %u: 0x%08X", index,
                     input.number<std::uint32_t>());
        break;
    }
    case 10: {
        const std::string first = input.text(700);
        const std::string second = input.text(700);
        // The first text is used twice. With both texts at 700 characters the result has 2101,
        // spread over several conversions.
        trace.tracef("%s%s|%s", first.c_str(), second.c_str(), first.c_str());
        break;
    }
    default:
        // The number serves as a pointer value to print and is not read through. Where pointers
        // have 32 bits, the upper half is dropped.
        trace.tracef("%p", reinterpret_cast<void*>(
                               static_cast<std::uintptr_t>(input.number<std::uint64_t>())));
        break;
    }
}

// Draws the setting and the flag up front, even for the last two cases, which do not use the flag.
// Changes may come while lines and scopes are open.
void changeSetting(tTrace& trace, nFuzz::tFuzzInput& input) {
    const unsigned setting = input.below(13);
    const bool on = input.flag();
    switch (setting) {
    case 0:
        trace.setEnabled(on);
        break;
    case 1:
        trace.setShowComponentName(on);
        break;
    case 2:
        trace.setShowVersion(on);
        break;
    case 3:
        trace.setShowLineNumber(on);
        break;
    case 4:
        trace.setShowFileName(on);
        break;
    case 5:
        trace.setShowFullPath(on);
        break;
    case 6:
        trace.setShowTime(on);
        break;
    case 7:
        trace.setShowTag(on);
        break;
    case 8:
        trace.setShowThreadId(on);
        break;
    case 9:
        trace.setIndentScopes(on);
        break;
    case 10:
        trace.setFixedWidth(on);
        break;
    case 11:
        // The result is 0 to 400; 65535, for example, gives 172.
        trace.setPrefixWidth(input.number<std::uint16_t>() % (kMaxPrefixWidth + 1));
        break;
    default:
        // The one case that leaves the trace alone: it moves the simulated clock, backwards as
        // well as forwards.
        nSimulation::setTickCount(input.number<std::uint32_t>());
        break;
    }
}

} // namespace

// The fuzzer calls this many times in one process, so the simulated platform is reset first. The
// input is then read as a list of operations, each number followed by its arguments, until it is
// used up. What is still open is closed, and the platform is checked once the trace is gone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nFuzz::tFuzzInput input(data, size);
    nSimulation::reset();
    // Taken before the trace exists, as the count to come back to at the end.
    const int sections = nSimulation::liveCriticalSectionCount();
    // Declared outside the inner block, so both outlive the trace that holds a pointer to one of
    // them.
    tCheckingDestination destinations[2];
    std::size_t current = 0;
    {
        tTrace trace(&destinations[current]);
        // Declared after the trace, since an open scope refers to it and must end first.
        std::vector<std::unique_ptr<tOpenScope>> scopes;
        // Kept across rounds, so that a later append can go on from the count an earlier one left.
        std::uint32_t counter = 0;
        unsigned openLines = 0; // begun and not yet ended

        while (!input.empty()) {
            // Cases 11 and 12 share their code, which makes limited appends twice as likely as
            // another operation.
            switch (input.below(18)) {
            case 0: {
                const std::string component = input.text(40);
                const std::uint32_t line = input.number<std::uint32_t>();
                const std::string file = input.text(300);
                const std::uint32_t tag = input.number<std::uint32_t>();
                trace.beginLine(component.c_str(), line, file.c_str(), tag,
                                static_cast<int>(input.below(3)));
                ++openLines;
                break;
            }
            case 1:
                // An end is sent only for a line that was begun. Lines may nest, as case 0 does
                // not wait for the previous one to end.
                if (openLines > 0) {
                    trace.endLine();
                    --openLines;
                }
                break;
            case 2:
                trace << input.text(600).c_str();
                break;
            case 3:
                trace << input.sized(600); // up to its first NUL
                break;
            case 4: {
                const std::string bytes = input.sized(400);
                std::u16string units;
                // Pairs of bytes become units, low byte first: 0x41 0x00 is the letter A, and 0x00
                // 0xD8 is a lone surrogate. An odd last byte is dropped.
                for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                    // Without the unsigned casts, a byte of 0x80 or more could be sign-extended
                    // and fill the upper half of the unit.
                    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
                }
                trace << units;
                break;
            }
            case 5: {
                const tExactBytes bytes(input.sized(600));
                trace << tByteRun{bytes.get(), bytes.count()};
                break;
            }
            case 6: {
                const std::uint8_t value = input.byte();
                // The same byte goes out as a character, a small number or a truth value, to reach
                // three overloads.
                switch (input.below(3)) {
                case 0:
                    trace << static_cast<char>(value);
                    break;
                case 1:
                    trace << value;
                    break;
                default:
                    trace << ((value & 1u) != 0);
                    break;
                }
                break;
            }
            case 7:
                appendNumber(trace, input);
                break;
            case 8:
                appendStatus(trace, input);
                break;
            case 9:
                appendFormatted(trace, input);
                break;
            case 10: {
                const tExactBytes bytes(input.sized(600));
                const std::uint32_t groupWidth = input.number<std::uint32_t>();
                // An empty dump is passed as a null pointer with count 0. The group width may be
                // any 32-bit number, 0 included.
                trace.dumpMemory(bytes.count() == 0 ? nullptr : bytes.get(), bytes.count(),
                                 groupWidth);
                break;
            }
            case 11:
            case 12: {
                const bool text = input.below(2) == 0;
                const tExactBytes bytes(text ? input.text(600) : input.sized(600));
                const std::uint32_t limit = input.number<std::uint32_t>();
                // Stays null in about half the rounds, so the appends also run without a counter.
                std::uint32_t* counted = nullptr;
                if (input.flag()) {
                    // Either carries the earlier count on or starts from an arbitrary one, which
                    // may be close to overflow.
                    counter = input.flag() ? counter : input.number<std::uint32_t>();
                    counted = &counter;
                }
                if (text) {
                    // No length is passed here, so the text is bounded by its limit and by the NUL
                    // that tExactBytes copied.
                    trace.appendText(bytes.get(), limit, counted);
                } else {
                    trace.appendBytes(bytes.get(), bytes.count(), limit, counted);
                }
                break;
            }
            case 13:
                changeSetting(trace, input);
                break;
            case 14:
                if (scopes.size() < kMaxScopes) {
                    // The record is filled before the scope is built, because the scope takes
                    // pointers to its strings and status. Moving the unique_ptr into the vector
                    // later does not move the record.
                    auto open = std::make_unique<tOpenScope>();
                    open->componentName = input.text(40);
                    open->fileName = input.text(300);
                    open->scopeName = input.text(300);
                    const std::uint32_t line = input.number<std::uint32_t>();
                    const std::uint32_t tag = input.number<std::uint32_t>();
                    const std::uint32_t address = input.number<std::uint32_t>();
                    // Bit 0 passes the scope name and bit 1 the status: 3 passes both, and 0
                    // passes null for both.
                    const std::uint8_t parts = input.byte();
                    open->status.setCode(static_cast<std::int32_t>(input.number<std::uint32_t>()),
                                         "fuzz", "traceFuzz.cpp", 1);
                    open->scope = std::make_unique<tTraceScope>(
                        open->componentName.c_str(), line, open->fileName.c_str(), tag,
                        (parts & 1u) != 0 ? open->scopeName.c_str() : nullptr, address,
                        (parts & 2u) != 0 ? &open->status : nullptr, trace);
                    scopes.push_back(std::move(open));
                }
                break;
            case 15:
                if (!scopes.empty()) {
                    // Closes the newest scope, so that scopes end in the reverse order of their
                    // opening.
                    scopes.pop_back();
                }
                break;
            case 16:
                // Switches between 0 and 1, also while lines or scopes are open.
                current = 1 - current;
                trace.setDestination(&destinations[current]);
                break;
            default:
                // The lock changes only between lines: a line begun without it
                // must not end with it.
                if (openLines == 0) {
                    if (input.flag()) {
                        trace.enableLocking();
                    } else {
                        trace.disableLocking();
                    }
                }
                break;
            }
        }
        // Ends the lines the input left open, while the trace and its destination still exist.
        for (; openLines > 0; --openLines) {
            trace.endLine();
        }
        // Popped one by one, because the vector's own destructor does not promise to destroy the
        // last element first.
        while (!scopes.empty()) {
            scopes.pop_back();
        }
    }
    QV_FUZZ_CHECK(nSimulation::criticalSectionMisuseCount() == 0);
    // Checked after the inner block, so the trace has been destroyed and must have given back the
    // critical sections it made.
    QV_FUZZ_CHECK(nSimulation::liveCriticalSectionCount() == sections);
    return 0;
}
