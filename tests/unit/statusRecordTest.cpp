// SPDX-License-Identifier: MIT
#include "quarks/debugOutput.h"
#include "quarks/tStatus.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/unit/simulatedTest.h"

#include <cstring>
#include <string>
#include <vector>

using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

// Checks the status record: when a code is taken or refused, how its position and stack trace
// travel with it, and how the record is written out as text; two tests at the end cover the debug
// print function. Typically a code goes in through setCode, nQVBRIXS100_setStatus or
// nQVBRIXS100_assignStatus and is read back through getters or straight from the fields. Stack
// entries are written by hand after the code, because taking a code empties them. structSize tells
// two layouts apart, 8 bytes with just size and code or 164 with everything, and the same
// functions serve both.
const char* kFile = "quarks/sample.cpp";

// A record as a host with the short layout would pass it: 8 bytes declared,
// the rest of the block filled with a marker that must survive.
struct tShortRecord {
    // The whole struct is allocated although only 8 bytes are declared, so a stray write past them
    // lands in memory the test can inspect.
    nQVBRIXS100_tStatus record;
    tShortRecord() {
        // The marker goes in first and the two fields over it; the other way round the memset
        // would wipe out size and code.
        std::memset(&record, 0xAA, sizeof record);
        record.structSize = nQVBRIXS100_tStatus_kReleaseSize1;
        record.code = 0;
    }
    // Starts at byte 8, just behind structSize and code, and compares raw bytes so that the
    // reserved byte counts as well as the named fields.
    bool tailUntouched() const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
        for (std::size_t i = 8; i < sizeof record; ++i) {
            if (bytes[i] != 0xAA) {
                return false;
            }
        }
        return true;
    }
};

} // namespace

TEST(StatusRecord, newRecordIsFullAndEmpty) {
    tStatus status;
    // 164 is the full layout added up: 4 + 4 for size and code, 10 and 101 for the names, 1
    // reserved, 4 for the line number and 40 for ten stack entries.
    EXPECT_EQ(status.structSize, 164u);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_STREQ(status.getComponentName(), "");
    EXPECT_STREQ(status.getFileName(), "");
    EXPECT_EQ(status.getLineNumber(), 0u);
    ASSERT_NE(status.getStackTrace(), nullptr);
    EXPECT_EQ(status.getStackTrace()[0], 0u);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_TRUE(status.isNotFatal());
    EXPECT_FALSE(status.isFatal());
}

TEST(StatusRecord, precedenceOfCodes) {
    struct tCase {
        std::int32_t current;
        std::int32_t next;
        bool taken;
    };
    // An error (negative) replaces success or a warning, a warning (positive) replaces only
    // success, and 0 replaces nothing. So 52011 then -52009 is taken, while -52006 then -52009 is
    // refused because the first error stays.
    const tCase cases[] = {
        {0, 0, false},           {0, 52011, true},        {0, -52000, true},
        {52011, 0, false},       {52011, 52011, false},   {52011, 7, false},
        {52011, -52009, true},   {-52006, 0, false},      {-52006, 52011, false},
        {-52006, -52009, false}, {-52006, -52006, false}, {1, -1, true},
        {1, 2, false},
    };
    for (const tCase& c : cases) {
        tStatus status;
        status.setCode(c.current, "first", "first.cpp", 1);
        EXPECT_EQ(status.setCode(c.next, "second", "second.cpp", 2), c.taken)
            << c.current << " then " << c.next;
        EXPECT_EQ(status.getCode(), c.taken ? c.next : c.current);
        // The position always belongs to the code it is stored with.
        EXPECT_STREQ(status.getFileName(), c.taken ? "second.cpp" : (c.current ? "first.cpp" : ""));
        EXPECT_EQ(status.getLineNumber(), c.taken ? 2u : (c.current ? 1u : 0u));
    }
}

