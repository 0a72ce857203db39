// SPDX-License-Identifier: MIT
#include "source/libraryLifetime.h"
#include "tests/unit/captureDestination.h"
#include "tests/unit/simulatedTest.h"
#include "tests/unit/traceAtProcess.h"
#include "trace/iTraceable.h"
#include "trace/tTrace.h"
#include "trace/tTraceScope.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using nQVDORVAX_1_3::nQVBRIX000::hex;
using nQVDORVAX_1_3::nQVBRIX000::inBase;
using nQVDORVAX_1_3::nQVBRIX000::iTraceable;
using nQVDORVAX_1_3::nQVBRIX000::tByteRun;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using nQVDORVAX_1_3::nQVBRIX000::tTrace;
using nQVDORVAX_1_3::nQVBRIX000::tTraceScope;
using nSimulation::tOperation;

namespace {

// Checks the trace: appended text gathers in a buffer and goes to the destination in pieces, when
// the buffer is full or an append contains a line feed. Each test gets a fresh trace and a
// capturing destination, declared first so that it outlives the trace pointing at it. A line runs
// from beginLine, which writes the prefix and enters the lock if one is ready, to endLine, which
// adds the line feed and undoes what its own beginLine did, so the calls must pair up. The last
// test uses the process-wide trace instead.
class Trace : public tSimulatedTest {
protected:
    tCaptureDestination capture;
    tTrace trace{&capture};

    // A trace whose lines carry nothing but what is appended.
    void noPrefix() {
        // Fixed width with width 0 is already enough to suppress the prefix. The pieces compared
        // in the tests then begin with the appended text itself.
        trace.setFixedWidth(true);
        trace.setPrefixWidth(0);
        trace.setShowComponentName(false);
        trace.setShowLineNumber(false);
        trace.setShowFileName(false);
    }
    // Writes one complete line and takes the captured text, so consecutive calls do not see each
    // other's output. The 105 shows up in the prefix only when the tag is switched on; the final 0
    // marks a line that neither opens nor closes a scope.
    std::string line(const char* fileName, std::uint32_t lineNumber, const char* message) {
        trace.beginLine("qvdorvaxu", lineNumber, fileName, 105, 0) << message;
        trace.endLine();
        return capture.takeText();
    }
};

// The prefix a line of this file gets with the initial switches.
std::string prefixHere(std::uint32_t lineNumber) {
    return expectedPrefix("traceTest.cpp", lineNumber);
}

} // namespace

TEST_F(Trace, initialSwitches) {
    EXPECT_TRUE(trace.getEnabled());
    EXPECT_TRUE(trace.getShowComponentName());
    EXPECT_FALSE(trace.getShowVersion());
    EXPECT_TRUE(trace.getShowLineNumber());
    EXPECT_TRUE(trace.getShowFileName());
    EXPECT_FALSE(trace.getShowFullPath());
    EXPECT_FALSE(trace.getShowTime());
    EXPECT_FALSE(trace.getShowTag());
    EXPECT_FALSE(trace.getShowThreadId());
    EXPECT_FALSE(trace.isLockReady());
    EXPECT_TRUE(trace.getIndentScopes());
    EXPECT_TRUE(trace.getFixedWidth());
    // A width of 50 stands for 49 characters of fields and padding, followed by "] ".
    EXPECT_EQ(trace.getPrefixWidth(), 50u);
    EXPECT_EQ(trace.getIndentLevel(), 0);
    EXPECT_EQ(trace.getDestination(), &capture);
}

