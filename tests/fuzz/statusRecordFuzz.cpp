// SPDX-License-Identifier: MIT
// The status record functions on arbitrary records: two records of 164
// arbitrary bytes each (structSize and code included), then a sequence of
// operations on them: setting a code, assigning one record to the other,
// clearing, initialising, the getters and the status report into a buffer of
// arbitrary size.
//
// A record lives in a block of exactly the bytes its structSize allows the
// library to touch (164 for a full record, 8 for a short one, or up to 163
// when it declares them), so that the sanitizer sees any access beyond; a
// model of the bytes each block must hold is kept beside it and compared
// after every operation, which shows any byte written that should not be.
// Records below 8 bytes are outside the contract (a record always has its
// code) and are given 8.
#include "quarks/tStatus.h"
#include "tests/fuzz/fuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

constexpr std::size_t kFullSize = nQVBRIXS100_tStatus_kDebugSize1;
constexpr std::size_t kShortSize = nQVBRIXS100_tStatus_kReleaseSize1;
constexpr std::size_t kCodeAt = offsetof(nQVBRIXS100_tStatus, code);
constexpr std::size_t kComponentAt = offsetof(nQVBRIXS100_tStatus, componentName);
constexpr std::size_t kComponentSize = sizeof(nQVBRIXS100_tStatus::componentName);
constexpr std::size_t kFileAt = offsetof(nQVBRIXS100_tStatus, fileName);
constexpr std::size_t kFileSize = sizeof(nQVBRIXS100_tStatus::fileName);
constexpr std::size_t kLineAt = offsetof(nQVBRIXS100_tStatus, lineNumber);
constexpr std::size_t kStackAt = offsetof(nQVBRIXS100_tStatus, stackTrace);
constexpr std::size_t kStackEntries = 10;

// A C string in a block of exactly its bytes, so that reading past its NUL
// is caught.
class tExactText {
public:
    explicit tExactText(const std::string& text)
        : block(static_cast<char*>(std::malloc(text.size() + 1))) {
        std::memcpy(block, text.c_str(), text.size() + 1);
    }
    ~tExactText() { std::free(block); }
    tExactText(const tExactText&) = delete;
    tExactText& operator=(const tExactText&) = delete;
    const char* get() const { return block; }

private:
    char* block;
};

// A host's record and the model of its bytes.
class tRecord {
public:
    explicit tRecord(const std::string& bytes) : model(bytes) {
        const std::uint32_t declared = readNumber(0);
        size = declared >= kFullSize ? kFullSize : declared < kShortSize ? kShortSize : declared;
        model.resize(size);
        block = static_cast<unsigned char*>(std::malloc(size));
        std::memcpy(block, model.data(), size);
    }
    ~tRecord() { std::free(block); }
    tRecord(const tRecord&) = delete;
    tRecord& operator=(const tRecord&) = delete;

    nQVBRIXS100_tStatus* record() { return reinterpret_cast<nQVBRIXS100_tStatus*>(block); }
    const unsigned char* bytes() const { return block; }
    std::size_t blockSize() const { return size; }
    bool full() const { return readNumber(0) >= kFullSize; }

    // The block holds exactly what the model says.
    void check() const { QV_FUZZ_CHECK(std::memcmp(block, model.data(), size) == 0); }

    // ---- The model: what each operation must do to the bytes.

    std::int32_t code() const { return static_cast<std::int32_t>(readNumber(kCodeAt)); }
    // A text field as the library reads it: up to its NUL or its end.
    std::string field(std::size_t at, std::size_t fieldSize) const {
        if (!full()) {
            return "";
        }
        const char* text = model.data() + at;
        return std::string(text, strnlen(text, fieldSize));
    }
    std::string componentName() const { return field(kComponentAt, kComponentSize); }
    std::string fileName() const { return field(kFileAt, kFileSize); }
    std::uint32_t lineNumber() const { return full() ? readNumber(kLineAt) : 0; }
    std::uint32_t stackEntry(std::size_t entry) const { return readNumber(kStackAt + 4 * entry); }

