// SPDX-License-Identifier: MIT
#include "chassisFormat/chassisText.h"

#include "chassisFormat/tChassisDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nChassis::tAnswer;
using nChassis::tChassisDescription;
using nChassis::tModuleDescription;

tModuleDescription module(std::uint8_t slot, std::u16string manufacturer, std::u16string device,
                          std::array<tAnswer, QVSIM_REQUEST_COUNT> answers = {}) {
    tModuleDescription described;
    described.hardwareId = "QVSIM\\ACME_X1";
    described.description = u"ACME \"X-1\" digitizer \\ slot";
    described.identity[0] = 18;
    described.identity[1] = slot;
    described.manufacturer = std::move(manufacturer);
    described.device = std::move(device);
    described.answers = answers;
    return described;
}

// What the writer writes, the reader reads back field for field: every
// kind of answer, quotes, backslashes, controls, CJK, a surrogate pair and
// the longest names.
TEST(ChassisText, readsBackAsTheSameModules) {
    const std::vector<tModuleDescription> modules = {
        module(1, u"ACME", u"X-1"),
        module(2, u"Northwind \u6771\U0001F600", u"DMM\n\t\"6\"",
               {tAnswer{QVSIM_ANSWER_PENDING, 60000}, tAnswer{QVSIM_ANSWER_FAIL, 0xC0000185},
                tAnswer{QVSIM_ANSWER_PENDING, 0}}),
        module(3, std::u16string(QVSIM_NAME_UNITS, u'\u00e9'),
               std::u16string(QVSIM_NAME_UNITS, u'x'),
               {tAnswer{}, tAnswer{}, tAnswer{QVSIM_ANSWER_FAIL, 0x80000005}}),
    };
    tChassisDescription read;
    std::string error;
    ASSERT_TRUE(
        tChassisDescription::parse(nChassis::chassisText(modules), "written.json", read, error))
        << error;
    ASSERT_EQ(read.modules.size(), modules.size());
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const tModuleDescription& want = modules[i];
        const tModuleDescription& got = read.modules[i];
        EXPECT_EQ(got.hardwareId, want.hardwareId) << i;
        EXPECT_EQ(got.description, want.description) << i;
        EXPECT_EQ(got.identity, want.identity) << i;
        EXPECT_EQ(got.manufacturer, want.manufacturer) << i;
        EXPECT_EQ(got.device, want.device) << i;
        for (std::size_t request = 0; request < QVSIM_REQUEST_COUNT; ++request) {
            EXPECT_EQ(got.answers[request].kind, want.answers[request].kind) << i << request;
            EXPECT_EQ(got.answers[request].argument, want.answers[request].argument)
                << i << request;
        }
    }
}

TEST(ChassisText, writesRequestsOnlyWhereAnAnswerIsNotImmediate) {
    const std::string text = nChassis::chassisText(
        {module(1, u"ACME", u"X-1"),
         module(2, u"ACME", u"X-1", {tAnswer{}, tAnswer{QVSIM_ANSWER_PENDING, 20}, tAnswer{}})});
    EXPECT_EQ(text.find("\"requests\""), text.rfind("\"requests\""));
    EXPECT_NE(text.find("\"requests\": { \"0x226004\": \"pending:20\" }"), std::string::npos)
        << text;
    EXPECT_EQ(nChassis::chassisText({}), "{ \"modules\": [] }\n");
}

} // namespace