TEST_F(Trace, prefixShowsTheLastPathElementPaddedTo49) {
    // The fields "[qvdorvaxu--442--tDeviceFinder" take 30 characters, so 19 dashes fill up to 49.
    // Both kinds of slash count as separators, whatever the platform.
    EXPECT_EQ(line("protons\\driver\\win32U\\tDeviceFinder", 442, "text"),
              "[qvdorvaxu--442--tDeviceFinder-------------------] text\n");
    EXPECT_EQ(line("protons/driver/win32U/tDeviceProxy", 112, "text"),
              "[qvdorvaxu--112--tDeviceProxy--------------------] text\n");
    // A separator in first position only, or none, shows the path whole.
    EXPECT_EQ(line("/abc", 1, "x"), expectedPrefix("/abc", 1) + "x\n");
    // Our own position, as a call site passes it.
    const std::uint32_t here = __LINE__;
    // Only the last path element is shown, so the result does not depend on the directory the
    // compiler was given in __FILE__.
    trace.beginLine("qvdorvaxu", here, __FILE__, 105, 0) << "message";
    trace.endLine();
    EXPECT_EQ(capture.takeText(), prefixHere(here) + "message\n");
    trace.setShowFullPath(true);
    EXPECT_EQ(line("a\\b", 7, "x"), expectedPrefix("a\\b", 7) + "x\n");
}

TEST_F(Trace, prefixWithEveryFieldIsCutAt49) {
    trace.setShowVersion(true);
    trace.setShowThreadId(true);
    trace.setShowTime(true);
    trace.setShowTag(true);
    trace.setShowFullPath(true);
    // The time field counts these ticks, not milliseconds: 1000 / 15.625 = 64, the number looked
    // for in the wide prefix below.
    nSimulation::setTickCount(1000); // 64 ticks of 15.625 ms
    const std::string text = line("source/pxiePeripheralModuleDriver.cpp", 4242, "m");
    const std::string full = "[qvdorvaxu--v1.0--4242--source/pxiePeripheralModuleDriver.cpp--0x";
    // The cut falls inside the file name, and the closing "] " is still added after it, so
    // messages stay aligned.
    EXPECT_EQ(text, full.substr(0, 49) + "] m\n");

    // With room for all of them, every field shows in order.
    trace.setPrefixWidth(120);
    trace.setShowFullPath(false);
    const std::string wide = line("a/b.cpp", 3, "m");
    // The thread id differs from run to run, so only the text on either side of it is compared:
    // component, version, line and file before it, time and tag after it.
    EXPECT_EQ(wide.find("[qvdorvaxu--v1.0--3--b.cpp--0x"), 0u) << wide;
    EXPECT_NE(wide.find("--64--105---"), std::string::npos) << wide;
    // Width 120 gives 119 characters, then "] " and "m\n" with 2 each, 123 in all.
    EXPECT_EQ(wide.size(), 119u + 2 + 2);
}

TEST_F(Trace, prefixWithNoFieldIsSpaces) {
    trace.setShowComponentName(false);
    trace.setShowLineNumber(false);
    trace.setShowFileName(false);
    // With no field to show, the padding is spaces instead of dashes and the bracket becomes a
    // space too, so the message still starts in column 51, counted from 0.
    EXPECT_EQ(line("f.cpp", 1, "m"), std::string(49, ' ') + "  m\n");
}

TEST_F(Trace, prefixWidthAndFixedWidth) {
    // In fixed mode a width of n leaves n - 1 characters before "] ". Width 1 therefore shows the
    // bracket alone, while width 0 drops the prefix altogether.
    trace.setPrefixWidth(0);
    EXPECT_EQ(line("f.cpp", 1, "m"), "m\n");
    trace.setPrefixWidth(1);
    EXPECT_EQ(line("f.cpp", 1, "m"), "] m\n");

    trace.setFixedWidth(false);
    trace.setPrefixWidth(0);
    EXPECT_EQ(line("f.cpp", 1, "m"), "[qvdorvaxu--1--f.cpp] m\n");
    // Without fixed width the number is a minimum: the 20 characters of the fields are padded to
    // 29. At width 10 below, the longer prefix is shown whole instead of being cut.
    trace.setPrefixWidth(30);
    EXPECT_EQ(line("f.cpp", 1, "m"), "[qvdorvaxu--1--f.cpp---------] m\n");
    trace.setPrefixWidth(10);
    EXPECT_EQ(line("a-long-file-name.cpp", 123, "m"), "[qvdorvaxu--123--a-long-file-name.cpp] m\n");
}

