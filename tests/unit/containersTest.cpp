// SPDX-License-Identifier: MIT
// The library's containers over the platform's heap, and the container rule
// that turns their failure mark into kStatusMemoryFull.
#include "protons/status/stlStatus.h"
#include "quarks/tArray.h"
#include "quarks/tDevice.h"
#include "quarks/tFixedText.h"
#include "quarks/tText.h"
#include "tests/simulatedPlatform/simulatedDevices.h"
#include "tests/unit/allocationFailure.h"
#include "tests/unit/simulatedTest.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

using nQVDORVAX_1_3::nQVBRIX000::checkContainer;
using nQVDORVAX_1_3::nQVBRIX000::tArray;
using nQVDORVAX_1_3::nQVBRIX000::tDevice;
using nQVDORVAX_1_3::nQVBRIX000::tFixedText;
using nQVDORVAX_1_3::nQVBRIX000::tStatus;
using nQVDORVAX_1_3::nQVBRIX000::tText;

namespace {

class Containers : public tSimulatedTest {
protected:
    void TearDown() override { EXPECT_EQ(nSimulation::livePrivateBlockCount(), 0); }
};

tDevice descriptor(int number) {
    const std::string text = "device " + std::to_string(number);
    return tDevice(nQVBRIXS100_tDevice{}, text.c_str(), ("about " + text).c_str(),
                   nQVBRIXS100_tGUID{});
}

// Counts the elements alive, to show that each one's life ends once.
struct tCounted {
    static int live;
    tCounted() noexcept { ++live; }
    tCounted(tCounted&&) noexcept { ++live; }
    ~tCounted() { --live; }
};
int tCounted::live = 0;

} // namespace

// Elements that own heap texts move to each larger block whole and in
// order; a larger block that cannot be had appends nothing, keeps what is
// there and marks the array until it is cleared.
TEST_F(Containers, anArrayGrowsKeepsItsElementsAndMarksAFailedGrowth) {
    // Past the first append's room: one growth to a larger block.
    constexpr int kAppended = static_cast<int>(tArray<tDevice>::kFirstRoom) + 4;
    tArray<tDevice> devices;
    for (int number = 0; number < kAppended; ++number) {
        ASSERT_TRUE(devices.append(descriptor(number)));
    }
    {
        const nAllocation::tFailAllocations failing;
        for (int number = kAppended; number < 100 && !devices.hasFailed(); ++number) {
            devices.append(tDevice(nQVBRIXS100_tDevice{}, "", nullptr, nQVBRIXS100_tGUID{}));
        }
    }
    EXPECT_TRUE(devices.hasFailed());
    EXPECT_EQ(devices.size(), 2 * tArray<tDevice>::kFirstRoom); // the room of the growth
    for (int number = 0; number < kAppended; ++number) {
        EXPECT_STREQ(devices[static_cast<std::size_t>(number)].getPath(),
                     ("device " + std::to_string(number)).c_str());
        EXPECT_STREQ(devices[static_cast<std::size_t>(number)].getDescription(),
                     ("about device " + std::to_string(number)).c_str());
    }
    tStatus status;
    EXPECT_FALSE(checkContainer(devices, status));
    EXPECT_EQ(status.getCode(), kStatusMemoryFull);
    EXPECT_STREQ(status.getFileName(), "protons/status/stlStatus.cpp");

    tArray<tDevice> moved(std::move(devices));
    EXPECT_TRUE(devices.empty());
    EXPECT_FALSE(devices.hasFailed());
    EXPECT_TRUE(moved.hasFailed());
    moved.clear();
    EXPECT_FALSE(moved.hasFailed());
    EXPECT_EQ(nSimulation::livePrivateBlockCount(), 0);
    tStatus clean;
    EXPECT_TRUE(checkContainer(moved, clean));
    EXPECT_TRUE(clean.isSuccess());
}

