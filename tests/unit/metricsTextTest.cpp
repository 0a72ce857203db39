// SPDX-License-Identifier: MIT
// qvpxie metrics' text: label values escaped and in UTF-8, each family's
// HELP and TYPE once before its samples, the families and samples in their
// order, and a failed scan said as such.
#include "qvpxie/metricsText.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

using nMetrics::exposition;
using nMetrics::labelValue;
using nMetrics::tModule;
using nMetrics::tPair;
using nMetrics::tScanResult;

namespace {

// Builds scan results by hand and compares the text that exposition makes of them, so neither the
// library nor a module is involved. Modules go into pairs and pairs into a scan with fixed times
// and versions, which a test then alters where its case needs it. checkedFamilies tests the
// structure that any such text must have, and the tests add the exact lines they expect.
// labelValue is also tested alone, since names pass through it into the labels.
tModule module(unsigned int index, const std::string& name, const std::string& resourceName,
               unsigned int first) {
    tModule result;
    result.index = index;
    result.name = name;
    result.resourceName = resourceName;
    for (std::size_t i = 0; i < kPropertyCount; ++i) {
        result.known[i] = true;
        // Consecutive values tell the properties apart: a first of 10 gives 10, 11, 12 and 13, so
        // a swapped property shows.
        result.values[i] = first + static_cast<unsigned int>(i);
    }
    return result;
}

// The pair counts as answered, with a count that matches its modules. A test that needs a
// contradiction sets the fields afterwards.
tPair pair(const std::string& manufacturer, const std::string& device,
           const std::vector<tModule>& modules) {
    tPair result;
    result.libraryMfgName = manufacturer;
    result.libraryDeviceName = device;
    result.counted = true;
    result.count = static_cast<unsigned int>(modules.size());
    result.modules = modules;
    return result;
}

// The times are constants, so the resulting text is the same on each run.
tScanResult scanOf(int status, const std::vector<tPair>& pairs) {
    tScanResult scan;
    scan.status = status;
    scan.durationMicroseconds = 1234567;
    scan.endMilliseconds = 1798904727470;
    scan.pairs = pairs;
    scan.tool = {"0.2.0", "abc"};
    scan.library = {"0.2.0", "def"};
    return scan;
}

// The final line feed adds no empty line to the result, but an empty line within the text is kept,
// and checkedFamilies then reports it.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The families of an exposition in their order, checked as the format
// wants them: "# HELP name", "# TYPE name gauge", then one or more samples
// of that name, each series once; nothing else.
std::vector<std::string> checkedFamilies(const std::string& text) {
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::vector<std::string> families;
    std::set<std::string> series;
    const std::vector<std::string> lines = linesOf(text);
    // The step is missing on purpose: the inner loop moves i on to the next family's HELP line. It
    // starts by adding 2, so the outer loop advances even when a family has no samples.
    for (std::size_t i = 0; i < lines.size();) {
        const std::string& help = lines[i];
        EXPECT_EQ(help.rfind("# HELP ", 0), 0u) << help;
        // 7 is the length of "# HELP ", and the name runs from there to the next space.
        const std::string name = help.substr(7, help.find(' ', 7) - 7);
        // A family whose samples were split in two places would need a second HELP line, which
        // this finds.
        for (const std::string& known : families) {
            EXPECT_NE(known, name) << "a second HELP for " << name;
        }
        families.push_back(name);
        // The prefix of 7, the name and one space make 8 plus the name's length, so a longer line
        // has at least one character of help.
        EXPECT_GT(help.size(), 8 + name.size()) << "no help text for " << name;
        // TYPE has to follow HELP directly. The size check keeps a HELP on the last line from
        // reading past the end; it is then compared with an empty string and fails.
        EXPECT_EQ(i + 1 < lines.size() ? lines[i + 1] : "", "# TYPE " + name + " gauge");
        std::size_t samples = 0;
        for (i += 2; i < lines.size() && lines[i].rfind("# ", 0) != 0; ++i, ++samples) {
            const std::string& sample = lines[i];
            // The name ends at the brace, or at the space before the value when there are no
            // labels.
            const std::size_t at = sample.find_first_of("{ ");
            EXPECT_EQ(sample.substr(0, at), name) << sample;
            // A series is its name with its labels, without the value. Label values may hold
            // spaces, as in "1 0 0 0 #1", or even a brace and a space, so the cut is made after
            // the last "} ". Without labels it is made at the first space.
            const std::size_t end =
                sample.find("} ") != std::string::npos ? sample.rfind("} ") + 1 : sample.find(' ');
            // As the value is cut off, two samples with the same labels are found even when their
            // values differ.
            EXPECT_TRUE(series.insert(sample.substr(0, end)).second) << "twice: " << sample;
        }
        EXPECT_GT(samples, 0u) << name;
    }
    return families;
}

// The families that describe the scan itself. A scan without pairs has exactly these, in this
// order, and those about pairs and modules follow them.
const std::vector<std::string> kScanFamilies = {"qvdorvaxu_build_info",
                                                "qvdorvaxu_scan_status_code",
                                                "qvdorvaxu_scan_success",
                                                "qvdorvaxu_scan_duration_seconds",
                                                "qvdorvaxu_scan_timestamp_seconds",
                                                "qvdorvaxu_scan_modules"};

} // namespace

