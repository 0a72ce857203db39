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

namespace {

// A text too long for the room held in place: it and its NUL, with the
// empty second text's NUL, take one byte more than kInlineBytes.
std::string heapText(char character) {
    return std::string(tText::kInlineBytes - 1, character);
}

} // namespace

// A text longer than the room held in place copies onto the heap, a shorter
// one and an empty one need no memory; a copy that cannot be had keeps the
// old text and marks it.
TEST_F(Containers, aTextKeepsItsOldValueWhenACopyFails) {
    tText text;
    EXPECT_STREQ(text.c_str(), "");
    const std::string first = heapText('a');
    ASSERT_TRUE(text.assign(first.c_str()));
    EXPECT_EQ(text.size(), first.size());
    {
        const nAllocation::tFailAllocations failing;
        EXPECT_FALSE(text.assign(heapText('b').c_str()));
        EXPECT_EQ(text.c_str(), first);
        EXPECT_TRUE(text.assign("held in place"));
        EXPECT_STREQ(text.c_str(), "held in place");
        EXPECT_TRUE(text.assign(""));
        EXPECT_TRUE(text.assign(nullptr));
    }
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_TRUE(text.hasFailed());
    const std::string third = heapText('c');
    ASSERT_TRUE(text.assign(third.c_str()));
    tText moved(std::move(text));
    EXPECT_EQ(moved.c_str(), third);
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_EQ(nSimulation::livePrivateBlockCount(), 1);
}

// A moved text takes its characters, length and mark, held in place or on
// the heap, and frees the text it replaces; the one moved from is as new.
TEST_F(Containers, aTextMovesWithItsLengthAndMark) {
    EXPECT_EQ(tText().size(), 0u);
    for (const std::string& kept : {std::string("kept value"), heapText('k')}) {
        SCOPED_TRACE(kept.size());
        tText source;
        {
            const nAllocation::tFailAllocations failing;
            EXPECT_FALSE(source.assign(heapText('l').c_str()));
        }
        ASSERT_TRUE(source.assign(kept.c_str(), "second"));
        tText target;
        ASSERT_TRUE(target.assign(heapText('o').c_str()));
        target = std::move(source);
        tText constructed;
        ASSERT_TRUE(constructed.assign("old"));
        constructed = std::move(target);
        tText last(std::move(constructed));
        EXPECT_EQ(last.c_str(), kept);
        EXPECT_EQ(last.size(), kept.size());
        EXPECT_STREQ(last.second(), "second");
        EXPECT_TRUE(last.hasFailed());
        for (const tText* movedFrom : {&source, &target, &constructed}) {
            EXPECT_STREQ(movedFrom->c_str(), "");
            EXPECT_STREQ(movedFrom->second(), "");
            EXPECT_EQ(movedFrom->size(), 0u);
            EXPECT_FALSE(movedFrom->hasFailed());
        }
        // "second" and the two NULs come with it.
        EXPECT_EQ(nSimulation::livePrivateBlockCount(),
                  kept.size() + 8 > tText::kInlineBytes ? 1 : 0);
    }
}

// A second text follows the first one's NUL, in place when both and their
// NULs fit in kInlineBytes, else in one block for both; a copy that cannot
// be had keeps both old texts. A descriptor keeps its path and description
// so.
TEST_F(Containers, aTextHoldsASecondTextAfterTheFirst) {
    const std::string fits(tText::kInlineBytes - 2, 'f'); // and two NULs: the room exactly
    const std::string half(tText::kInlineBytes / 2 - 1, 'h');
    const std::string halfAndOne = half + "x";
    const std::string longPath = heapText('p');
    const std::string longAbout = heapText('d');
    struct tCase {
        const char* first;
        const char* second;
        unsigned blocks;
    };
    const tCase cases[] = {{"path", "about", 0},
                           {"", "about", 0},
                           {nullptr, "about", 0},
                           {"path", nullptr, 0},
                           {"", "", 0},
                           {nullptr, nullptr, 0},
                           {fits.c_str(), "", 0},
                           {"", fits.c_str(), 0},
                           {half.c_str(), half.c_str(), 0},
                           {fits.c_str(), "x", 1},
                           {half.c_str(), halfAndOne.c_str(), 1},
                           {longPath.c_str(), longAbout.c_str(), 1}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.first != nullptr ? c.first : "(none)") + " / " +
                     (c.second != nullptr ? c.second : "(none)"));
        const unsigned before = nSimulation::callCount(nSimulation::tOperation::allocatePrivate);
        tText text;
        ASSERT_TRUE(text.assign(c.first, c.second));
        EXPECT_STREQ(text.c_str(), c.first != nullptr ? c.first : "");
        EXPECT_EQ(text.size(), std::strlen(text.c_str()));
        EXPECT_STREQ(text.second(), c.second != nullptr ? c.second : "");
        EXPECT_EQ(nSimulation::callCount(nSimulation::tOperation::allocatePrivate) - before,
                  c.blocks);
        EXPECT_EQ(nSimulation::livePrivateBlockCount(), static_cast<int>(c.blocks));
    }
    tText text;
    ASSERT_TRUE(text.assign(heapText('p').c_str(), "old about"));
    {
        const nAllocation::tFailAllocations failing;
        EXPECT_FALSE(text.assign(heapText('q').c_str(), "new about"));
    }
    EXPECT_EQ(text.c_str(), heapText('p'));
    EXPECT_STREQ(text.second(), "old about");
    EXPECT_TRUE(text.hasFailed());
    tText moved(std::move(text));
    EXPECT_STREQ(moved.second(), "old about");
    EXPECT_STREQ(text.second(), "");
    // A single text has an empty second one.
    ASSERT_TRUE(moved.assign("alone"));
    EXPECT_STREQ(moved.second(), "");

    const std::string path = "\\\\?\\root#qvsim#0000#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}";
    const tDevice descriptor(nQVBRIXS100_tDevice{}, path.c_str(), "Simulated module",
                             nQVBRIXS100_tGUID{});
    EXPECT_EQ(descriptor.getPath(), path);
    EXPECT_STREQ(descriptor.getDescription(), "Simulated module");
    EXPECT_FALSE(descriptor.hasFailed());
    {
        const nAllocation::tFailAllocations failing;
        const tDevice unstored(nQVBRIXS100_tDevice{}, path.c_str(), heapText('d').c_str(),
                               nQVBRIXS100_tGUID{});
        EXPECT_TRUE(unstored.hasFailed());
        EXPECT_STREQ(unstored.getPath(), "");
        EXPECT_STREQ(unstored.getDescription(), "");
    }
    EXPECT_EQ(nSimulation::livePrivateBlockCount(), 0);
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