TEST(StatusRecord, warningThenErrorsKeepFirstOfEach) {
    tStatus status;
    EXPECT_TRUE(status.setCode(52011, "qvdorvaxu", kFile, 10));
    EXPECT_FALSE(status.setCode(52011, "qvdorvaxu", kFile, 11));
    EXPECT_FALSE(status.setCode(5, "qvdorvaxu", kFile, 12));
    EXPECT_EQ(status.getLineNumber(), 10u);
    EXPECT_TRUE(status.isNotFatal());
    EXPECT_TRUE(status.setCode(-52000, "qvdorvaxu", kFile, 508));
    EXPECT_FALSE(status.setCode(-52005, "qvdorvaxu", kFile, 600));
    EXPECT_EQ(status.getCode(), -52000);
    EXPECT_EQ(status.getLineNumber(), 508u);
}

TEST(StatusRecord, isNotFatalByCode) {
    const std::pair<std::int32_t, bool> cases[] = {
        {52011, true}, {1, true}, {0, true}, {-1, false}, {-52000, false}};
    for (const auto& c : cases) {
        // The short layout is enough here, because the three predicates depend on the code alone:
        // negative is fatal, 0 is success, and positive is not fatal but no success either.
        nQVBRIXS100_tStatus record{nQVBRIXS100_tStatus_kReleaseSize1, c.first, {}, {}, 0, 0, {}};
        EXPECT_EQ(nQVBRIXS100_isNotFatalStatus(&record), c.second) << c.first;
        EXPECT_EQ(nQVBRIXS100_isFatalStatus(&record), !c.second) << c.first;
        EXPECT_EQ(nQVBRIXS100_isSuccessStatus(&record), c.first == 0) << c.first;
    }
}

TEST(StatusRecord, namesAreCutToTheirFields) {
    tStatus status;
    const std::string longFile(150, 'f');
    // The 10-byte component field keeps 9 of the 11 characters and the 101-byte file field keeps
    // 100 of the 150, which leaves the last byte of each for the NUL.
    status.setCode(-52003, "component12", longFile.c_str(), 3);
    EXPECT_STREQ(status.getComponentName(), "component");
    EXPECT_EQ(std::string(status.getFileName()), std::string(100, 'f'));
    // The unused rest of each field is NUL-filled.
    EXPECT_EQ(status.componentName[9], '\0');
    EXPECT_EQ(status.fileName[100], '\0');

    tStatus exact;
    // Names of exactly 9 and 100 characters must come through whole; this catches a cut made one
    // character too early.
    exact.setCode(-52003, "qvdorvaxu", std::string(100, 'g').c_str(), 3);
    EXPECT_STREQ(exact.getComponentName(), "qvdorvaxu");
    EXPECT_EQ(std::string(exact.getFileName()), std::string(100, 'g'));
}

// A name is read to its NUL and no further, whatever follows it in the
// caller's memory; the rest of its field is NULs, whatever it held before.
TEST(StatusRecord, namesAreReadToTheirNulOnly) {
    tStatus status;
    // Old letters in both fields make leftovers visible: if setCode copied a name and a single
    // NUL, the bytes behind it would still read 'c' or 'f'.
    std::memset(status.componentName, 'c', sizeof status.componentName);
    std::memset(status.fileName, 'f', sizeof status.fileName);
    const char emptyThenMore[] = "\0ACME";
    const char fileThenMore[] = "a.cpp\0Northwind";
    ASSERT_TRUE(status.setCode(-52003, emptyThenMore, fileThenMore, 3));
    // The explicit length compares the entire field. A comparison as C strings would stop at the
    // first NUL and miss whatever follows it.
    EXPECT_EQ(std::string(status.componentName, sizeof status.componentName),
              std::string(sizeof status.componentName, '\0'));
    EXPECT_EQ(std::string(status.fileName, sizeof status.fileName),
              "a.cpp" + std::string(sizeof status.fileName - 5, '\0'));
}

TEST(StatusRecord, shortRecordTakesOnlyTheCode) {
    tShortRecord host;
    EXPECT_TRUE(nQVBRIXS100_setStatus(&host.record, -52005, "qvdorvaxu", kFile, 42));
    EXPECT_EQ(host.record.code, -52005);
    EXPECT_EQ(host.record.structSize, 8u);
    EXPECT_TRUE(host.tailUntouched());
    // The tail still holds 0xAA, so a getter that ignored structSize would return marker bytes
    // here instead of an empty string, 0 or null.
    EXPECT_STREQ(nQVBRIXS100_getStatusComponentName(&host.record), "");
    EXPECT_STREQ(nQVBRIXS100_getStatusFileName(&host.record), "");
    EXPECT_EQ(nQVBRIXS100_getStatusLineNumber(&host.record), 0u);
    EXPECT_EQ(nQVBRIXS100_getStatusStackTrace(&host.record), nullptr);

    // Clearing has to respect the declared size as well: it resets the code and leaves the host's
    // bytes behind it alone.
    nQVBRIXS100_clearStatus(&host.record);
    EXPECT_EQ(host.record.code, 0);
    EXPECT_TRUE(host.tailUntouched());
}