TEST_F(Trace, longLineIsHandedOnInPiecesOf253) {
    // A prefix would take up room in the buffer and shift the places where the pieces break.
    noPrefix();
    trace.beginLine("qvdorvaxu", 1, "f", 105, 0) << std::string(600, 'a');
    trace.endLine();
    const std::vector<std::string> pieces = capture.takePieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], std::string(253, 'a'));
    EXPECT_EQ(pieces[1], std::string(253, 'a'));
    // 600 - 2 * 253 leaves 94 characters, which wait in the buffer until endLine adds the line
    // feed.
    EXPECT_EQ(pieces[2], std::string(94, 'a') + "\n");
}

// An append longer than the buffer whose only line feed comes early: the
// full buffer carries the line feed away, and the rest waits for the next
// hand-over.
TEST_F(Trace, lineFeedHandedOnWithAFullBufferFlushesNoMore) {
    noPrefix();
    trace << "ab\n" + std::string(297, 'c');
    // 3 + 297 makes 300 characters: 253 leave with the full buffer, the line feed among them, and
    // 47 stay behind until endLine.
    EXPECT_EQ(capture.takePieces(), std::vector<std::string>{"ab\n" + std::string(250, 'c')});
    trace.endLine();
    EXPECT_EQ(capture.takePieces(), std::vector<std::string>{std::string(47, 'c') + "\n"});
}

TEST_F(Trace, lineFeedInsideOneAppendFlushesTheWholeAppend) {
    noPrefix();
    trace << "first";
    EXPECT_TRUE(capture.takePieces().empty());
    trace << "one\ntwo";
    // The flush takes everything gathered so far, so "first" from the earlier append and "two"
    // from behind the line feed go out in the same piece.
    EXPECT_EQ(capture.takePieces(), std::vector<std::string>{"firstone\ntwo"});
    // The line feed is found although a NUL comes before it, because a byte run is searched by its
    // length. The destination gets a text, which ends at that NUL.
    trace << tByteRun{"a\0\nb", 4};
    EXPECT_EQ(capture.takePieces(), std::vector<std::string>{std::string("a")});
}

TEST_F(Trace, appendCountsAgainstItsLimit) {
    // The counter starts at 3 with a limit of 5, so two characters of "abcdef" fit and none of
    // "xyz". With the limit raised to 8, three more bytes fit, and the NUL counts as one of them.
    std::uint32_t counter = 3;
    trace.appendText("abcdef", 5, &counter);
    EXPECT_EQ(counter, 5u);
    trace.appendText("xyz", 5, &counter);
    EXPECT_EQ(counter, 5u);
    // The literal is split because "\045" would be read as a single octal escape.
    trace.appendBytes("12\0"
                      "45",
                      5, 8, &counter);
    EXPECT_EQ(counter, 8u);
    trace << "\n";
    // A piece reaches the destination as a text: it ends at the NUL byte.
    EXPECT_EQ(capture.takePieces(), std::vector<std::string>{"ab12"});
}

TEST_F(Trace, tracefMarksATextTooLong) {
    noPrefix();
    trace.tracef("Device found: %s", "X");
    trace.endLine();
    EXPECT_EQ(capture.takeText(), "Device found: X\n");

    const std::string long2000(2000, 'z');
    trace.tracef("%s", long2000.c_str());
    trace.endLine();
    // The mark goes in front of the text, which is then cut to the 1023 characters that fit beside
    // the NUL.
    EXPECT_EQ(capture.takeText(), "!!Formatted string exceeds kMaxTraceLine characters!!" +
                                      std::string(1023, 'z') + "\n");
    // 1024 characters are one too many for the buffer and its NUL.
    trace.tracef("%s", long2000.substr(0, 1024).c_str());
    trace.endLine();
    EXPECT_EQ(capture.takeText(), "!!Formatted string exceeds kMaxTraceLine characters!!" +
                                      std::string(1023, 'z') + "\n");
    // Exactly 1023 characters still fit.
    trace.tracef("%s", long2000.substr(0, 1023).c_str());
    trace.endLine();
    EXPECT_EQ(capture.takeText(), std::string(1023, 'z') + "\n");
}