TEST(MetricsLabelValue, escapesWhatTheFormatNeedsAndIsUtf8) {
    struct tCase {
        const char* label;
        std::string bytes;
        std::string value;
    };
    // An escape must not be escaped again: a backslash, a quote and a line feed, three bytes,
    // become six characters. The encoding is chosen by what the bytes decode to. E6 9D B1 is a
    // character above U+00FF and stays as it is. C3 A9 would be U+00E9, which Latin-1 holds, so
    // both bytes are read as Latin-1 and give C3 83 C2 A9.
    const tCase cases[] = {
        {"plain", "PXI0::18-13.2::INSTR", "PXI0::18-13.2::INSTR"},
        {"backslash", "C:\\x\\", "C:\\\\x\\\\"},
        {"double quote", "say \"hi\"", "say \\\"hi\\\""},
        {"line feed", "one\ntwo\n", "one\\ntwo\\n"},
        {"all three, each once", "\\\"\n", "\\\\\\\"\\n"},
        {"an escape's text is not an escape", "\\n", "\\\\n"},
        // The format knows no other escapes: the rest passes as it is.
        {"carriage return and tab", "a\rb\tc", "a\rb\tc"},
        {"single quote and braces", "'{x}'", "'{x}'"},
        {"CJK, as the library holds it (UTF-8)", "\xe6\x9d\xb1\xe4\xba\xac",
         "\xe6\x9d\xb1\xe4\xba\xac"},
        {"Latin-1 bytes become UTF-8", "M\xfcller", "M\xc3\xbcller"},
        {"a byte no UTF-8 has is Latin-1", "\xff", "\xc3\xbf"},
        {"UTF-8 of characters Latin-1 holds is read as Latin-1", "\xc3\xa9", "\xc3\x83\xc2\xa9"},
        {"CJK with a quote", "\xe4\xb8\xad\"", "\xe4\xb8\xad\\\""},
        {"empty", "", ""},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(labelValue(c.bytes), c.value) << c.label;
    }
}

TEST(MetricsExposition, isEachFamilyOnceInItsOrder) {
    // The starts 10, 20 and 30 give each module its own range of values, so a value printed under
    // the wrong module shows.
    const tScanResult scan = scanOf(
        0, {pair("ACME", "X-1",
                 {module(1, "1 0 0 0 #1", "PXI0::1-0.0::INSTR", 10),
                  module(2, "2 0 0 0 #2", "PXI0::2-0.0::INSTR", 20)}),
            pair("Northwind", "DMM-6", {module(1, "3 0 0 0 #3", "PXI0::3-0.0::INSTR", 30)})});
    const std::string text = exposition(scan);
    std::vector<std::string> expected = kScanFamilies;
    for (const char* name :
         {"qvdorvaxu_pair_modules", "qvdorvaxu_module_info", "qvdorvaxu_module_property"}) {
        expected.emplace_back(name);
    }
    EXPECT_EQ(checkedFamilies(text), expected);

    // Samples: pairs in the result's order, modules by index, properties
    // 0, 100, 101 and 102.
    std::vector<std::string> samples;
    for (const std::string& line : linesOf(text)) {
        // Only samples can match at the start of a line, as HELP and TYPE lines begin with "# ".
        if (line.rfind("qvdorvaxu_pair_", 0) == 0 || line.rfind("qvdorvaxu_module_", 0) == 0) {
            samples.push_back(line);
        }
    }
    // Samples of one family have to stay together, so all the module_info lines come before the
    // first module_property line instead of alternating module by module. The index starts again
    // at 1 for the second pair.
    const std::vector<std::string> expectedSamples = {
        R"(qvdorvaxu_pair_modules{manufacturer="ACME",device="X-1"} 2)",
        R"(qvdorvaxu_pair_modules{manufacturer="Northwind",device="DMM-6"} 1)",
        R"(qvdorvaxu_module_info{manufacturer="ACME",device="X-1",index="1",descriptive_name="1 0 0 0 #1",resource_name="PXI0::1-0.0::INSTR"} 1)",
        R"(qvdorvaxu_module_info{manufacturer="ACME",device="X-1",index="2",descriptive_name="2 0 0 0 #2",resource_name="PXI0::2-0.0::INSTR"} 1)",
        R"(qvdorvaxu_module_info{manufacturer="Northwind",device="DMM-6",index="1",descriptive_name="3 0 0 0 #3",resource_name="PXI0::3-0.0::INSTR"} 1)",
        R"(qvdorvaxu_module_property{manufacturer="ACME",device="X-1",index="1",property="0"} 10)",
        R"(qvdorvaxu_module_property{manufacturer="ACME",device="X-1",index="1",property="100"} 11)",
        R"(qvdorvaxu_module_property{manufacturer="ACME",device="X-1",index="1",property="101"} 12)",
        R"(qvdorvaxu_module_property{manufacturer="ACME",device="X-1",index="1",property="102"} 13)",
        R"(qvdorvaxu_module_property{manufacturer="ACME",device="X-1",index="2",property="0"} 20)",
        R"(qvdorvaxu_module_property{manufacturer="ACME",device="X-1",index="2",property="100"} 21)",
        R"(qvdorvaxu_module_property{manufacturer="ACME",device="X-1",index="2",property="101"} 22)",
        R"(qvdorvaxu_module_property{manufacturer="ACME",device="X-1",index="2",property="102"} 23)",
        R"(qvdorvaxu_module_property{manufacturer="Northwind",device="DMM-6",index="1",property="0"} 30)",
        R"(qvdorvaxu_module_property{manufacturer="Northwind",device="DMM-6",index="1",property="100"} 31)",
        R"(qvdorvaxu_module_property{manufacturer="Northwind",device="DMM-6",index="1",property="101"} 32)",
        R"(qvdorvaxu_module_property{manufacturer="Northwind",device="DMM-6",index="1",property="102"} 33)",
    };
    EXPECT_EQ(samples, expectedSamples);
}