TEST(StatusRecord, fullnessFollowsDeclaredSize) {
    // 164 or more is full (a later, longer layout too); anything less is short.
    const std::pair<std::uint32_t, bool> cases[] = {{8, false},  {9, false},  {163, false},
                                                    {164, true}, {200, true}, {0xFFFFFFFFu, true}};
    for (const auto& c : cases) {
        // Zero-filled, so a line number that was not written reads as 0. The block is one record
        // long whatever size it declares, so structSize may select the layout but must not serve
        // as a byte count.
        nQVBRIXS100_tStatus record{};
        record.structSize = c.first;
        nQVBRIXS100_setStatus(&record, -52006, "qvdorvaxu", kFile, 9);
        EXPECT_EQ(record.code, -52006);
        EXPECT_EQ(nQVBRIXS100_getStatusLineNumber(&record), c.second ? 9u : 0u) << c.first;
        EXPECT_EQ(record.lineNumber, c.second ? 9u : 0u) << c.first;
        EXPECT_EQ(nQVBRIXS100_getStatusStackTrace(&record) != nullptr, c.second) << c.first;
    }
}

TEST(StatusRecord, clearEmptiesAFullRecord) {
    tStatus source;
    source.setCode(-52000, "qvdorvaxu", kFile, 7);
    // Filled after setCode, which would otherwise empty the entries again. The nonzero first entry
    // then proves that the clearing below had something to remove.
    for (std::uint32_t i = 0; i < 10; ++i) {
        source.stackTrace[i] = 0x2000 + i;
    }
    tStatus status;
    ASSERT_TRUE(nQVBRIXS100_assignStatus(status, source));
    ASSERT_EQ(status.getStackTrace()[0], 0x2000u);
    nQVBRIXS100_clearStatus(status);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_STREQ(status.getComponentName(), "");
    EXPECT_STREQ(status.getFileName(), "");
    EXPECT_EQ(status.getLineNumber(), 0u);
    EXPECT_EQ(status.getStackTrace()[0], 0u);
}

TEST(StatusRecord, assignCopiesCodePositionAndStackTrace) {
    tStatus source;
    source.setCode(-52009, "qvdorvaxu", kFile, 77);
    for (std::uint32_t i = 0; i < 10; ++i) {
        source.stackTrace[i] = 0x1000 + i;
    }
    tStatus target;
    EXPECT_TRUE(nQVBRIXS100_assignStatus(target, source));
    EXPECT_EQ(target.getCode(), -52009);
    EXPECT_STREQ(target.getFileName(), kFile);
    EXPECT_EQ(target.getLineNumber(), 77u);
    EXPECT_EQ(std::memcmp(target.stackTrace, source.stackTrace, sizeof source.stackTrace), 0);

    // A record that holds an error keeps it, and its stack trace.
    tStatus other;
    other.setCode(-52005, "qvdorvaxu", kFile, 1);
    // The target already holds -52009, so -52005 is refused. Entry 3 must still be 0x1000 + 3,
    // which shows that a refused assignment does not touch the stack trace either.
    EXPECT_FALSE(nQVBRIXS100_assignStatus(target, other));
    EXPECT_EQ(target.getCode(), -52009);
    EXPECT_EQ(target.stackTrace[3], 0x1003u);
}

