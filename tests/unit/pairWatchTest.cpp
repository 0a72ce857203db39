// SPDX-License-Identifier: MIT
// What qvpxie watch reports from scan to scan: the modules that came and
// went, status changes, and the line it prints for them.
#include "qvpxie/pairWatch.h"
#include "tests/unit/attachedLibrary.h"

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

using nWatch::compareScans;
using nWatch::scanPair;
using nWatch::tChange;
using nWatch::tModuleName;
using nWatch::tScan;

namespace {

// The texts match what nameAllButTheSecond prints for index 1, and kSecond's match index 2. The
// two differ in both fields, so a mix-up shows whichever field is compared.
const tModuleName kFirst{"1 0 0 0 #1", "PXI0::1-0.0::INSTR"};
const tModuleName kSecond{"2 0 0 0 #2", "PXI0::2-0.0::INSTR"};

// Just the tests that go through the exports use this fixture; the others feed plain values to the
// functions and need no simulated machine.
class PairWatch : public tAttachedLibraryTest {};

// A pair of three modules whose second is gone by the time GetName asks for
// it, as when another thread's scan replaced the directory in between.
int QVDORVAXU_CALL countThree(const char*, const char*, unsigned int* count) {
    *count = 3;
    // The call succeeds and promises three names, so the failure first shows in the GetName calls
    // that follow.
    return kStatusSuccess;
}

// It has GetName's signature, so scanPair takes it in place of the export. Both buffers belong to
// the caller.
int QVDORVAXU_CALL nameAllButTheSecond(const char*, const char*, int index, char* name,
                                       char* resourceName) {
    // Module indexes count from 1. Indexes 1 and 3 would still be named, so a scan that merely
    // skipped the failure would return two modules, which the test would notice.
    if (index == 2) {
        return kStatusResourceNotFound;
    }
    // The limits are GetName's buffer sizes with the NUL included. For index 1 this gives "1 0 0 0
    // #1" and "PXI0::1-0.0::INSTR", well within them.
    std::snprintf(name, 38, "%d 0 0 0 #%d", index, index);
    std::snprintf(resourceName, 25, "PXI0::%d-0.0::INSTR", index);
    return kStatusSuccess;
}

} // namespace