TEST_F(Trace, valuesAppendInTheirForms) {
    noPrefix();
    struct tTraced : iTraceable {
        void traceTo(tTrace& to) const override { to << "<traced>"; }
    };
    tStatus status;
    status.setCode(-52006, "qvdorvaxu", "f.cpp", 9);
    char report[1024];
    // Formatted separately beforehand, so the comparison shows that appending a status gives
    // exactly its own report.
    status.formatContents(report, sizeof report);
    // Each 16-bit unit is reduced to its low byte: 0x4142 comes out as 0x42, which is 'B', and
    // 0x00E9 as the byte E9.
    const char16_t wide[] = {u'A', 0x4142, 0x00E9, u'z'};

    // Base 16 is written with 0x after any sign, base 2 as "2#", and base 10 plain. INT64_MIN is
    // included because its magnitude does not fit in the signed type, so simply negating it would
    // overflow.
    trace << true << "|" << false << "|" << inBase(std::int32_t{-5}, 16) << "|"
          << inBase(std::uint32_t{5}, 2) << "|" << inBase(std::uint64_t{255}, 10) << "|"
          << inBase(std::int64_t{INT64_MIN}, 10) << "|" << hex(0xABCDu) << "|"
          << inBase(std::uint16_t{0xFFFF}, 16) << "|" << std::int32_t{-7} << "|" << 'c'
          << static_cast<unsigned char>(0x41) << "|" << std::u16string(wide, 4) << "|"
          << std::string("ab\0cd", 5) << "|" << 1.5 << "|" << 0.25f << "|" << tTraced() << "|"
          << status << "|" << std::uint32_t{4000000000u} << "|" << std::uint16_t{65535} << "|"
          << std::uint64_t{18446744073709551615u};
    trace.endLine();
    EXPECT_EQ(capture.takeText(), std::string("true(1)|false(0)|-0x5|2#101|255|"
                                              "-9223372036854775808|0xABCD|0xFFFF|-7|cA|AB") +
                                      "\xE9" + "z|ab|1.50000000e+00|2.50000000e-01|<traced>|" +
                                      report + "|4000000000|65535|18446744073709551615\n");
}

