// SPDX-License-Identifier: MIT
#include "protons/status/win32U/translateWin32Status.h"
#include "tests/unit/traceAtProcess.h"

#include <string>
#include <vector>

using nQVDORVAX_1_3::nQVBRIX000::translateOSFailure;
using nQVDORVAX_1_3::nQVBRIX000::translateOSToPALStatus;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;

// Checks how Win32 error numbers become status codes and what trace line each translation writes.
// The fixture's helper starts from a fresh status, translates with a fixed caller position, and
// takes the traced pieces, so the next call sees only its own line. It returns the status for the
// tests' own checks. The tests cover the number table and its default, which code wins when the
// status already holds one, and the variant for calls known to have failed.
class Translation : public tProcessTraceTest {
protected:
    // Translates into a fresh status and checks the line it traced.
    tStatus translate(std::uint32_t win32Status, const std::string& expectedMessage) {
        tStatus status;
        translateOSToPALStatus(win32Status, status, "protons/driver/caller.cpp", 77);
        const std::vector<std::string> pieces = capture.takePieces();
        EXPECT_EQ(pieces.size(), 1u);
        // EXPECT_EQ does not stop the test, so an empty capture must not be indexed here.
        const std::string line = pieces.empty() ? "" : pieces[0];
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix check.
        EXPECT_EQ(line.rfind("[qvdorvaxu--", 0), 0u) << line;
        EXPECT_NE(line.find("--translateWin32Status.cpp"), std::string::npos) << line;
        EXPECT_EQ(messageOf(line), expectedMessage + "\n");
        return status;
    }
};

TEST_F(Translation, everyRowAndTheDefault) {
    const std::pair<std::uint32_t, std::int32_t> rows[] = {
        {0, 0},        {997, 52011},   {8, -52000},    {1450, -52000}, {50, -52002},
        {1, -52002},   {31, -52003},   {1117, -52003}, {87, -52005},   {2, -52006},
        {121, -52007}, {1359, -52008}, {5, -52009},    {21, -52010},   {1617, -52020},
        {38, -52012},  {122, -52019},  {639, -52021},  {183, -52013},
    };
    // The trace shows the number in bare lowercase hex: 997 must appear as "3e5" and its result as
    // "52011" in decimal.
    for (const auto& row : rows) {
        char hexNumber[16];
        std::snprintf(hexNumber, sizeof hexNumber, "%x", row.first);
        const tStatus status = translate(
            row.first,
            std::string("translateOSToPALStatus(): win32Status: ") + hexNumber +
                " from protons/driver/caller.cpp:77 => brixStatus: " + std::to_string(row.second));
        EXPECT_EQ(status.getCode(), row.second) << row.first;
        // A fresh status translated from 0 gets no position checks; the other rows, the warning
        // 52011 included, must carry the caller's.
        if (row.second != 0) {
            EXPECT_STREQ(status.getFileName(), "protons/driver/caller.cpp");
            EXPECT_EQ(status.getLineNumber(), 77u);
            EXPECT_STREQ(status.getComponentName(), "qvdorvaxu");
        }
    }
    // Numbers without a row, among them 996 just below the mapped 997 and the largest 32-bit
    // value, share one code and a differently worded line.
    for (const std::uint32_t unmapped : {6u, 3u, 996u, 0xFFFFFFFFu}) {
        char hexNumber[16];
        std::snprintf(hexNumber, sizeof hexNumber, "%x", unmapped);
        const tStatus status = translate(unmapped, std::string("Unmapped status was ") + hexNumber +
                                                       ", from protons/driver/caller.cpp:77");
        EXPECT_EQ(status.getCode(), kStatusHardwareFault) << unmapped;
        EXPECT_EQ(status.getLineNumber(), 77u);
    }
}

TEST_F(Translation, precedenceWithWhatTheStatusHolds) {
    struct tCase {
        std::int32_t held;
        std::uint32_t win32Status;
        std::int32_t after;
        // True when the record must name the later call's file, false when it must keep the
        // earlier one.
        bool newPosition;
    };
    const tCase cases[] = {
        {-52006, 5, -52006, false}, // an error stays
        {52011, 5, -52009, true},   // a warning gives way to an error
        {52011, 0, 52011, false},   // 0 never changes a record
        {-52000, 0, -52000, false},
        {0, 997, 52011, true}, // a warning on a clean record; still not fatal
        {52011, 6, -52003, true},
    };
    for (const tCase& c : cases) {
        tStatus status;
        status.setCode(c.held, "qvdorvaxu", "earlier.cpp", 5);
        // For a held -52006, number 5 would give -52009, but both the code and "earlier.cpp" must
        // survive.
        translateOSToPALStatus(c.win32Status, status, "later.cpp", 9);
        EXPECT_EQ(status.getCode(), c.after) << c.held << " + " << c.win32Status;
        EXPECT_STREQ(status.getFileName(),
                     c.newPosition ? "later.cpp" : (c.held ? "earlier.cpp" : ""));
        // The line is written whatever the record held.
        EXPECT_EQ(capture.takePieces().size(), 1u);
    }
}

// A call that failed is an error whatever number it left, and its line names
// the code the status is given, not the table's success or warning.
TEST_F(Translation, aFailureTracesTheCodeItSets) {
    struct tCase {
        std::int32_t held;
        std::uint32_t win32Status;
        const char* message;
        std::int32_t after;
    };
    const tCase cases[] = {
        {0, 0, "translateOSToPALStatus(): win32Status: 0 from later.cpp:9 => brixStatus: -52003",
         kStatusHardwareFault},
        {0, 997,
         "translateOSToPALStatus(): win32Status: 3e5 from later.cpp:9 => brixStatus: -52003",
         kStatusHardwareFault},
        {52011, 0,
         "translateOSToPALStatus(): win32Status: 0 from later.cpp:9 => brixStatus: -52003",
         kStatusHardwareFault},
        {0, 5, "translateOSToPALStatus(): win32Status: 5 from later.cpp:9 => brixStatus: -52009",
         kStatusAccessDenied},
        {0, 6, "Unmapped status was 6, from later.cpp:9", kStatusHardwareFault},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.message);
        tStatus status;
        status.setCode(c.held, "qvdorvaxu", "earlier.cpp", 5);
        // Number 997 shows the difference from translateOSToPALStatus: there it gives the warning
        // 52011, here -52003 in both record and trace. A number with an error row, such as 5,
        // keeps its own code.
        translateOSFailure(c.win32Status, status, "later.cpp", 9);
        EXPECT_EQ(status.getCode(), c.after);
        EXPECT_STREQ(status.getFileName(), "later.cpp");
        EXPECT_EQ(status.getLineNumber(), 9u);
        const std::vector<std::string> pieces = capture.takePieces();
        // Must be an ASSERT, because pieces[0] is read next.
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(messageOf(pieces[0]), std::string(c.message) + "\n");
    }
}