// Setting a code empties the stack trace a record held: its report shows
// one stack line of zeros and none of the entries before.
TEST(StatusRecord, settingEmptiesAStackTraceHeldBefore) {
    tStatus status;
    status.setCode(52011, "qvdorvaxu", kFile, 5);
    for (std::uint32_t i = 0; i < 10; ++i) {
        status.stackTrace[i] = 0xABC0 + i;
    }
    ASSERT_TRUE(status.setCode(-52000, "qvdorvaxu", kFile, 6));
    char report[1024];
    ASSERT_GT(status.formatContents(report, sizeof report), 0);
    const std::string text = report;
    // The entries 0xABC0 to 0xABC9 would be printed as 0x0000abc0 to 0x0000abc9, so searching for
    // their common beginning finds any of the ten.
    EXPECT_EQ(text.find("0x0000abc"), std::string::npos) << text;
    const std::string stackLines = "\tstack trace:\n\t\t0x00000000\n";
    // Without this check a shorter report would make the unsigned subtraction below wrap around.
    ASSERT_GE(text.size(), stackLines.size());
    EXPECT_EQ(text.substr(text.size() - stackLines.size()), stackLines);
}

TEST(StatusRecord, assignFromShortRecordGivesEmptyPosition) {
    tShortRecord host;
    host.record.code = -52006;
    tStatus target;
    EXPECT_TRUE(nQVBRIXS100_assignStatus(target, &host.record));
    EXPECT_EQ(target.getCode(), -52006);
    EXPECT_STREQ(target.getComponentName(), "");
    EXPECT_STREQ(target.getFileName(), "");
    EXPECT_EQ(target.getLineNumber(), 0u);

    // Into a short record only the code goes.
    tShortRecord into;
    tStatus source;
    source.setCode(52011, "qvdorvaxu", kFile, 5);
    EXPECT_TRUE(nQVBRIXS100_assignStatus(&into.record, source));
    EXPECT_EQ(into.record.code, 52011);
    EXPECT_TRUE(into.tailUntouched());
}

TEST(StatusRecord, heapRecordsAreFullAndInitialised) {
    // This test runs without the fixture's reset, so block counts are compared with a starting
    // value rather than with 0.
    const int liveBefore = nSimulation::livePrivateBlockCount();
    nQVBRIXS100_tStatus* record = nQVBRIXS100_allocateStatus();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->structSize, 164u);
    EXPECT_EQ(record->code, 0);
    EXPECT_STREQ(record->fileName, "");
    EXPECT_EQ(nSimulation::livePrivateBlockCount(), liveBefore + 1);
    nQVBRIXS100_freeStatus(record);
    EXPECT_EQ(nSimulation::livePrivateBlockCount(), liveBefore);
    nQVBRIXS100_freeStatus(nullptr);
}

TEST(StatusReport, ofAnErrorNamesItsPosition) {
    tStatus status;
    status.setCode(-52000, "qvdorvaxu", "quarks/sample.cpp", 508);
    char buffer[1024];
    const int length = status.formatContents(buffer, sizeof buffer);
    const std::string expected = "\ntStatus contents:\n\tcode = -52000\n"
                                 "\tcomponent name = qvdorvaxu\n\tfile name: quarks/sample.cpp\n"
                                 "\tline number = 508\n\tstack trace:\n\t\t0x00000000\n";
    EXPECT_EQ(std::string(buffer), expected);
    // The returned length leaves out the terminating NUL, as snprintf does.
    EXPECT_EQ(length, static_cast<int>(expected.size()));
}

TEST(StatusReport, ofSuccessHasThreeLines) {
    tStatus status;
    char buffer[128];
    // For code 0 the report stops after the code line, since success has no position to show.
    const std::string expected = "\ntStatus contents:\n\tcode = 0\n";
    EXPECT_EQ(status.formatContents(buffer, sizeof buffer), static_cast<int>(expected.size()));
    EXPECT_EQ(std::string(buffer), expected);
}