TEST(MetricsExposition, saysWhatTheScanEndedWith) {
    const std::vector<tPair> pairs = {pair("ACME", "X-1", {module(1, "1 0 0 0 #1", "R", 1)})};
    struct tCase {
        int status;
        const char* statusLine;
        const char* successLine;
    };
    // The sign decides success: negative codes are errors and give 0, while zero and positive
    // codes give 1. A code without a name, such as -1, still appears with its number.
    const tCase cases[] = {
        {0, R"(qvdorvaxu_scan_status_code{status_name="kStatusSuccess"} 0)",
         "qvdorvaxu_scan_success 1"},
        {-52003, R"(qvdorvaxu_scan_status_code{status_name="kStatusHardwareFault"} -52003)",
         "qvdorvaxu_scan_success 0"},
        {-52020, R"(qvdorvaxu_scan_status_code{status_name="kStatusDeviceRemoved"} -52020)",
         "qvdorvaxu_scan_success 0"},
        {-1, R"(qvdorvaxu_scan_status_code{status_name="unknown status"} -1)",
         "qvdorvaxu_scan_success 0"},
        // A warning is a scan that succeeded.
        {52011, R"(qvdorvaxu_scan_status_code{status_name="kStatusIOPending"} 52011)",
         "qvdorvaxu_scan_success 1"},
    };
    for (const tCase& c : cases) {
        const std::string text = exposition(scanOf(c.status, pairs));
        const std::vector<std::string> lines = linesOf(text);
        SCOPED_TRACE(c.status);
        // The structure has to hold for a failed scan as well as for one that succeeded.
        checkedFamilies(text);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.statusLine), lines.end()) << text;
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.successLine), lines.end()) << text;
        // What the library answers after the scan, failed or not.
        EXPECT_NE(text.find("qvdorvaxu_module_info{manufacturer=\"ACME\""), std::string::npos);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "qvdorvaxu_scan_modules 1"), lines.end());
    }
}

