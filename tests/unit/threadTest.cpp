// SPDX-License-Identifier: MIT
#include "quarks/thread.h"
#include "quarks/tStatus.h"
#include "tests/unit/simulatedTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using nQVDORVAX_1_3::nQVBRIX000::tStatus;

namespace {

// A record whose every byte is a mark, so that any write shows.
nQVBRIXS100_tThreadInfo markedRecord() {
    nQVBRIXS100_tThreadInfo info;
    // The mark is neither 0 nor 1, so a cleared field and a flag set to true or false both differ
    // from it.
    std::memset(&info, 0xA5, sizeof info);
    return info;
}

nQVBRIXS100_tThreadInfo filledOnThisThread() {
    // Zeroed first, so a call that wrote nothing would show up as false flags.
    nQVBRIXS100_tThreadInfo info{};
    tStatus status;
    nQVBRIXS100_getThreadInfo(&info, status);
    return info;
}

} // namespace

class Thread : public tSimulatedTest {};

TEST_F(Thread, describesTheCallingThread) {
    nQVBRIXS100_tThreadInfo info{};
    // A value other than zero to start from, so that the comparison below proves the field was
    // written.
    info.threadId = 0xFFFFFFFFu;
    tStatus status;
    nQVBRIXS100_getThreadInfo(&info, status);
    EXPECT_EQ(info.threadId, nPlatform::currentThreadId());
    EXPECT_EQ(info.threadHandle, nPlatform::currentThreadPseudoHandle());
    EXPECT_TRUE(info.idValid);
    EXPECT_TRUE(info.handleValid);
    EXPECT_TRUE(status.isSuccess());
    // The same thread again gives the same identifier.
    EXPECT_EQ(filledOnThisThread().threadId, info.threadId);
}

TEST_F(Thread, twoThreadsHaveDifferentIdentifiers) {
    nQVBRIXS100_tThreadInfo first{};
    nQVBRIXS100_tThreadInfo second{};
    // The record is filled on the new thread and copied into a local of the test. The join must
    // come before `first` is read, since it orders the write before the read.
    std::thread one([&] { first = filledOnThisThread(); });
    one.join();
    std::thread two([&] { second = filledOnThisThread(); });
    two.join();
    EXPECT_TRUE(first.idValid);
    EXPECT_TRUE(second.idValid);
    EXPECT_NE(first.threadId, second.threadId);
    EXPECT_NE(first.threadId, filledOnThisThread().threadId);
    EXPECT_NE(second.threadId, filledOnThisThread().threadId);
}

TEST_F(Thread, anErrorLeavesTheRecordUntouched) {
    // Two different error codes, so the result does not hang on one special value.
    for (const std::int32_t code : {kStatusMemoryFull, kStatusSoftwareFault}) {
        tStatus status;
        QV_SET_STATUS(status, code);
        nQVBRIXS100_tThreadInfo info = markedRecord();
        const nQVBRIXS100_tThreadInfo before = markedRecord();
        nQVBRIXS100_getThreadInfo(&info, status);
        // Comparing the whole record at once also catches a write to a field that this test does
        // not name.
        EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0) << code;
        // The error that was passed in must survive the call; it is neither cleared nor replaced.
        EXPECT_EQ(status.getCode(), code);
    }
}

TEST_F(Thread, aWarningStillFillsTheRecord) {
    tStatus status;
    // The pending code counts as a warning. The routine holds back on errors alone, so the record
    // must be filled as it is on success.
    QV_SET_STATUS(status, kStatusIOPending);
    nQVBRIXS100_tThreadInfo info{};
    nQVBRIXS100_getThreadInfo(&info, status);
    EXPECT_TRUE(info.idValid);
    EXPECT_EQ(info.threadId, nPlatform::currentThreadId());
}

class ThreadDeath : public tDeathTest {};

TEST_F(ThreadDeath, missingRecordThenMissingStatusStop) {
    tStatus status;
    nQVBRIXS100_tThreadInfo info{};
    // The record is checked first.
    EXPECT_DEATH(nQVBRIXS100_getThreadInfo(nullptr, nullptr),
                 failedCheck("quarks/thread.cpp", "threadInfo != 0"));
    // With a valid status the missing record is the sole fault, and the message is the same as
    // above.
    EXPECT_DEATH(nQVBRIXS100_getThreadInfo(nullptr, status),
                 failedCheck("quarks/thread.cpp", "threadInfo != 0"));
    // A valid record lets the call get as far as the status check.
    EXPECT_DEATH(nQVBRIXS100_getThreadInfo(&info, nullptr),
                 failedCheck("quarks/thread.cpp", "statusPtr != 0"));
}