    bool set(std::int32_t newCode, const std::string& component, const std::string& file,
             std::uint32_t line) {
        const std::int32_t current = code();
        if (!((current == 0 && newCode != 0) || (current > 0 && newCode < 0))) {
            return false;
        }
        writeNumber(kCodeAt, static_cast<std::uint32_t>(newCode));
        if (full()) {
            writeField(kComponentAt, kComponentSize, component);
            writeField(kFileAt, kFileSize, file);
            writeNumber(kLineAt, line);
            writeNumber(kStackAt, 0);
        }
        return true;
    }
    bool assign(const tRecord& source) {
        const bool took =
            set(source.code(), source.componentName(), source.fileName(), source.lineNumber());
        if (took && source.full() && full()) {
            model.replace(kStackAt, 4 * kStackEntries, source.model, kStackAt, 4 * kStackEntries);
        }
        return took;
    }
    void clear() {
        writeNumber(kCodeAt, 0);
        if (full()) {
            model[kComponentAt] = '\0';
            model[kFileAt] = '\0';
            writeNumber(kLineAt, 0);
            writeNumber(kStackAt, 0);
        }
    }
    void initialize() {
        writeNumber(0, static_cast<std::uint32_t>(kFullSize));
        clear();
    }

    // The status report the record must give.
    std::string report() const {
        std::string text = "\ntStatus contents:\n\tcode = " + std::to_string(code()) + "\n";
        if (code() == 0) {
            return text;
        }
        text += "\tcomponent name = " + componentName() + "\n\tfile name: " + fileName() +
                "\n\tline number = " + std::to_string(lineNumber()) + "\n\tstack trace:\n";
        for (std::size_t entry = 0; full() && entry < kStackEntries; ++entry) {
            char line[16];
            std::snprintf(line, sizeof line, "\t\t0x%08x\n",
                          static_cast<unsigned>(stackEntry(entry)));
            text += line;
            if (stackEntry(entry) == 0) {
                break;
            }
        }
        return text;
    }

private:
    std::uint32_t readNumber(std::size_t at) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(model[at + i]))
                     << (8 * i);
        }
        return value;
    }
    void writeNumber(std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            model[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    }
    // At most fieldSize - 1 characters, the rest of the field NUL.
    void writeField(std::size_t at, std::size_t fieldSize, const std::string& text) {
        const std::size_t kept = text.size() < fieldSize - 1 ? text.size() : fieldSize - 1;
        model.replace(at, fieldSize, fieldSize, '\0');
        model.replace(at, kept, text, 0, kept);
    }

    std::string model;
    std::size_t size = 0;
    unsigned char* block = nullptr;
};

void checkGetters(tRecord& record) {
    nQVBRIXS100_tStatus* status = record.record();
    const std::int32_t code = record.code();
    QV_FUZZ_CHECK(nQVBRIXS100_getStatusCode(status) == code);
    QV_FUZZ_CHECK(nQVBRIXS100_isFatalStatus(status) == (code < 0));
    QV_FUZZ_CHECK(nQVBRIXS100_isNotFatalStatus(status) == (code >= 0));
    QV_FUZZ_CHECK(nQVBRIXS100_isSuccessStatus(status) == (code == 0));
    const char* component = nQVBRIXS100_getStatusComponentName(status);
    const char* file = nQVBRIXS100_getStatusFileName(status);
    const std::uint32_t* stack = nQVBRIXS100_getStatusStackTrace(status);
    if (record.full()) {
        QV_FUZZ_CHECK(component == reinterpret_cast<const char*>(record.bytes() + kComponentAt));
        QV_FUZZ_CHECK(file == reinterpret_cast<const char*>(record.bytes() + kFileAt));
        QV_FUZZ_CHECK(reinterpret_cast<const unsigned char*>(stack) == record.bytes() + kStackAt);
    } else {
        QV_FUZZ_CHECK(component != nullptr && *component == '\0');
        QV_FUZZ_CHECK(file != nullptr && *file == '\0');
        QV_FUZZ_CHECK(stack == nullptr);
    }
    QV_FUZZ_CHECK(nQVBRIXS100_getStatusLineNumber(status) == record.lineNumber());
}

