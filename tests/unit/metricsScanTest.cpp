// SPDX-License-Identifier: MIT
// The scan qvpxie metrics reports, through the library's exports over
// simulated modules: what it answers after a scan that succeeds and after
// one that fails, and what a later call's error leaves out.
#include "qvpxie/metricsScan.h"
#include "tests/unit/attachedLibrary.h"
#include "tests/unit/linkedExports.h"

#include <chrono>
#include <cstring>

using nMetrics::scanChassis;
using nMetrics::tFailure;
using nMetrics::tLibraryCalls;
using nMetrics::tScanResult;

namespace {

const tLibraryCalls kLinkedCalls = {kLinkedExports.updateCache, kLinkedExports.getCountNoCache,
                                    kLinkedExports.getName, kLinkedExports.getInformation};

class MetricsScan : public tAttachedLibraryTest {};

// Wall-clock time, since it has to bracket the scan's own end time.
std::int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Stand-ins for the library that fail where a test says; the rest is
// answered by the linked library.
struct tFaults {
    // 0 keeps the status the library gave. The cases below fill these fields by position, so a
    // reordering here changes what they mean.
    int updateCacheCode = 0;
    int countCode = 0;      // for the pair "Northwind"
    unsigned int count = 0; // when not 0, the count of every pair
    // Indexes start at 1, so 0 matches no module.
    int nameFailsAt = 0;    // index
    // 1000 is none of the properties scanned, so by default no property fails.
    unsigned int propertyFails = 1000;
};
tFaults faults;

// The real scan runs first and only its code is replaced afterwards. The library has filed its
// modules by then, so the later calls still have something to answer.
void QVDORVAXU_CALL updateCache(nQVBRIXS100_tStatus* status) {
    kLinkedExports.updateCache(status);
    if (faults.updateCacheCode != 0) {
        status->code = faults.updateCacheCode;
    }
}

// A failing count returns before the library is asked and leaves *count untouched, so the caller
// must not use it. A forced count replaces the library's answer for whichever pair is asked.
void QVDORVAXU_CALL getCountNoCache(const char* mfgName, const char* deviceName,
                                    unsigned int* count, nQVBRIXS100_tStatus* status) {
    if (std::strcmp(mfgName, "Northwind") == 0 && faults.countCode != 0) {
        status->code = faults.countCode;
        return;
    }
    kLinkedExports.getCountNoCache(mfgName, deviceName, count, status);
    if (faults.count != 0) {
        *count = faults.count;
    }
}

// The index is compared whatever the pair. With 2, only ACME / X-1 is affected, since the other
// pairs of the fixture have one module each.
int QVDORVAXU_CALL getName(const char* mfgName, const char* deviceName, int index, char* name,
                           char* resourceName) {
    if (index == faults.nameFailsAt) {
        return kStatusResourceNotFound;
    }
    return kLinkedExports.getName(mfgName, deviceName, index, name, resourceName);
}

// The refusal holds for each module, so one failing property costs one value per module.
int QVDORVAXU_CALL getInformation(const char* name, const char* reserved, unsigned int property,
                                  unsigned int* value) {
    if (property == faults.propertyFails) {
        return kStatusInvalidParameter;
    }
    return kLinkedExports.getInformation(name, reserved, property, value);
}

const tLibraryCalls kFaultyCalls = {updateCache, getCountNoCache, getName, getInformation};

class MetricsScanFaults : public MetricsScan {
protected:
    void SetUp() override {
        MetricsScan::SetUp();
        // The variable outlives a test, so a fault left by an earlier one would otherwise carry
        // over.
        faults = tFaults();
        // Two modules of one pair and one each of two others: 3 pairs, and 4 modules with 4
        // properties each, the 16 that the cases count from.
        addAnsweringModule(0, "ACME", "X-1", 1);
        addAnsweringModule(1, "ACME", "X-1", 2);
        addAnsweringModule(2, "Northwind", "DMM-6", 3);
        addAnsweringModule(3, "Contoso", "Y", 4);
    }
};

} // namespace