TEST(MetricsExposition, writesTimesAndVersionsExactly) {
    struct tCase {
        std::uint64_t microseconds;
        std::int64_t milliseconds;
        const char* duration;
        const char* timestamp;
    };
    // The fractions have a fixed width, six digits for microseconds and three for milliseconds, so
    // 5 becomes 0.000005 and 1001 becomes 1.001. For -1 the whole seconds are 0, which has no sign
    // of its own, and the minus must still be written. The last timestamp needs all 13 of its
    // digits, more than a default stream precision of 6 would keep.
    const tCase cases[] = {
        {1234567, 1798904727470, "qvdorvaxu_scan_duration_seconds 1.234567",
         "qvdorvaxu_scan_timestamp_seconds 1798904727.470"},
        {0, 0, "qvdorvaxu_scan_duration_seconds 0.000000",
         "qvdorvaxu_scan_timestamp_seconds 0.000"},
        {999999, 1001, "qvdorvaxu_scan_duration_seconds 0.999999",
         "qvdorvaxu_scan_timestamp_seconds 1.001"},
        {1000000, -1, "qvdorvaxu_scan_duration_seconds 1.000000",
         "qvdorvaxu_scan_timestamp_seconds -0.001"},
        // Beyond 2038, which a 32-bit time_t does not reach.
        {5, 4102444800123, "qvdorvaxu_scan_duration_seconds 0.000005",
         "qvdorvaxu_scan_timestamp_seconds 4102444800.123"},
    };
    for (const tCase& c : cases) {
        tScanResult scan = scanOf(0, {});
        scan.durationMicroseconds = c.microseconds;
        scan.endMilliseconds = c.milliseconds;
        const std::vector<std::string> lines = linesOf(exposition(scan));
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.duration), lines.end()) << c.duration;
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.timestamp), lines.end()) << c.timestamp;
    }
    tScanResult scan = scanOf(0, {});
    // The quote in the commit shows that the version labels are escaped too.
    scan.tool = {"1.2.3", "5f0c\"x"};
    const std::vector<std::string> lines = linesOf(exposition(scan));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2],
              R"(qvdorvaxu_build_info{component="qvpxie",version="1.2.3",commit="5f0c\"x"} 1)");
    EXPECT_EQ(lines[3],
              R"(qvdorvaxu_build_info{component="qvdorvaxu.dll",version="0.2.0",commit="def"} 1)");
}

// Nothing present: the scan's families alone, with no module; a pair the
// library did not count and properties it did not answer are left out.
TEST(MetricsExposition, leavesOutWhatTheLibraryDidNotAnswer) {
    const std::string empty = exposition(scanOf(0, {}));
    EXPECT_EQ(checkedFamilies(empty), kScanFamilies);
    // The line feeds on both sides make this match a whole line, not the start of a longer number
    // or part of a HELP line.
    EXPECT_NE(empty.find("\nqvdorvaxu_scan_modules 0\n"), std::string::npos);

    tPair uncounted = pair("Northwind", "DMM-6", {});
    uncounted.counted = false;
    uncounted.count = 7; // not what the library answered
    tModule partial = module(1, "1 0 0 0 #1", "R", 10);
    // Positions 0 and 2 are the properties 0 and 101. Starting from 10, what remains is 100 with
    // 11 and 102 with 13.
    partial.known[0] = false;
    partial.known[2] = false;
    const std::string text =
        exposition(scanOf(-52003, {uncounted, pair("ACME", "X-1", {partial})}));
    checkedFamilies(text);
    // The uncounted pair must not appear in any family, not even with a 0, which would read as an
    // answer.
    EXPECT_EQ(text.find("DMM-6"), std::string::npos);
    // The total is 1, so the count of 7 in the uncounted pair is not added.
    EXPECT_NE(text.find("\nqvdorvaxu_scan_modules 1\n"), std::string::npos);
    std::vector<std::string> properties;
    for (const std::string& line : linesOf(text)) {
        if (line.rfind("qvdorvaxu_module_property{", 0) == 0) {
            // Cutting at the last label leaves only the property and its value to compare.
            properties.push_back(line.substr(line.find("property=")));
        }
    }
    EXPECT_EQ(properties,
              (std::vector<std::string>{"property=\"100\"} 11", "property=\"102\"} 13"}));
}

// Names as drivers may report them reach every series of their module in
// the same escaped form, and the text stays one sample per line.
TEST(MetricsExposition, escapesNamesInEverySeries) {
    // One name holds all three characters that need an escape, together with CJK text that must
    // stay as it is. The device beside it is Latin-1, so both encodings meet on one line.
    const std::string awkward = "Q\"uote\\Back\nLine \xe6\x9d\xb1\xe4\xba\xac";
    const std::string escaped = "Q\\\"uote\\\\Back\\nLine \xe6\x9d\xb1\xe4\xba\xac";
    const std::string text =
        exposition(scanOf(0, {pair(awkward, "M\xfcller", {module(1, "1 0 0 0 #1", "R", 1)})}));
    checkedFamilies(text);
    // Counting the lines guards the check in the loop, which would also pass if no line carried
    // the name at all.
    std::size_t withName = 0;
    for (const std::string& line : linesOf(text)) {
        if (line.find("manufacturer=") != std::string::npos) {
            ++withName;
            // Both labels are compared as one piece, with the opening brace, so their order is
            // checked along with the escaping.
            EXPECT_NE(line.find("{manufacturer=\"" + escaped + "\",device=\"M\xc3\xbcller\""),
                      std::string::npos)
                << line;
        }
    }
    EXPECT_EQ(withName, 1u + 1u + 4u); // the pair, the module, its properties
}