// The report of the record into a block of exactly bufferSize bytes.
void checkReport(const tRecord& record, std::size_t bufferSize, bool nullBuffer) {
    // A tStatus with the record's bytes; the room a short record does not
    // declare holds bytes that would show in the report if it were read.
    unsigned char image[kFullSize];
    std::memset(image, 'M', sizeof image);
    std::memcpy(image, record.bytes(), record.blockSize());
    auto status = std::make_unique<tStatus>();
    std::memcpy(static_cast<nQVBRIXS100_tStatus*>(status.get()), image, sizeof image);

    const std::string expected = record.report();
    char* buffer = nullBuffer ? nullptr : static_cast<char*>(std::malloc(bufferSize));
    const int length = status->formatContents(buffer, bufferSize);
    if (buffer != nullptr && expected.size() < bufferSize) {
        QV_FUZZ_CHECK(length == static_cast<int>(expected.size()));
        QV_FUZZ_CHECK(std::memcmp(buffer, expected.c_str(), expected.size() + 1) == 0);
    } else {
        QV_FUZZ_CHECK(length == -1);
        // What a report that does not fit leaves is still terminated.
        QV_FUZZ_CHECK(buffer == nullptr || bufferSize == 0 ||
                      std::memchr(buffer, '\0', bufferSize) != nullptr);
    }
    std::free(buffer);
}

void checkHeapRecord() {
    nQVBRIXS100_tStatus* status = nQVBRIXS100_allocateStatus();
    QV_FUZZ_CHECK(status != nullptr);
    QV_FUZZ_CHECK(status->structSize == kFullSize && status->code == 0);
    QV_FUZZ_CHECK(status->componentName[0] == '\0' && status->fileName[0] == '\0');
    QV_FUZZ_CHECK(status->lineNumber == 0 && status->stackTrace[0] == 0);
    nQVBRIXS100_freeStatus(status);
    nQVBRIXS100_freeStatus(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nFuzz::tFuzzInput input(data, size);
    tRecord first(input.block(kFullSize));
    tRecord second(input.block(kFullSize));
    tRecord* records[2] = {&first, &second};

    while (!input.empty()) {
        const unsigned operation = input.below(7);
        tRecord& target = *records[input.byte() & 1];
        tRecord& other = *records[input.byte() & 1];
        switch (operation) {
        case 0: {
            const auto code = static_cast<std::int32_t>(input.number<std::uint32_t>());
            const std::string component = input.text(20);
            const std::string file = input.text(300);
            const std::uint32_t line = input.number<std::uint32_t>();
            const tExactText componentText(component);
            const tExactText fileText(file);
            const bool taken = target.set(code, component, file, line);
            QV_FUZZ_CHECK(nQVBRIXS100_setStatus(target.record(), code, componentText.get(),
                                                fileText.get(), line) == taken);
            break;
        }
        case 1: {
            const bool taken = target.assign(other);
            QV_FUZZ_CHECK(nQVBRIXS100_assignStatus(target.record(), other.record()) == taken);
            break;
        }
        case 2:
            target.clear();
            nQVBRIXS100_clearStatus(target.record());
            break;
        case 3:
            // Only records the library makes itself are initialised: full ones.
            if (target.full()) {
                target.initialize();
                nQVBRIXS100_initializeStatus(target.record());
            }
            break;
        case 4:
            checkGetters(target);
            break;
        case 5: {
            const std::size_t bufferSize = input.number<std::uint16_t>() % 1024;
            checkReport(target, bufferSize, input.flag());
            break;
        }
        default:
            checkHeapRecord();
            break;
        }
        first.check();
        second.check();
    }
    return 0;
}