TEST_F(MetricsScan, holdsEveryPairItsModulesAndTheirProperties) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    addAnsweringModule(1, "Northwind", "DMM-6", 2);
    addAnsweringModule(2, "acme", "x-1", 3); // the library's pair ACME / X-1
    const std::int64_t before = nowMilliseconds();
    // Filled beforehand to show that a scan without an error clears both strings.
    tFailure failure{"stale", "stale"};
    const tScanResult scan = scanChassis(kLinkedCalls, failure);
    const std::int64_t after = nowMilliseconds();
    EXPECT_EQ(scan.status, kStatusSuccess);
    EXPECT_EQ(failure.call, "");
    EXPECT_EQ(failure.where, "");
    EXPECT_GE(scan.endMilliseconds, before);
    EXPECT_LE(scan.endMilliseconds, after);
    // Both clock readings are cut to whole milliseconds, so their difference can fall short of the
    // real time by almost one. From 10.0 to 12.9 ms it is 2, and the extra 1000 microseconds cover
    // the 2900 that passed.
    EXPECT_LE(scan.durationMicroseconds, static_cast<std::uint64_t>(after - before) * 1000 + 1000);
    ASSERT_EQ(scan.pairs.size(), 2u);
    EXPECT_EQ(scan.pairs[0].libraryMfgName, "ACME");
    EXPECT_EQ(scan.pairs[0].libraryDeviceName, "X-1");
    EXPECT_TRUE(scan.pairs[0].counted);
    EXPECT_EQ(scan.pairs[0].count, 2u);
    ASSERT_EQ(scan.pairs[0].modules.size(), 2u);
    EXPECT_EQ(scan.pairs[0].modules[0].index, 1u);
    EXPECT_EQ(scan.pairs[0].modules[0].name, moduleName(1));
    EXPECT_EQ(scan.pairs[0].modules[0].resourceName, "PXI0::18-0.0::INSTR");
    EXPECT_EQ(scan.pairs[0].modules[1].index, 2u);
    // The index counts within the pair: the third module added is the second of ACME / X-1,
    // because its names differ from that pair's only in case.
    EXPECT_EQ(scan.pairs[0].modules[1].name, moduleName(3));
    EXPECT_EQ(scan.pairs[1].libraryMfgName, "Northwind");
    EXPECT_EQ(scan.pairs[1].count, 1u);
    ASSERT_EQ(scan.pairs[1].modules.size(), 1u);
    // identityBytes: bus 18 (property 100), the other bytes 0.
    const nMetrics::tModule& northwind = scan.pairs[1].modules[0];
    for (std::size_t i = 0; i < kPropertyCount; ++i) {
        EXPECT_TRUE(northwind.known[i]);
        EXPECT_EQ(northwind.values[i], kProperties[i] == QVDORVAXU_PROPERTY_BUS ? 18u : 0u) << i;
    }
    EXPECT_EQ(nMetrics::moduleCount(scan), 3u);
    capture.takePieces();
}

// The scan fails at the second module: the library keeps the first, so
// the result holds it, and counts nothing for the pair after the failure.
TEST_F(MetricsScan, afterAFailedScanHoldsWhatTheLibraryFiledBeforeIt) {
    addAnsweringModule(0, "ACME", "X-1", 1);
    addAnsweringModule(1, "ACME", "X-1", 2);
    // The second module fails this request, which the scan reports as kStatusHardwareFault.
    nSimulation::setAnswer(modulePath(1), 0x226000, nSimulation::answerFailing(1117));
    addAnsweringModule(2, "Northwind", "DMM-6", 3);
    tFailure failure;
    const tScanResult scan = scanChassis(kLinkedCalls, failure);
    EXPECT_EQ(scan.status, kStatusHardwareFault);
    EXPECT_EQ(failure.call, "qvPeripheralModule_UpdateCache");
    EXPECT_NE(failure.where.find(".h:"), std::string::npos) << failure.where;
    ASSERT_EQ(scan.pairs.size(), 2u);
    EXPECT_TRUE(scan.pairs[0].counted);
    EXPECT_EQ(scan.pairs[0].count, 1u);
    ASSERT_EQ(scan.pairs[0].modules.size(), 1u);
    EXPECT_EQ(scan.pairs[0].modules[0].name, moduleName(1));
    // Counted with 0 is an answer from the library, unlike a pair whose count call failed.
    EXPECT_TRUE(scan.pairs[1].counted);
    EXPECT_EQ(scan.pairs[1].count, 0u);
    EXPECT_TRUE(scan.pairs[1].modules.empty());
    capture.takePieces();
}

