// SPDX-License-Identifier: MIT
// The real DLL on the real Windows code path: each test installs a small
// simulated chassis, then loads qvdorvaxu.dll as a host does and checks
// what it reports. Runs under Wine for x64 and x86 hosts; the driver is x64.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include <setupapi.h>

#include "qvdorvaxu.h"
#include "tests/endToEnd/busLocation.h"
#include "tests/endToEnd/importHook.h"
#include "tests/endToEnd/simulatedChassis.h"
#include "tests/host/propertyAnswers.h"
#include "tests/win32/debugOutputCapture.h"

namespace {

using nSimulatedChassis::identity;
using nSimulatedChassis::module;

// The DLL, loaded once for the test program and found by export name.
class tHostLibrary {
public:
    // The function-local static loads the DLL on the first call and gives every test the same
    // instance. The DLL is not unloaded between tests, so a test installs its own chassis and has
    // it scanned before it reads names or properties.
    static tHostLibrary& get() {
        static tHostLibrary library;
        return library;
    }

    // Looking at getCount alone is enough, because the constructor looks it up last and only when
    // the other four exports were found.
    bool loaded() const { return getCount != nullptr; }

    // Kept so that a test can patch the import table of the DLL itself.
    HMODULE module = nullptr;

    int(QVDORVAXU_CALL* getCount)(const char*, const char*, unsigned int*) = nullptr;
    int(QVDORVAXU_CALL* getName)(const char*, const char*, int, char*, char*) = nullptr;
    int(QVDORVAXU_CALL* getInformation)(const char*, const char*, unsigned int,
                                        unsigned int*) = nullptr;
    void(QVDORVAXU_CALL* updateCache)(nQVBRIXS100_tStatus*) = nullptr;
    void(QVDORVAXU_CALL* getCountNoCache)(const char*, const char*, unsigned int*,
                                          nQVBRIXS100_tStatus*) = nullptr;

private:
    tHostLibrary() {
        HMODULE library = LoadLibraryA("qvdorvaxu.dll");
        module = library;
        // The chain stops at the first missing export. The pointers after it, getCount among them,
        // then stay null, and SetUp fails each test.
        if (library != nullptr && find(library, "PXISA_PeripheralModule_GetName", getName) &&
            find(library, "PXISA_PeripheralModule_GetInformation", getInformation) &&
            find(library, "qvPeripheralModule_UpdateCache", updateCache) &&
            find(library, "qvPeripheralModule_GetCount_NoCache", getCountNoCache)) {
            find(library, "PXISA_PeripheralModule_GetCount", getCount);
        }
    }

    // The function type is deduced from the member passed in, so the member's declaration must
    // match the export's signature and calling convention; GetProcAddress cannot check either. A
    // missing export sets the member to null.
    template <typename tFunction>
    static bool find(HMODULE library, const char* name, tFunction& function) {
        FARPROC address = GetProcAddress(library, name);
        function = reinterpret_cast<tFunction>(reinterpret_cast<void (*)()>(address));
        return address != nullptr;
    }
};

// GetCount's status and count (0xDEAD when it wrote none).
using tCount = std::pair<int, unsigned int>;

// The expected result of a successful count. It takes a size_t so that the size of a list of
// expected modules can be passed directly.
tCount counted(std::size_t modules) {
    return tCount(kStatusSuccess, static_cast<unsigned int>(modules));
}

struct tModuleName {
    std::string name;
    std::string resourceName;
    bool operator==(const tModuleName& other) const {
        return name == other.name && resourceName == other.resourceName;
    }
};

// Lets GoogleTest print the two names when a comparison fails, instead of the object's raw bytes.
std::ostream& operator<<(std::ostream& stream, const tModuleName& module) {
    return stream << '"' << module.name << "\" \"" << module.resourceName << '"';
}

// Shares one loaded DLL among the tests and wraps its exports. The usual order in a test is
// install, then count, which makes the DLL scan the chassis, then names, which reads what that
// scan found.
class tEndToEndTest : public ::testing::Test {
protected:
    tHostLibrary& library = tHostLibrary::get();