TEST_F(Trace, dumpMemoryWidths) {
    noPrefix();
    unsigned char bytes[20];
    for (unsigned i = 0; i < sizeof bytes; ++i) {
        bytes[i] = static_cast<unsigned char>(0x41 + i);
    }
    bytes[1] = 0x00;
    bytes[2] = 0x7F;
    // Builds the address column at run time, since the array lies somewhere else on each run.
    // Eight digits hold the low 32 bits of the address.
    const auto address = [&](unsigned offset) {
        char text[16];
        std::snprintf(text, sizeof text, "%08X: ",
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(bytes + offset)));
        return std::string(text);
    };

    trace.dumpMemory(bytes, 20, 1);
    EXPECT_EQ(
        capture.takePieces(),
        (std::vector<std::string>{
            address(0) + "41 00 7F 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 : A..DEFGHIJKLMNOP\n",
            address(16) + "51 52 53 54 XX XX XX XX XX XX XX XX XX XX XX XX : QRST\n"}));

    // A complete group of four is shown as a little-endian value, so the bytes 41 00 7F 44 read
    // 447F0041. The character column keeps memory order.
    trace.dumpMemory(bytes, 20, 4);
    EXPECT_EQ(capture.takePieces(),
              (std::vector<std::string>{
                  address(0) + "447F0041 48474645 4C4B4A49 504F4E4D : A..DEFGHIJKLMNOP\n",
                  address(16) + "54535251 XXXXXXXX XXXXXXXX XXXXXXXX : QRST\n"}));

    // Three is not a size that is shown as a value, so these groups keep memory order. Only five
    // whole groups fit in 16 bytes, which makes the second line start at offset 15.
    trace.dumpMemory(bytes, 20, 3);
    EXPECT_EQ(capture.takePieces(),
              (std::vector<std::string>{
                  address(0) + "41007F 444546 474849 4A4B4C 4D4E4F : A..DEFGHIJKLMNO\n",
                  address(15) + "505152 5354XX XXXXXX XXXXXX XXXXXX : PQRST\n"}));

    // The first pair is complete and shown as the value 0041. The second has only one byte, which
    // stays in front with XX for the missing one.
    trace.dumpMemory(bytes, 3, 2);
    EXPECT_EQ(
        capture.takePieces(),
        (std::vector<std::string>{address(0) + "0041 7FXX XXXX XXXX XXXX XXXX XXXX XXXX : A..\n"}));

    // Groups wider than 16 bytes are dumped as one group of 16.
    const std::vector<std::string> wholeLines = {
        address(0) + "41007F4445464748494A4B4C4D4E4F50 : A..DEFGHIJKLMNOP\n",
        address(16) + "51525354XXXXXXXXXXXXXXXXXXXXXXXX : QRST\n"};
    for (const std::uint32_t width : {16u, 17u, 32u}) {
        trace.dumpMemory(bytes, 20, width);
        EXPECT_EQ(capture.takePieces(), wholeLines) << width;
    }

    // '~' is the last character shown as itself; DEL is not.
    const unsigned char edges[] = {0x20, 0x7E, 0x7F, 0x1F};
    trace.dumpMemory(edges, 4, 1);
    EXPECT_EQ(capture.takePieces(), std::vector<std::string>{[&] {
                  char text[16];
                  std::snprintf(text, sizeof text, "%08X: ",
                                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(edges)));
                  return std::string(text);
              }() + "20 7E 7F 1F XX XX XX XX XX XX XX XX XX XX XX XX :  ~..\n"});

    // A null address or a length of 0 dumps nothing, not even an address, so the single captured
    // piece comes from the third call.
    trace.dumpMemory(nullptr, 20, 1);
    trace.dumpMemory(bytes, 0, 1);
    trace.dumpMemory(bytes, 2, 0); // a width of 0 dumps single bytes
    EXPECT_EQ(capture.takePieces(),
              (std::vector<std::string>{address(0) +
                                        "41 00 XX XX XX XX XX XX XX XX XX XX XX XX XX XX : A.\n"}));
}

TEST_F(Trace, scopesIndentTheLinesBetween) {
    tStatus status;
    const std::uint32_t here = __LINE__;
    {
        // Scopes close in reverse order of declaration, and the status is declared outside the
        // block because the outer scope reads it again on closing.
        tTraceScope outer("qvdorvaxu", here, __FILE__, 105, "outer", 0x1234, &status, trace);
        // Without a name, object or status the scope leaves those parts out and writes bare
        // braces, but it still indents what is inside.
        tTraceScope middle("qvdorvaxu", here, __FILE__, 105, nullptr, 0, nullptr, trace);
        tTraceScope inner("qvdorvaxu", here, __FILE__, 105, "inner", 0, nullptr, trace);
        EXPECT_EQ(trace.getIndentLevel(), 3);
        trace.beginLine("qvdorvaxu", here, __FILE__, 105, 0) << "deep";
        trace.endLine();
        // Set while the scopes are open, so the outer opening line shows code 0 and its closing
        // line -52003.
        status.setCode(-52003, "qvdorvaxu", "f.cpp", 1);
    }
    const std::string p = prefixHere(here);
    EXPECT_EQ(
        capture.takePieces(),
        (std::vector<std::string>{p + "outer; this=0x1234; tStatus code=0 {\n", p + "  {\n",
                                  p + "    inner; {\n", p + "      deep\n", p + "    } inner\n",
                                  p + "  } \n", p + "} tStatus code=-52003; outer\n"}));
    EXPECT_EQ(trace.getIndentLevel(), 0);

    // A closing line at level 0 stays at 0; without indentation no spaces.
    trace.beginLine("qvdorvaxu", 1, "f", 105, 2);
    trace.endLine();
    EXPECT_EQ(trace.getIndentLevel(), 0);
    trace.setIndentScopes(false);
    trace.beginLine("qvdorvaxu", 1, "f", 105, 1);
    trace.endLine();
    capture.takePieces();
    EXPECT_EQ(line("f", 1, "x"), expectedPrefix("f", 1) + "x\n");
}