// The first error in call order becomes the status and names the call, a warning stands only when
// no error follows, and the scan goes on with whatever still answers.
TEST_F(MetricsScanFaults, aLaterCallsErrorLeavesOutItsAnswerAndIsTheStatus) {
    struct tCase {
        const char* label;
        tFaults faults;
        int status;
        const char* call;
        std::size_t acmeModules; // of 2
        bool northwindCounted;
        unsigned int properties; // answered, of 16
    };
    // The last number is what remains of 16 values. Losing Northwind's count or ACME's second name
    // drops one module and its 4 properties, which leaves 12. Refusing property 101 keeps all 4
    // modules with 3 values each, again 12.
    const tCase cases[] = {
        {"none", {}, kStatusSuccess, "", 2, true, 16},
        {"a warning stays", {kStatusIOPending}, kStatusIOPending, "", 2, true, 16},
        {"the count of one pair",
         {0, kStatusSoftwareFault},
         kStatusSoftwareFault,
         "qvPeripheralModule_GetCount_NoCache",
         2,
         false,
         12},
        {"a warning, then an error",
         {kStatusIOPending, kStatusSoftwareFault},
         kStatusSoftwareFault,
         "qvPeripheralModule_GetCount_NoCache",
         2,
         false,
         12},
        {"the scan's error comes first",
         {kStatusHardwareFault, kStatusSoftwareFault},
         kStatusHardwareFault,
         "qvPeripheralModule_UpdateCache",
         2,
         false,
         12},
        {"the second name",
         {0, 0, 0, 2},
         kStatusResourceNotFound,
         "PXISA_PeripheralModule_GetName",
         1,
         true,
         12},
        {"a property",
         {0, 0, 0, 0, 101},
         kStatusInvalidParameter,
         "PXISA_PeripheralModule_GetInformation",
         2,
         true,
         12},
        // A count that no names back is followed to the first refusal.
        {"a count of 4294967295",
         {0, 0, 4294967295u},
         kStatusResourceNotFound,
         "PXISA_PeripheralModule_GetName",
         2,
         true,
         16},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        faults = c.faults;
        tFailure failure;
        const tScanResult scan = scanChassis(kFaultyCalls, failure);
        EXPECT_EQ(scan.status, c.status);
        EXPECT_EQ(failure.call, c.call);
        ASSERT_EQ(scan.pairs.size(), 3u);
        EXPECT_EQ(scan.pairs[0].modules.size(), c.acmeModules);
        EXPECT_EQ(scan.pairs[1].counted, c.northwindCounted);
        // The pair after the failing one is still asked.
        EXPECT_EQ(scan.pairs[2].libraryMfgName, "Contoso");
        // An error at an earlier pair must not stop the scan from listing this one.
        EXPECT_EQ(scan.pairs[2].modules.size(), 1u);
        // Counts the values marked as known in all the modules listed; modules that were left out
        // add nothing.
        unsigned int properties = 0;
        for (const nMetrics::tPair& pair : scan.pairs) {
            for (const nMetrics::tModule& module : pair.modules) {
                for (const bool known : module.known) {
                    properties += known ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(properties, c.properties);
    }
    capture.takePieces();
}