    // A fatal failure in SetUp keeps the test body from running, so the bodies can call through
    // the library's pointers without testing them.
    void SetUp() override { ASSERT_TRUE(library.loaded()) << "qvdorvaxu.dll with its exports"; }

    // Joins the module descriptions with commas, so "a" and "b" become "a, b". Their order
    // matters: it is the order in which names are expected back, and it gives the numbers used in
    // device paths and by unplug and plug.
    static void install(const std::vector<std::string>& modules) {
        std::string joined;
        for (const std::string& text : modules) {
            joined += (joined.empty() ? "" : ", ") + text;
        }
        ASSERT_EQ(nSimulatedChassis::install(joined), 0) << "qvsim-setup install";
    }

    // Makes the DLL refresh its directory before it counts. A result that still holds 0xDEAD shows
    // that the call failed without writing a count.
    tCount count(const char* manufacturer, const char* device) {
        unsigned int modules = 0xDEAD;
        int code = library.getCount(manufacturer, device, &modules);
        return {code, modules};
    }

    // Reads the count as the last refresh left it, so it can succeed even after a failed scan. The
    // export returns nothing; its outcome arrives in the status, which needs its structSize set
    // before the call.
    unsigned int countWithoutScan(const char* manufacturer, const char* device) {
        nQVBRIXS100_tStatus status{};
        status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
        unsigned int modules = 0xDEAD;
        library.getCountNoCache(manufacturer, device, &modules, &status);
        EXPECT_EQ(status.code, kStatusSuccess);
        return modules;
    }