// A moved array takes the elements and the room for more; the one moved
// from is empty and takes elements again.
TEST_F(Containers, anArrayMovesWhole) {
    tArray<tDevice> source;
    for (int number = 0; number < 3; ++number) {
        ASSERT_TRUE(source.append(descriptor(number)));
    }
    tArray<tDevice> target;
    ASSERT_TRUE(target.append(descriptor(9)));
    target = std::move(source);
    ASSERT_EQ(target.size(), 3u);
    EXPECT_STREQ(target[2].getPath(), "device 2");
    {
        // Room for 4 came along: the fourth needs no memory.
        const nAllocation::tFailAllocations failing;
        EXPECT_TRUE(
            target.append(tDevice(nQVBRIXS100_tDevice{}, "", nullptr, nQVBRIXS100_tGUID{})));
    }
    tArray<tDevice> constructed(std::move(target));
    EXPECT_EQ(constructed.size(), 4u);
    EXPECT_STREQ(constructed[0].getPath(), "device 0");
    for (tArray<tDevice>* movedFrom : {&source, &target}) {
        EXPECT_TRUE(movedFrom->empty());
        ASSERT_TRUE(movedFrom->append(descriptor(5)));
        EXPECT_STREQ((*movedFrom)[0].getPath(), "device 5");
    }
}

// Growing moves each element to the larger block and ends the old one's
// life; clearing ends the rest.
TEST_F(Containers, anArrayEndsEveryElementsLifeOnce) {
    tCounted::live = 0;
    {
        tArray<tCounted> counted;
        const int grown = static_cast<int>(tArray<tCounted>::kFirstRoom) + 5;
        for (int number = 1; number <= grown; ++number) {
            ASSERT_TRUE(counted.append(tCounted()));
            EXPECT_EQ(tCounted::live, number);
        }
        counted.clear();
        EXPECT_EQ(tCounted::live, 0);
        ASSERT_TRUE(counted.append(tCounted()));
    }
    EXPECT_EQ(tCounted::live, 0);
}

TEST_F(Containers, reservingMakesRoomOrMarksTheArray) {
    tArray<std::uint32_t> numbers;
    ASSERT_TRUE(numbers.reserve(3));
    {
        const nAllocation::tFailAllocations failing;
        EXPECT_TRUE(numbers.append(1) && numbers.append(2) && numbers.append(3));
        EXPECT_FALSE(numbers.hasFailed());
        EXPECT_FALSE(numbers.append(4));
        EXPECT_FALSE(numbers.reserve(100));
    }
    EXPECT_TRUE(numbers.hasFailed());
    EXPECT_EQ(numbers.size(), 3u);
    EXPECT_EQ(numbers[2], 3u);
    // A size that no block can hold fails without asking for one.
    const unsigned asked = nSimulation::callCount(nSimulation::tOperation::allocatePrivate);
    tArray<std::uint32_t> huge;
    EXPECT_FALSE(huge.reserve(SIZE_MAX / 2));
    EXPECT_TRUE(huge.hasFailed());
    EXPECT_EQ(nSimulation::callCount(nSimulation::tOperation::allocatePrivate), asked);
}

// A text copies on the heap, but an empty one needs no memory; a copy that
// cannot be had keeps the old text and marks it.
TEST_F(Containers, aTextKeepsItsOldValueWhenACopyFails) {
    tText text;
    EXPECT_STREQ(text.c_str(), "");
    ASSERT_TRUE(text.assign("first value"));
    EXPECT_EQ(text.size(), 11u);
    {
        const nAllocation::tFailAllocations failing;
        EXPECT_FALSE(text.assign("second value"));
        EXPECT_TRUE(text.assign(""));
        EXPECT_TRUE(text.assign(nullptr));
    }
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_TRUE(text.hasFailed());
    ASSERT_TRUE(text.assign("third"));
    tText moved(std::move(text));
    EXPECT_STREQ(moved.c_str(), "third");
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_EQ(nSimulation::livePrivateBlockCount(), 1);
}