TEST_F(Trace, disabledTraceWritesNothingButScopesStillCount) {
    trace.setEnabled(false);
    {
        tTraceScope scope("qvdorvaxu", 1, "f", 105, "s", 0, nullptr, trace);
        // The level has to move even while nothing is written; otherwise switching the trace on
        // inside a scope would leave the closing line with the wrong depth.
        EXPECT_EQ(trace.getIndentLevel(), 1);
        trace.tracef("%d", 5).dumpMemory("abc", 3, 1) << "text";
        trace.endLine();
    }
    EXPECT_EQ(trace.getIndentLevel(), 0);
    EXPECT_TRUE(capture.takePieces().empty());
}

TEST_F(Trace, switchingDestinations) {
    noPrefix();
    // The second argument makes this destination refuse its activation.
    tCaptureDestination refusing("refusing", false);
    tCaptureDestination next("next");

    // Switching to the destination already in use is announced but does not deactivate it.
    EXPECT_EQ(trace.setDestination(&capture), &capture);
    EXPECT_EQ(capture.takeText(), "Switching trace destination to capture\n");
    EXPECT_EQ(capture.deactivations, 0);

    // After a refusal the old destination stays in place and is not deactivated. The return value
    // is the destination that was set before the call, whether or not the switch succeeds.
    EXPECT_EQ(trace.setDestination(&refusing), &capture);
    EXPECT_EQ(refusing.activations, 1);
    EXPECT_EQ(trace.getDestination(), &capture);
    EXPECT_EQ(capture.takeText(), "Switching trace destination to refusing\n");
    EXPECT_EQ(capture.deactivations, 0);

    EXPECT_EQ(trace.setDestination(&next), &capture);
    EXPECT_EQ(trace.getDestination(), &next);
    EXPECT_EQ(capture.deactivations, 1);
    // The line reached the previous destination before it was told.
    EXPECT_EQ(capture.piecesAtDeactivation, 1u);
    EXPECT_EQ(capture.takeText(), "Switching trace destination to next\n");
    trace << "later\n";
    EXPECT_EQ(next.takeText(), "later\n");
}

TEST_F(Trace, lockingSerialisesLinesOfTwoThreads) {
    trace.enableLocking();
    ASSERT_TRUE(trace.isLockReady());
    const auto writer = [&](char mark) {
        for (int i = 0; i < 300; ++i) {
            trace.beginLine("qvdorvaxu", 1, "f", 105, 0);
            for (int part = 0; part < 40; ++part) {
                // 40 appends of 8 characters make 320, and with the 51 of the prefix the line
                // exceeds the 253-character buffer. It leaves in more than one piece, so the lock
                // has to be held from beginLine to endLine to keep the threads apart.
                trace << mark << mark << mark << mark << mark << mark << mark << mark;
            }
            trace.endLine();
        }
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    first.join();
    second.join();
    const std::string text = capture.takeText();
    const std::string prefix = expectedPrefix("f", 1);
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size(); ++lines) {
        const std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string one = text.substr(start, end - start);
        ASSERT_EQ(one.size(), prefix.size() + 320) << "a line of mixed pieces";
        ASSERT_EQ(one.substr(0, prefix.size()), prefix);
        // Comparing against repetitions of the last character finds a single foreign mark anywhere
        // in the line.
        ASSERT_EQ(one.substr(prefix.size()), std::string(320, one.back()));
        start = end + 1;
    }
    // Two threads with 300 lines each; a lost or split line would change the count.
    EXPECT_EQ(lines, 600u);
    EXPECT_EQ(nSimulation::criticalSectionMisuseCount(), 0);
}