    // The names of a pair's modules, from index 1 until GetName finds no more.
    std::vector<tModuleName> names(const char* manufacturer, const char* device) {
        std::vector<tModuleName> found;
        // With two modules, indexes 1 and 2 succeed and 3 ends the loop. Any failure ends it, but
        // only kStatusResourceNotFound does so without failing the test.
        for (int index = 1;; ++index) {
            // GetName is not told how large these buffers are, so they must have room for the
            // longest strings it writes, terminating null included.
            char name[38];
            char resourceName[25];
            int code = library.getName(manufacturer, device, index, name, resourceName);
            if (code != kStatusSuccess) {
                EXPECT_EQ(code, kStatusResourceNotFound);
                return found;
            }
            found.push_back({name, resourceName});
        }
    }
};

// The module record's worked example: identity bytes, names, and every
// property of the header's list.
TEST_F(tEndToEndTest, workedExampleOfTheModuleRecord) {
    const std::string identity =
        "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00";
    install({module("ACME", "X-1", identity)});

    EXPECT_EQ(count("ACME", "X-1"), counted(1));
    EXPECT_THAT(names("ACME", "X-1"), ::testing::ElementsAre(tModuleName{
                                          "1234 ab f00 ffff #12a3b4c", "PXI0::18-13.2::INSTR"}));
    const std::string bytes = nPropertyAnswers::bytesOfHex(identity);
    for (const nPropertyAnswers::tProperty& entry : nPropertyAnswers::kProperties) {
        unsigned int value = 0xDEAD;
        EXPECT_EQ(library.getInformation("1234 ab f00 ffff #12a3b4c", "", entry.property, &value),
                  kStatusSuccess)
            << entry.name;
        EXPECT_EQ(value, nPropertyAnswers::answerOf(bytes, entry.property)) << entry.name;
    }
}

// Names are compared without regard to the case of A to Z; other pairs stay apart.
TEST_F(tEndToEndTest, countsAndListsPairsWithoutRegardToCase) {
    // The first and third modules differ only in the case of their names and have another
    // manufacturer's module between them. They must still be listed as one pair, #11 before #33.
    install({module("ACME", "X-1", identity(1, 0x11)), module("Other", "X-1", identity(2, 0x22)),
             module("acme", "x-1", identity(3, 0x33)), module("ACME", "Y-2", identity(4, 0x44))});

    struct tCase {
        const char* manufacturer;
        const char* device;
        std::vector<tModuleName> modules;
    };
    // The last two cases expect success with a count of 0: a known manufacturer with an unknown
    // device, and "ACM", which would match "ACME" if only a prefix were compared.
    const tCase cases[] = {
        {"ACME",
         "X-1",
         {{"1234 ab f00 ffff #11", "PXI0::1-13.2::INSTR"},
          {"1234 ab f00 ffff #33", "PXI0::3-13.2::INSTR"}}},
        {"aCmE",
         "X-1",
         {{"1234 ab f00 ffff #11", "PXI0::1-13.2::INSTR"},
          {"1234 ab f00 ffff #33", "PXI0::3-13.2::INSTR"}}},
        {"OTHER", "x-1", {{"1234 ab f00 ffff #22", "PXI0::2-13.2::INSTR"}}},
        {"acme", "y-2", {{"1234 ab f00 ffff #44", "PXI0::4-13.2::INSTR"}}},
        {"ACME", "X-2", {}},
        {"ACM", "X-1", {}},
    };
    for (const tCase& entry : cases) {
        SCOPED_TRACE(std::string(entry.manufacturer) + " / " + entry.device);
        EXPECT_EQ(count(entry.manufacturer, entry.device), counted(entry.modules.size()));
        EXPECT_EQ(names(entry.manufacturer, entry.device), entry.modules);
    }
}

// Two modules with one key stay in the order in which they were installed,
// whatever their names.
TEST_F(tEndToEndTest, modulesOfOnePairKeepTheirInstallOrder) {
    // Both the bus (9, then 5) and the number in the name (ffff, then 1) run against the install
    // order, so sorting by either would swap the expected list.
    install({module("ACME", "X-1", identity(9, 0xffff)), module("ACME", "X-1", identity(5, 0x1))});

    EXPECT_EQ(count("ACME", "X-1"), counted(2));
    EXPECT_THAT(names("ACME", "X-1"),
                ::testing::ElementsAre(tModuleName{"1234 ab f00 ffff #ffff", "PXI0::9-13.2::INSTR"},
                                       tModuleName{"1234 ab f00 ffff #1", "PXI0::5-13.2::INSTR"}));
}

// Requests the driver completes later are waited for.
TEST_F(tEndToEndTest, waitsForPendingRequests) {
    install({module("ACME", "X-1", identity(18, 0x1),
                    "\"0x226000\": \"pending:40\", \"0x226008\": \"pending:30\""),
             module("ACME", "X-1", identity(19, 0x2), "\"0x226004\": \"pending:0\"")});

    DWORD start = GetTickCount();
    EXPECT_EQ(count("ACME", "X-1"), counted(2));
    // The first module's delays add up, 40 + 30 = 70 ms, because the refresh waits for one before
    // it makes the other request. Unsigned subtraction keeps the difference right even if the tick
    // count wraps in between.
    EXPECT_GE(GetTickCount() - start, 70u) << "the refresh waited for both delays";
    EXPECT_THAT(names("ACME", "X-1"),
                ::testing::ElementsAre(tModuleName{"1234 ab f00 ffff #1", "PXI0::18-13.2::INSTR"},
                                       tModuleName{"1234 ab f00 ffff #2", "PXI0::19-13.2::INSTR"}));
}

// A module whose driver fails the manufacturer request makes every count
// fail with the translated code; later modules are not opened.
struct tFailure {
    // Kept as text because it is pasted into the module's description as it stands.
    const char* ntStatus;
    int code;
};

void PrintTo(const tFailure& failure, std::ostream* stream) {
    *stream << failure.ntStatus << " gives " << failure.code;
}

class tFailingRequestTest : public tEndToEndTest, public ::testing::WithParamInterface<tFailure> {};

TEST_P(tFailingRequestTest, failsTheScanWithTheTranslatedCode) {
    // The failing module sits in the middle, so the test can see both that the one before it is
    // kept and that the one after it is not reached.
    install({module("ACME", "X-1", identity(1, 0x1)),
             module("ACME", "X-1", identity(2, 0x2),
                    std::string("\"0x226004\": \"fail:") + GetParam().ntStatus + "\""),
             module("Other", "Y", identity(3, 0x3))});

    nDebugOutput::tCapture capture;
    // The pair asked for is not the failing module's. The count fails all the same, because the
    // scan covers the whole chassis.
    EXPECT_EQ(count("Other", "Y"), tCount(GetParam().code, 0xDEADu));
    std::string trace = capture.take();
    // Device paths are numbered from 0000 in install order, so 0001 is the failing module and 0002
    // the one that must not appear.
    EXPECT_THAT(trace, ::testing::HasSubstr("root#qvsim#0000#"));
    EXPECT_THAT(trace, ::testing::HasSubstr("root#qvsim#0001#"));
    EXPECT_THAT(trace, ::testing::Not(::testing::HasSubstr("root#qvsim#0002#")));
    // The modules before the failure stay in the directory.
    EXPECT_EQ(countWithoutScan("ACME", "X-1"), 1u);
    // Count would scan and fail again, so the directory is read without a scan. The pair is simply
    // absent: success with 0.
    EXPECT_EQ(countWithoutScan("Other", "Y"), 0u);
    EXPECT_THAT(names("ACME", "X-1"),
                ::testing::ElementsAre(tModuleName{"1234 ab f00 ffff #1", "PXI0::1-13.2::INSTR"}));
}

// NTSTATUS, through the Windows error number Wine makes of it, to the status code.
INSTANTIATE_TEST_SUITE_P(NtStatus, tFailingRequestTest,
                         ::testing::Values(tFailure{"0xC0000185", kStatusHardwareFault},
                                           tFailure{"0xC0000022", kStatusAccessDenied},
                                           tFailure{"0xC0000010", kStatusFeatureNotSupported},
                                           tFailure{"0xC000009A", kStatusMemoryFull},
                                           tFailure{"0xC00002B6", kStatusDeviceRemoved}),
                         [](const ::testing::TestParamInfo<tFailure>& failure) {
                             // Skips the "0x", so "0xC0000185" names its test "C0000185".
                             // GoogleTest needs these names to be distinct, so no NTSTATUS may be
                             // listed twice.
                             return std::string(failure.param.ntStatus + 2);
                         });

// A module taken out between two refreshes is gone from the second, and
// back in the third once plugged in again.
TEST_F(tEndToEndTest, forgetsAModuleUnpluggedBetweenRefreshes) {
    install({module("ACME", "X-1", identity(1, 0x1)), module("ACME", "X-1", identity(2, 0x2)),
             module("ACME", "X-1", identity(3, 0x3))});
    const tModuleName first{"1234 ab f00 ffff #1", "PXI0::1-13.2::INSTR"};
    const tModuleName second{"1234 ab f00 ffff #2", "PXI0::2-13.2::INSTR"};
    const tModuleName third{"1234 ab f00 ffff #3", "PXI0::3-13.2::INSTR"};

    EXPECT_EQ(count("ACME", "X-1"), counted(3));
    // Modules are numbered from 0, so this takes out the second one, #2. The directory changes
    // only with the count that follows.
    ASSERT_EQ(nSimulatedChassis::run("unplug 1"), 0);
    EXPECT_EQ(count("ACME", "X-1"), counted(2));
    EXPECT_THAT(names("ACME", "X-1"), ::testing::ElementsAre(first, third));
    ASSERT_EQ(nSimulatedChassis::run("plug 1"), 0);
    EXPECT_EQ(count("ACME", "X-1"), counted(3));
    // The module returns to its old place in the middle, not to the end of the list.
    EXPECT_THAT(names("ACME", "X-1"), ::testing::ElementsAre(first, second, third));
}

// The refresh traces each device it finds and opens on the debugger output.
TEST_F(tEndToEndTest, tracesFoundAndOpenedDevices) {
    install({module("ACME", "X-1", identity(1, 0x1)), module("ACME", "X-1", identity(2, 0x2))});

    // Started after the install and before the refresh, so that the trace holds the refresh's own
    // output.
    nDebugOutput::tCapture capture;
    nQVBRIXS100_tStatus status{};
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    library.updateCache(&status);
    EXPECT_EQ(status.code, kStatusSuccess);
    std::string trace = capture.take();
    const char* const expected[] = {
        "Device found: \n",
        "Opening \"\\\\?\\root#qvsim#0000#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}\": success\n",
        "Opening \"\\\\?\\root#qvsim#0001#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}\": success\n"};
    std::size_t from = 0;
    // Each search starts where the last match was found, which enforces the order. After a miss
    // the position stays, so the remaining lines are still looked for.
    for (const char* line : expected) {
        std::size_t at = trace.find(line, from);
        EXPECT_NE(at, std::string::npos) << "in order: " << line << "in:\n" << trace;
        from = at == std::string::npos ? from : at;
    }
    // The ordered search asks for a single "Device found", so the number of them is checked
    // separately: one for each module.
    std::size_t found = 0;
    for (std::size_t at = trace.find("Device found: \n"); at != std::string::npos;
         at = trace.find("Device found: \n", at + 1)) {
        ++found;
    }
    EXPECT_EQ(found, 2u);
}

// A module with a PCI-style hardware ID: under stock Wine the scan fails on
// the bus number; with the bus location answered it goes through.
TEST_F(tEndToEndTest, readsTheBusLocationOfModulesWithPciHardwareIds) {
    // Four backslashes in the source are two in the JSON text and one in the hardware ID.
    install({"{\"hardwareId\": \"PCI\\\\VEN_1234&DEV_5678&SUBSYS_00011234&REV_02\", "
             "\"manufacturer\": \"ACME\", \"device\": \"X-1\", \"identity\": \"" +
             identity(18, 0x7) + "\"}"});

    // Must run before the hook is in place: it shows that the later success comes from the
    // answered bus location.
    EXPECT_EQ(count("ACME", "X-1"), tCount(kStatusSoftwareFault, 0xDEADu))
        << "Wine's SetupAPI answers the bus number now: this fixture may go";

    // The hook goes into the DLL's import table, since each module calls through its own. Its
    // destructor restores the import when the test ends, so later tests reach SetupAPI again.
    tImportHook hook(library.module, "SETUPAPI.dll", "SetupDiGetDeviceRegistryPropertyA",
                     reinterpret_cast<void*>(nBusLocation::readProperty));
    ASSERT_TRUE(hook.installed());
    nBusLocation::readFromSetupApi = reinterpret_cast<nBusLocation::tReadProperty>(hook.original());
    // The list is global and readProperty only appends to it, so older entries would break the
    // exact comparison below.
    nBusLocation::answered.clear();
    EXPECT_EQ(count("ACME", "X-1"), counted(1));
    EXPECT_THAT(names("ACME", "X-1"),
                ::testing::ElementsAre(tModuleName{"1234 ab f00 ffff #7", "PXI0::18-13.2::INSTR"}));
    // The address holds the device in its high word and the function in its low word: 13 << 16 | 2
    // is 0xD0002, the "13.2" of the resource name. Comparing whole lists also checks that each
    // property is read once, bus number first.
    const std::vector<std::pair<DWORD, DWORD>> expected = {{SPDRP_BUSNUMBER, 18},
                                                           {SPDRP_ADDRESS, 13u << 16 | 2u}};
    EXPECT_EQ(nBusLocation::answered, expected);
}

} // namespace