// compareScans works on values alone, so scans are written out here as a status and a list of
// modules.
TEST(PairWatchChanges, modulesThatCameAndWentAndStatusChanges) {
    // lastGood stands apart from before because a failed scan carries no modules: the status is
    // compared with before, the modules with lastGood.
    struct tCase {
        const char* label;
        tScan before;
        std::vector<tModuleName> lastGood;
        tScan after;
        bool statusChanged;
        std::vector<tModuleName> added;
        std::vector<tModuleName> removed;
    };
    // Modules are compared by how often they occur, not by place: one kFirst against two gives one
    // added, while a swapped order gives nothing. A failed scan has an empty list, yet removed
    // stays empty; otherwise a passing fault would report the whole chassis as gone. A failure
    // with another code, -52003 then -52020, is still a status change.
    const tCase cases[] = {
        {"nothing changed", {0, {kFirst}}, {kFirst}, {0, {kFirst}}, false, {}, {}},
        {"one came", {0, {kFirst}}, {kFirst}, {0, {kFirst, kSecond}}, false, {kSecond}, {}},
        {"one went",
         {0, {kFirst, kSecond}},
         {kFirst, kSecond},
         {0, {kSecond}},
         false,
         {},
         {kFirst}},
        {"a twin came", {0, {kFirst}}, {kFirst}, {0, {kFirst, kFirst}}, false, {kFirst}, {}},
        {"the order changed",
         {0, {kFirst, kSecond}},
         {kFirst, kSecond},
         {0, {kSecond, kFirst}},
         false,
         {},
         {}},
        {"the scan failed", {0, {kFirst}}, {kFirst}, {-52003, {}}, true, {}, {}},
        {"it failed again alike", {-52003, {}}, {kFirst}, {-52003, {}}, false, {}, {}},
        {"it fails otherwise", {-52003, {}}, {kFirst}, {-52020, {}}, true, {}, {}},
        // Back after a failure: compared with the last scan that succeeded.
        {"it succeeds again", {-52003, {}}, {kFirst}, {0, {kFirst, kSecond}}, true, {kSecond}, {}},
        {"a warning", {0, {kFirst}}, {kFirst}, {52011, {kFirst}}, true, {}, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A case with a failed before still passes a filled lastGood: from -52003 back to kFirst
        // and kSecond, just kSecond counts as added.
        const tChange change = compareScans(c.before, c.lastGood, c.after);
        EXPECT_EQ(change.statusChanged, c.statusChanged);
        EXPECT_EQ(change.added, c.added);
        EXPECT_EQ(change.removed, c.removed);
        // any() has to agree with the three parts. It is false for "nothing changed", "the order
        // changed" and "it failed again alike", where there is nothing to print.
        EXPECT_EQ(change.any(), c.statusChanged || !c.added.empty() || !c.removed.empty());
    }
}

TEST(PairWatchRecords, theStateFirstThenOneRecordPerEvent) {
    const std::string time = "2026-12-23T16:05:26.123Z";
    // The manufacturer holds a two-byte UTF-8 letter, which has to come out unchanged in the text
    // lines and in the JSON alike.
    const nWatch::tWatchedPair pair{"M\xc3\xbcller", "X-1", 200};
    const tScan two{0, {kFirst, kSecond}};
    EXPECT_EQ(nWatch::stateLine(time, pair, two, false),
              time + "  M\xc3\xbcller / X-1: watching every 200 ms; 2 modules: 1 0 0 0 #1 "
                     "(PXI0::1-0.0::INSTR), 2 0 0 0 #2 (PXI0::2-0.0::INSTR)");
    // The last argument selects JSON. The comparison is on the whole string, so the order of the
    // fields and the blanks between them are part of what is fixed here.
    EXPECT_EQ(nWatch::stateLine(time, pair, two, true),
              "{\"time\": \"" + time +
                  "\", \"kind\": \"state\", \"manufacturer\": \"M\xc3\xbcller\", \"device\": "
                  "\"X-1\", \"intervalMs\": 200, \"modules\": [{\"name\": \"1 0 0 0 #1\", "
                  "\"resourceName\": \"PXI0::1-0.0::INSTR\"}, {\"name\": \"2 0 0 0 #2\", "
                  "\"resourceName\": \"PXI0::2-0.0::INSTR\"}], \"status\": 0, \"statusName\": "
                  "\"kStatusSuccess\", \"count\": 2}");
    // Used below both as the scan after a good one and as the scan before a recovery.
    const tScan failed{-52003, {}};
    // With a negative status the line names the failure where it would otherwise give the number
    // of modules and their list.
    EXPECT_EQ(nWatch::stateLine(time, pair, failed, false),
              time + "  M\xc3\xbcller / X-1: watching every 200 ms; the scan fails with -52003 "
                     "(kStatusHardwareFault)");

    // The expected JSON records are put together from these pieces: start, the quoted kind, names,
    // a module where the event has one, then the status. start therefore ends just before the
    // kind.
    const std::string start = "{\"time\": \"" + time + "\", \"kind\": ";
    const std::string names = ", \"manufacturer\": \"M\xc3\xbcller\", \"device\": \"X-1\"";
    const std::string first = ", \"module\": {\"name\": \"1 0 0 0 #1\", \"resourceName\": "
                              "\"PXI0::1-0.0::INSTR\"}";
    const std::string second = ", \"module\": {\"name\": \"2 0 0 0 #2\", \"resourceName\": "
                               "\"PXI0::2-0.0::INSTR\"}";
    // The ending of records whose later scan succeeded with two modules. The count is that of the
    // scan after the change, also in a removed record.
    const std::string twoAfter =
        ", \"status\": 0, \"statusName\": \"kStatusSuccess\", \"count\": 2}";
    // text and json list the same events in the same order, one string for each line printed.
    struct tCase {
        const char* label;
        tScan before;
        tScan after;
        std::vector<std::string> text;
        std::vector<std::string> json;
    };
    // From kFirst to twice kSecond come three records: two alike for the twins, then the removal,
    // each with the count 2. On a recovery the status record precedes the added modules. The
    // failure record has no count, as a failed scan has nothing to count.
    const tCase cases[] = {
        {"two came, one went",
         {0, {kFirst}},
         {0, {kSecond, kSecond}},
         {time + "  M\xc3\xbcller / X-1: added 2 0 0 0 #2 (PXI0::2-0.0::INSTR); 2 modules",
          time + "  M\xc3\xbcller / X-1: added 2 0 0 0 #2 (PXI0::2-0.0::INSTR); 2 modules",
          time + "  M\xc3\xbcller / X-1: removed 1 0 0 0 #1 (PXI0::1-0.0::INSTR); 2 modules"},
         {start + "\"added\"" + names + second + twoAfter,
          start + "\"added\"" + names + second + twoAfter,
          start + "\"removed\"" + names + first + twoAfter}},
        {"the scan failed",
         {0, {kFirst}},
         failed,
         {time + "  M\xc3\xbcller / X-1: the scan fails with -52003 (kStatusHardwareFault)"},
         {start + "\"scan failed\"" + names +
          ", \"status\": -52003, \"statusName\": \"kStatusHardwareFault\"}"}},
        {"the scan recovered with a module more",
         failed,
         two,
         {time + "  M\xc3\xbcller / X-1: scan recovered; 2 modules",
          time + "  M\xc3\xbcller / X-1: added 2 0 0 0 #2 (PXI0::2-0.0::INSTR); 2 modules"},
         {start + "\"scan recovered\"" + names + twoAfter,
          start + "\"added\"" + names + second + twoAfter}},
        {"a warning",
         two,
         {52011, {kFirst, kSecond}},
         {time + "  M\xc3\xbcller / X-1: status changed; 2 modules, warning 52011 "
                 "(kStatusIOPending)"},
         {start + "\"status changed\"" + names +
          ", \"status\": 52011, \"statusName\": \"kStatusIOPending\", \"count\": 2}"}},
        {"nothing changed", two, two, {}, {}},
    };
    // Both output forms are made from one tChange, so they cannot differ in which events they were
    // given.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<tModuleName> lastGood = {kFirst};
        // A scan serves as the last good one unless its status is negative. The warning 52011 is
        // positive and its modules count; after -52003 the list with kFirst is taken instead,
        // which leaves kSecond as the one added.
        const tChange change =
            compareScans(c.before, c.before.status < 0 ? lastGood : c.before.modules, c.after);
        // before and after are both passed besides the change, because the changed status is
        // worded by where it came from: -52003 to 0 is "scan recovered", 0 to 52011 is "status
        // changed".
        EXPECT_EQ(nWatch::eventLines(time, pair, c.before, change, c.after, false), c.text);
        EXPECT_EQ(nWatch::eventLines(time, pair, c.before, change, c.after, true), c.json);
    }
    // The clock's value can't be foretold, so just the form is checked. regex_match has to match
    // the whole text, so extra characters at either end fail too.
    EXPECT_TRUE(std::regex_match(nWatch::timeNow(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
}

TEST(PairWatchRecords, theTimeToTheMillisecond) {
    using std::chrono::milliseconds;
    // Milliseconds since the Unix epoch, with UTC text. -1 needs rounding down to the previous
    // second: cutting toward zero would leave second 0 and a negative remainder. 946684799999 is
    // 10957 days of 86400000 ms less one, the last millisecond before 2000.
    const struct {
        long long sinceEpoch;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {1999, "1970-01-01T00:00:01.999Z"}, // cut, not rounded
        {946684799999, "1999-12-31T23:59:59.999Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"}, // a leap century
        {951868800000, "2000-03-01T00:00:00.000Z"},
        {1675166400000, "2023-01-31T12:00:00.000Z"},
        {1735689599999, "2024-12-31T23:59:59.999Z"}, // the 366th day
        {1782864000000, "2026-07-01T00:00:00.000Z"}, // after a month of 30 days
        {1798041926123, "2026-12-23T16:05:26.123Z"},
        {2147483648000, "2038-01-19T03:14:08.000Z"}, // past 32 bits of seconds
        {4107542399999, "2100-02-28T23:59:59.999Z"}, // a century without a leap day
        {4107542400000, "2100-03-01T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        // The tick of system_clock is up to the library, so the milliseconds are cast to its
        // duration before the time point is made.
        EXPECT_EQ(nWatch::timeText(std::chrono::system_clock::time_point(
                      std::chrono::duration_cast<std::chrono::system_clock::duration>(
                          milliseconds(c.sinceEpoch)))),
                  c.text);
    }
}

// A watch over a run of scans reports each change once, at the scan that
// made it: the time field names the scan.
TEST(PairWatchRecords, eachChangeIsReportedOnce) {
    const nWatch::tWatchedPair pair{"ACME", "X-1", 200};
    const tScan one{0, {kFirst}};
    const tScan two{0, {kFirst, kSecond}};
    const tScan failed{-52003, {}};
    const tScan warned{52011, {kFirst}};
    // Scans 2, 4 and 8 repeat the scan before them and must stay silent. Scan 5 brings back the
    // modules of scan 2, the last good one before the failures, so it reports the recovery without
    // any module added.
    const tScan scans[] = {two, one, one, failed, failed, one, warned, two, two};
    // The watch itself remembers the earlier scans; the test hands over just the newest one.
    nWatch::tPairWatch watch(pair, false);
    std::vector<std::string> lines = {watch.start("scan 0", scans[0])};
    // Scan 0 went to start, so the loop begins at 1. The time argument is free text, which lets
    // the scan's number show up in its lines.
    for (std::size_t i = 1; i < sizeof scans / sizeof scans[0]; ++i) {
        for (const std::string& line : watch.next("scan " + std::to_string(i), scans[i])) {
            lines.push_back(line);
        }
    }
    const std::string second = "2 0 0 0 #2 (PXI0::2-0.0::INSTR)";
    // Scan 7 gives two lines: the warning ends and kSecond comes back. The warning of scan 6 does
    // not hide its module, which is why kFirst is not reported as added again.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "scan 0  ACME / X-1: watching every 200 ms; 2 modules: 1 0 0 0 #1 "
                         "(PXI0::1-0.0::INSTR), " +
                             second,
                         "scan 1  ACME / X-1: removed " + second + "; 1 module",
                         "scan 3  ACME / X-1: the scan fails with -52003 (kStatusHardwareFault)",
                         "scan 5  ACME / X-1: scan recovered; 1 module",
                         "scan 6  ACME / X-1: status changed; 1 module, warning 52011 "
                         "(kStatusIOPending)",
                         "scan 7  ACME / X-1: status changed; 2 modules",
                         "scan 7  ACME / X-1: added " + second + "; 2 modules",
                     }));
}

// A watch that starts on a failed scan reports nothing until the scan
// succeeds again.
TEST(PairWatchRecords, aWatchThatStartsOnAFailedScan) {
    const tScan failed{-52003, {}};
    // No scan has succeeded yet, so the modules to compare with are none.
    nWatch::tPairWatch watch({"ACME", "X-1", 200}, false);
    EXPECT_EQ(watch.start("scan 0", failed),
              "scan 0  ACME / X-1: watching every 200 ms; the scan fails with -52003 "
              "(kStatusHardwareFault)");
    EXPECT_TRUE(watch.next("scan 1", failed).empty());
    // Compared with no modules, whatever the first good scan finds is reported as added, after the
    // line for the recovery.
    EXPECT_EQ(watch.next("scan 2", {0, {kFirst}}),
              (std::vector<std::string>{"scan 2  ACME / X-1: scan recovered; 1 module",
                                        "scan 2  ACME / X-1: added 1 0 0 0 #1 "
                                        "(PXI0::1-0.0::INSTR); 1 module"}));
}

// A GetName that fails in the middle of a scan makes it a failed scan with
// GetName's status and no modules: none of a directory that changed.
TEST(PairWatchRecords, aNameThatFailsMidScanFailsTheScan) {
    // The count of three arrives with success, then index 2 fails. The scan must take that status
    // and drop names it may already hold.
    const tScan scan = scanPair(countThree, nameAllButTheSecond, "ACME", "X-1");
    EXPECT_EQ(scan.status, kStatusResourceNotFound);
    EXPECT_TRUE(scan.modules.empty());
}

// Through the exports: a module taken out of the chassis between two scans
// is reported removed.
TEST_F(PairWatch, scansThePairThroughTheExports) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    addAnsweringModule(1, "ACME", "X-1", 2);
    // The pair is asked for in lower case here and in upper case below: both have to find the same
    // modules, or the comparison would report false changes.
    const tScan before =
        scanPair(PXISA_PeripheralModule_GetCount, PXISA_PeripheralModule_GetName, "acme", "x-1");
    EXPECT_EQ(before.status, kStatusSuccess);
    // Both modules have the same resource name, so it is the descriptive name that tells them
    // apart.
    EXPECT_EQ(before.modules, (std::vector<tModuleName>{{moduleName(1), "PXI0::18-0.0::INSTR"},
                                                        {moduleName(2), "PXI0::18-0.0::INSTR"}}));
    // Takes module 0 out while module 1 stays. The second scan must notice this by itself, as no
    // refresh is asked for in between.
    nSimulation::setPresent(0, false);
    const tScan after =
        scanPair(PXISA_PeripheralModule_GetCount, PXISA_PeripheralModule_GetName, "ACME", "X-1");
    const tChange change = compareScans(before, before.modules, after);
    // Exactly one entry, with both of its names as the earlier scan read them.
    EXPECT_EQ(change.removed, std::vector<tModuleName>{before.modules[0]});
    EXPECT_TRUE(change.added.empty());
    capture.takePieces();
}

// The longest names the exports give fill GetName's buffers of 38 and 25
// bytes.
TEST_F(PairWatch, takesTheLongestNames) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    // Replaces the identity answer with 24 bytes of 0xFF, so the numbers in both names take as
    // many digits as they can.
    nSimulation::setAnswer(modulePath(0), 0x226000,
                           nSimulation::answerAtOnce(std::string(24, '\xff')));
    const tScan scan =
        scanPair(PXISA_PeripheralModule_GetCount, PXISA_PeripheralModule_GetName, "ACME", "X-1");
    EXPECT_EQ(scan.status, kStatusSuccess);
    // The descriptive name has 19 characters for the four groups, a blank, the '#' and 16 digits:
    // 37, and 38 with the NUL. The resource name has 24, and 25 with the NUL. Either buffer is
    // filled to its last byte.
    EXPECT_EQ(scan.modules, (std::vector<tModuleName>{{"ffff ffff ffff ffff #ffffffffffffffff",
                                                       "PXI0::255-255.255::INSTR"}}));
    capture.takePieces();
}