TEST_F(Trace, lockFailuresStillTraceAndReleaseNothingNotHeld) {
    const int sectionsBefore = nSimulation::liveCriticalSectionCount();
    // The failed initialization leaves the trace without a lock, yet lines are still written. The
    // second enableLocking shows that trying again is possible.
    nSimulation::injectFailure(tOperation::initializeCriticalSection, 1, 0);
    trace.enableLocking();
    EXPECT_FALSE(trace.isLockReady());
    EXPECT_EQ(line("f", 1, "unlocked"), expectedPrefix("f", 1) + "unlocked\n");

    trace.enableLocking();
    ASSERT_TRUE(trace.isLockReady());
    nSimulation::injectFailure(tOperation::enterCriticalSection, 1, 0);
    // Nested lines on one thread: the outer one could not take the lock,
    // the inner one took it; each endLine undoes only its own line.
    trace.beginLine("qvdorvaxu", 1, "f", 105, 0) << "outer ";
    trace.beginLine("qvdorvaxu", 2, "f", 105, 0) << "inner";
    trace.endLine();
    trace.endLine();
    EXPECT_EQ(nSimulation::criticalSectionMisuseCount(), 0);
    // A line within a locked line of the same thread enters no further.
    const unsigned entersBefore = nSimulation::callCount(tOperation::enterCriticalSection);
    trace.beginLine("qvdorvaxu", 1, "f", 105, 0) << "outer ";
    trace.beginLine("qvdorvaxu", 2, "f", 105, 0) << "inner";
    trace.endLine();
    trace.endLine();
    // Two lines but one enter: the inner line finds the lock already held by its own thread.
    EXPECT_EQ(nSimulation::callCount(tOperation::enterCriticalSection), entersBefore + 1);
    EXPECT_EQ(nSimulation::criticalSectionMisuseCount(), 0);
    // The lock is free again for another thread.
    std::thread other([&] {
        trace.beginLine("qvdorvaxu", 3, "f", 105, 0) << "other";
        trace.endLine();
    });
    // If the nested endLine calls had left the lock held, this join would wait forever.
    other.join();
    EXPECT_NE(capture.takeText().find("other"), std::string::npos);
    trace.disableLocking();
    EXPECT_EQ(nSimulation::liveCriticalSectionCount(), sectionsBefore);
}

TEST_F(Trace, destroyingDropsUnflushedTextAndTheLock) {
    const int sectionsBefore = nSimulation::liveCriticalSectionCount();
    tCaptureDestination own;
    // Created with new so that the test decides when the destructor runs and can look at the
    // destination and the section count afterwards.
    auto* temporary = new tTrace(&own);
    temporary->enableLocking();
    EXPECT_EQ(nSimulation::liveCriticalSectionCount(), sectionsBefore + 1);
    *temporary << "never flushed";
    delete temporary;
    // The text had no line feed and did not fill the buffer, so it was still waiting when the
    // trace was destroyed.
    EXPECT_TRUE(own.takePieces().empty());
    EXPECT_EQ(nSimulation::liveCriticalSectionCount(), sectionsBefore);
}

// Its lock lives from the library's attach call to its detach call.
TEST_F(Trace, processWideTraceWritesToTheDebuggerOutputUnderItsLock) {
    tTrace& processTrace = nQVDORVAX_1_3::nQVBRIX000::getTrace();
    ASSERT_TRUE(nQVDORVAX_1_3::handleLoaderCall(nQVDORVAX_1_3::kProcessAttach));
    EXPECT_TRUE(processTrace.isLockReady());
    // Relies on the default destination being in place, which is why tProcessTraceTest restores
    // the previous one in its TearDown.
    EXPECT_STREQ(processTrace.getDestination()->getName(), "nQVBRIXS100_printf");
    const std::uint32_t here = __LINE__;
    processTrace.beginLine("qvdorvaxu", here, __FILE__, 105, 0) << "to the debugger";
    processTrace.endLine();
    EXPECT_EQ(nSimulation::takeDebugOutput(), prefixHere(here) + "to the debugger\n");
    // The process-wide trace outlives this test, so the attach call above needs its matching
    // detach or the lock would stay enabled for later tests.
    EXPECT_TRUE(nQVDORVAX_1_3::handleLoaderCall(nQVDORVAX_1_3::kProcessDetach));
    EXPECT_FALSE(processTrace.isLockReady()) << "the detach call releases the lock";
}