TEST(StatusReport, ofAShortRecordHasNoStackLines) {
    tStatus status;
    status.structSize = nQVBRIXS100_tStatus_kReleaseSize1;
    status.code = -52005;
    char buffer[256];
    ASSERT_GT(status.formatContents(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "\ntStatus contents:\n\tcode = -52005\n\tcomponent name = \n"
                         "\tfile name: \n\tline number = 0\n\tstack trace:\n");
}

// A record filled in elsewhere (a host's) may use its name fields to the
// last byte, with no terminator: the report shows each field and stops there.
TEST(StatusReport, namesWithoutTerminatorEndAtTheirFields) {
    tStatus status;
    // The reserved byte after the file name included, so that the record's
    // bytes are all known.
    std::memset(static_cast<nQVBRIXS100_tStatus*>(&status), 0, sizeof(nQVBRIXS100_tStatus));
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    status.code = -52003;
    // Copies the ten letters without the literal's NUL. Reading on past the field would run into
    // the 'f' bytes of the file name.
    std::memcpy(status.componentName, "ABCDEFGHIJ", sizeof status.componentName);
    std::memset(status.fileName, 'f', sizeof status.fileName);
    status.lineNumber = 7;
    char buffer[1024];
    ASSERT_GT(status.formatContents(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), "\ntStatus contents:\n\tcode = -52003\n"
                                   "\tcomponent name = ABCDEFGHIJ\n\tfile name: " +
                                       std::string(101, 'f') +
                                       "\n\tline number = 7\n\tstack trace:\n\t\t0x00000000\n");
}

TEST(StatusReport, longestReportFitsAndStackEndsAtZero) {
    tStatus status;
    // Every part is at its widest: 9 and 100 characters for the names, a ten-digit line number
    // and, below, ten nonzero stack entries.
    status.setCode(-52021, "component", std::string(100, 'p').c_str(), 4294967295u);
    for (std::uint32_t i = 0; i < 10; ++i) {
        status.stackTrace[i] = 0xFFFFFFF0u + i;
    }
    char buffer[1024];
    const int length = status.formatContents(buffer, sizeof buffer);
    ASSERT_GT(length, 0);
    EXPECT_LT(length, 400);
    // Ten entries, none of them 0: the report ends with the tenth.
    const std::string full(buffer);
    const std::string lastLines = "\t\t0xfffffff8\n\t\t0xfffffff9\n";
    ASSERT_GE(full.size(), lastLines.size());
    EXPECT_EQ(full.substr(full.size() - lastLines.size()), lastLines);

    // A zero entry ends the list but is itself printed, so entries 0 to 2 appear and 0xfffffff3
    // does not.
    status.stackTrace[2] = 0;
    status.formatContents(buffer, sizeof buffer);
    const std::string text(buffer);
    EXPECT_NE(text.find("\t\t0xfffffff1\n\t\t0x00000000\n"), std::string::npos);
    EXPECT_EQ(text.find("0xfffffff3"), std::string::npos);
}

TEST(StatusReport, tooSmallBufferYieldsMinusOneAndStaysTerminated) {
    tStatus status;
    status.setCode(-52000, "qvdorvaxu", kFile, 508);
    char full[1024];
    const int length = status.formatContents(full, sizeof full);
    ASSERT_GT(length, 0);
    // A size equal to the length is still one byte short, because the NUL needs length + 1.
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{10}, std::size_t{35}, static_cast<std::size_t>(length)}) {
        // The extra byte at index size is a guard: it must still be '#' afterwards.
        std::vector<char> buffer(size + 1, '#');
        EXPECT_EQ(status.formatContents(buffer.data(), size), -1) << size;
        EXPECT_EQ(buffer[size], '#') << "written past the buffer at size " << size;
        EXPECT_LT(std::strlen(buffer.data()), size);
    }
    std::vector<char> exact(static_cast<std::size_t>(length) + 1);
    EXPECT_EQ(status.formatContents(exact.data(), exact.size()), length);
    // No room even for the NUL: nothing is written.
    char untouched = '#';
    EXPECT_EQ(status.formatContents(&untouched, 0), -1);
    EXPECT_EQ(untouched, '#');
}

// The fixture's reset keeps text printed by earlier tests out of the output compared here.
class DebugPrintf : public tSimulatedTest {};

TEST_F(DebugPrintf, writesTheFormattedText) {
    nQVBRIXS100_printf("CreateMutex failed with OS status %u\n", 8u);
    EXPECT_EQ(nSimulation::takeDebugOutput(), "CreateMutex failed with OS status 8\n");
}

TEST_F(DebugPrintf, cutsLongTextsInsideItsBuffer) {
    const std::string text(3000, 'x');
    nQVBRIXS100_printf("%s", text.c_str());
    // 1023 characters are what a 1024-byte buffer holds beside its NUL. The rest is dropped
    // without a mark, unlike in tracef.
    EXPECT_EQ(nSimulation::takeDebugOutput(), std::string(1023, 'x'));
}