// A moved text takes its characters, length and mark, and frees the text it
// replaces; the one moved from is as new.
TEST_F(Containers, aTextMovesWithItsLengthAndMark) {
    EXPECT_EQ(tText().size(), 0u);
    tText source;
    {
        const nAllocation::tFailAllocations failing;
        EXPECT_FALSE(source.assign("lost"));
    }
    ASSERT_TRUE(source.assign("kept value"));
    tText target;
    ASSERT_TRUE(target.assign("old"));
    target = std::move(source);
    tText constructed;
    constructed = std::move(target);
    tText last(std::move(constructed));
    EXPECT_STREQ(last.c_str(), "kept value");
    EXPECT_EQ(last.size(), 10u);
    EXPECT_TRUE(last.hasFailed());
    for (const tText* movedFrom : {&source, &target, &constructed}) {
        EXPECT_STREQ(movedFrom->c_str(), "");
        EXPECT_EQ(movedFrom->size(), 0u);
        EXPECT_FALSE(movedFrom->hasFailed());
    }
    EXPECT_EQ(nSimulation::livePrivateBlockCount(), 1);
}

// A second text goes into the same block, after the first one's NUL: one
// allocation for both, none when both are empty; a copy that cannot be had
// keeps both old texts. A descriptor keeps its path and description so.
TEST_F(Containers, aTextHoldsASecondTextInTheSameBlock) {
    struct tCase {
        const char* first;
        const char* second;
        unsigned blocks;
    };
    const tCase cases[] = {{"path", "about", 1},  {"", "about", 1},     {"path", "", 1},
                           {nullptr, "about", 1}, {"path", nullptr, 1}, {"", "", 0},
                           {nullptr, nullptr, 0}};
    for (const tCase& c : cases) {
        const unsigned before = nSimulation::callCount(nSimulation::tOperation::allocatePrivate);
        tText text;
        ASSERT_TRUE(text.assign(c.first, c.second));
        EXPECT_STREQ(text.c_str(), c.first != nullptr ? c.first : "");
        EXPECT_EQ(text.size(), std::strlen(text.c_str()));
        EXPECT_STREQ(text.second(), c.second != nullptr ? c.second : "");
        EXPECT_EQ(nSimulation::callCount(nSimulation::tOperation::allocatePrivate) - before,
                  c.blocks);
    }
    tText text;
    ASSERT_TRUE(text.assign("old path", "old about"));
    {
        const nAllocation::tFailAllocations failing;
        EXPECT_FALSE(text.assign("new path", "new about"));
    }
    EXPECT_STREQ(text.c_str(), "old path");
    EXPECT_STREQ(text.second(), "old about");
    EXPECT_TRUE(text.hasFailed());
    tText moved(std::move(text));
    EXPECT_STREQ(moved.second(), "old about");
    EXPECT_STREQ(text.second(), "");
    // A single text has an empty second one.
    ASSERT_TRUE(moved.assign("alone"));
    EXPECT_STREQ(moved.second(), "");

    const tDevice descriptor(nQVBRIXS100_tDevice{}, "\\?\root#qvsim#0000", "Simulated module",
                             nQVBRIXS100_tGUID{});
    EXPECT_STREQ(descriptor.getPath(), "\\?\root#qvsim#0000");
    EXPECT_STREQ(descriptor.getDescription(), "Simulated module");
    EXPECT_FALSE(descriptor.hasFailed());
    {
        const nAllocation::tFailAllocations failing;
        const tDevice unstored(nQVBRIXS100_tDevice{}, "path", "about", nQVBRIXS100_tGUID{});
        EXPECT_TRUE(unstored.hasFailed());
        EXPECT_STREQ(unstored.getPath(), "");
        EXPECT_STREQ(unstored.getDescription(), "");
    }
    EXPECT_EQ(nSimulation::livePrivateBlockCount(), 2);
}

TEST(FixedText, holdsAtMostItsLongestText) {
    tFixedText<4> text;
    EXPECT_TRUE(text.empty());
    text.assign("abcd");
    EXPECT_STREQ(text.c_str(), "abcd");
    text.assign("abcdef");
    EXPECT_STREQ(text.c_str(), "abcd");
    EXPECT_EQ(text.size(), 4u);
    text.assign("xyz", 2);
    EXPECT_STREQ(text.c_str(), "xy");
    text.assign("");
    EXPECT_TRUE(text.empty());
    EXPECT_STREQ(text.c_str(), "");
}
