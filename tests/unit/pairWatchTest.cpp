// SPDX-License-Identifier: MIT
// What qvpxie watch reports from scan to scan: the modules that came and
// went, status changes, and the line it prints for them.
#include "tools/qvpxie/pairWatch.h"
#include "tests/unit/attachedLibrary.h"

#include <regex>
#include <string>
#include <vector>

using nWatch::changeLine;
using nWatch::compareScans;
using nWatch::scanPair;
using nWatch::tChange;
using nWatch::tModuleName;
using nWatch::tScan;

namespace {

const tModuleName kFirst{"1 0 0 0 #1", "PXI0::1-0.0::INSTR"};
const tModuleName kSecond{"2 0 0 0 #2", "PXI0::2-0.0::INSTR"};

class PairWatch : public tAttachedLibraryTest {};

} // namespace

TEST(PairWatchChanges, modulesThatCameAndWentAndStatusChanges) {
    struct tCase {
        const char* label;
        tScan before;
        std::vector<tModuleName> lastGood;
        tScan after;
        bool statusChanged;
        std::vector<tModuleName> added;
        std::vector<tModuleName> removed;
    };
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
        const tChange change = compareScans(c.before, c.lastGood, c.after);
        EXPECT_EQ(change.statusChanged, c.statusChanged);
        EXPECT_EQ(change.added, c.added);
        EXPECT_EQ(change.removed, c.removed);
        EXPECT_EQ(change.any(), c.statusChanged || !c.added.empty() || !c.removed.empty());
    }
}

TEST(PairWatchChanges, linesSayWhatChanged) {
    const std::string time = "2026-12-23T16:05:26.123Z";
    tChange change;
    change.added = {kSecond};
    change.removed = {kFirst};
    const tScan scan{0, {kSecond, kSecond}};
    EXPECT_EQ(changeLine(time, "ACME", "X-1", change, scan, "kStatusSuccess", false),
              time + "  ACME / X-1: 2 modules; added 2 0 0 0 #2 (PXI0::2-0.0::INSTR); removed "
                     "1 0 0 0 #1 (PXI0::1-0.0::INSTR)");
    EXPECT_EQ(changeLine(time, "ACME", "X-1", change, scan, "kStatusSuccess", true),
              "{\"time\": \"" + time +
                  "\", \"manufacturer\": \"ACME\", \"device\": \"X-1\", \"status\": 0, "
                  "\"statusName\": \"kStatusSuccess\", \"count\": 2, \"added\": [{\"name\": \"2 0 "
                  "0 0 #2\", \"resourceName\": \"PXI0::2-0.0::INSTR\"}], \"removed\": [{\"name\": "
                  "\"1 0 0 0 #1\", \"resourceName\": \"PXI0::1-0.0::INSTR\"}]}");
    const tScan failed{-52020, {}};
    tChange failure;
    failure.statusChanged = true;
    EXPECT_EQ(changeLine(time, "ACME", "X-1", failure, failed, "kStatusDeviceRemoved", false),
              time + "  ACME / X-1: the scan failed with -52020 (kStatusDeviceRemoved)");
    EXPECT_EQ(changeLine(time, "ACME", "X-1", failure, failed, "kStatusDeviceRemoved", true),
              "{\"time\": \"" + time +
                  "\", \"manufacturer\": \"ACME\", \"device\": \"X-1\", \"status\": -52020, "
                  "\"statusName\": \"kStatusDeviceRemoved\"}");
    EXPECT_TRUE(std::regex_match(nWatch::timeNow(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
}

// Through the exports: a module taken out of the chassis between two scans
// is reported removed.
TEST_F(PairWatch, scansThePairThroughTheExports) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    addAnsweringModule(1, "ACME", "X-1", 2);
    const tScan before =
        scanPair(PXISA_PeripheralModule_GetCount, PXISA_PeripheralModule_GetName, "acme", "x-1");
    EXPECT_EQ(before.status, kStatusSuccess);
    EXPECT_EQ(before.modules, (std::vector<tModuleName>{{moduleName(1), "PXI0::18-0.0::INSTR"},
                                                        {moduleName(2), "PXI0::18-0.0::INSTR"}}));
    nSimulation::setPresent(0, false);
    const tScan after =
        scanPair(PXISA_PeripheralModule_GetCount, PXISA_PeripheralModule_GetName, "ACME", "X-1");
    const tChange change = compareScans(before, before.modules, after);
    EXPECT_EQ(change.removed, std::vector<tModuleName>{before.modules[0]});
    EXPECT_TRUE(change.added.empty());
    capture.takePieces();
}
