// SPDX-License-Identifier: MIT
// The device installation, device file and memory calls of the platform
// boundary on the real system, under Wine, with no peripheral module
// installed: the devices are Wine's own.
#include "platform/platform.h"
#include "source/peripheralModuleClass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <windows.h>

#include <setupapi.h>

using nQVDORVAX_1_3::kPeripheralModuleInterfaceClass;

namespace {

// The system's error numbers, as the platform boundary hands them on.
constexpr std::uint32_t kFileNotFound = ERROR_FILE_NOT_FOUND;
constexpr std::uint32_t kInvalidHandle = ERROR_INVALID_HANDLE;
constexpr std::uint32_t kNotEnoughMemory = ERROR_NOT_ENOUGH_MEMORY;
constexpr std::uint32_t kInsufficientBuffer = ERROR_INSUFFICIENT_BUFFER;
constexpr std::uint32_t kNoMoreItems = ERROR_NO_MORE_ITEMS;
constexpr std::uint32_t kIoPending = ERROR_IO_PENDING;

// GUID_DEVINTERFACE_HID: Wine's virtual keyboard and mouse offer it.
constexpr nPlatform::tGuid kHidInterfaceClass = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// Named-pipe control codes: one completes at once, one waits for the other end.
constexpr std::uint32_t kPipePeek = 0x0011400C;       // FSCTL_PIPE_PEEK
constexpr std::uint32_t kPipeTransceive = 0x0011C017; // FSCTL_PIPE_TRANSCEIVE
constexpr std::uint32_t kPipePeekHeaderSize = 16;     // FILE_PIPE_PEEK_BUFFER without data

// Reads a property in two calls, as the finder does: the size query must fail
// with ERROR_INSUFFICIENT_BUFFER, a buffer one byte short too, and a buffer
// of the size given must be filled. Returns the bytes, or nothing when the
// device has no such property.
bool readInTwoCalls(nPlatform::tDeviceSet set, const nPlatform::tDeviceRecord& device,
                    std::uint32_t property, std::string& bytes) {
    std::uint32_t required = 0;
    if (nPlatform::readDeviceProperty(set, device, property, nullptr, 0, &required)) {
        ADD_FAILURE() << "a size query succeeded";
        return false;
    }
    if (nPlatform::lastError() != kInsufficientBuffer) {
        return false;
    }
    EXPECT_GT(required, 0u);
    auto* buffer = static_cast<char*>(nPlatform::allocateLocal(required));
    EXPECT_NE(buffer, nullptr);
    if (buffer == nullptr) {
        return false;
    }
    if (required > 1) {
        EXPECT_FALSE(
            nPlatform::readDeviceProperty(set, device, property, buffer, required - 1, nullptr));
        EXPECT_EQ(nPlatform::lastError(), kInsufficientBuffer);
    }
    std::uint32_t filled = 0;
    const bool read =
        nPlatform::readDeviceProperty(set, device, property, buffer, required, &filled);
    EXPECT_TRUE(read);
    EXPECT_EQ(filled, required);
    bytes.assign(buffer, required);
    nPlatform::freeLocal(buffer);
    return read;
}

std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

TEST(RealDeviceInstallation, withNoModuleTheSetOfTheirClassIsEmpty) {
    nPlatform::tDeviceSet set = nPlatform::openInterfaceDeviceSet(kPeripheralModuleInterfaceClass);
    ASSERT_NE(set, nullptr);
    nPlatform::tDeviceRecord device{};
    EXPECT_FALSE(nPlatform::enumerateDevice(set, 0, &device));
    EXPECT_EQ(nPlatform::lastError(), kNoMoreItems);
    nPlatform::tInterfaceRecord interfaceRecord{};
    EXPECT_FALSE(
        nPlatform::enumerateInterface(set, kPeripheralModuleInterfaceClass, 0, &interfaceRecord));
    EXPECT_EQ(nPlatform::lastError(), kNoMoreItems);
    nPlatform::destroyDeviceSet(set);
}

TEST(RealDeviceInstallation, allClassesSetListsWineDevicesWhosePropertiesReadInTwoCalls) {
    nPlatform::tDeviceSet set = nPlatform::openAllClassesDeviceSet();
    ASSERT_NE(set, nullptr);
    const nPlatform::tGuid null{};
    std::uint32_t index = 0;
    int withBoth = 0;
    nPlatform::tDeviceRecord device{};
    for (; nPlatform::enumerateDevice(set, index, &device); ++index) {
        EXPECT_NE(std::memcmp(&device.setupClass, &null, sizeof null), 0) << "device " << index;
        std::string description;
        std::string hardwareIds;
        const bool hasDescription =
            readInTwoCalls(set, device, nPlatform::kPropertyDeviceDescription, description);
        const bool hasHardwareIds =
            readInTwoCalls(set, device, nPlatform::kPropertyHardwareId, hardwareIds);
        if (hasDescription) {
            // A text with its NUL, the NUL counted in the size.
            EXPECT_EQ(description.find('\0'), description.size() - 1) << "device " << index;
        }
        if (hasHardwareIds) {
            // A list ended by an empty text; its first entry is not empty.
            EXPECT_NE(hardwareIds.find(std::string(2, '\0')), std::string::npos)
                << "device " << index;
            EXPECT_NE(hardwareIds.front(), '\0') << "device " << index;
        }
        withBoth += hasDescription && hasHardwareIds ? 1 : 0;
    }
    EXPECT_EQ(nPlatform::lastError(), kNoMoreItems);
    EXPECT_GT(index, 0u);
    EXPECT_GT(withBoth, 0);
    nPlatform::destroyDeviceSet(set);
}

TEST(RealDeviceInstallation, interfacePathsReadInTwoCalls) {
    nPlatform::tDeviceSet set = nPlatform::openInterfaceDeviceSet(kHidInterfaceClass);
    ASSERT_NE(set, nullptr);
    nPlatform::tInterfaceRecord record{};
    std::uint32_t index = 0;
    for (; nPlatform::enumerateInterface(set, kHidInterfaceClass, index, &record); ++index) {
        EXPECT_EQ(
            std::memcmp(&record.interfaceClass, &kHidInterfaceClass, sizeof record.interfaceClass),
            0);
        std::uint32_t required = 0;
        EXPECT_FALSE(nPlatform::readInterfaceDetail(set, record, nullptr, 0, &required));
        EXPECT_EQ(nPlatform::lastError(), kInsufficientBuffer);
        void* detail = nPlatform::allocateHeap(required);
        ASSERT_NE(detail, nullptr);
        // The detail record's size field is set for the caller, the size SetupAPI
        // takes on this target (an x86 size is refused on x64).
        ASSERT_TRUE(nPlatform::readInterfaceDetail(set, record, detail, required, nullptr))
            << "error " << nPlatform::lastError();
        const std::string path = nPlatform::interfaceDetailPath(detail, required);
        EXPECT_EQ(required, sizeof(DWORD) + path.size() + 1);
        EXPECT_EQ(path.rfind("\\\\?\\", 0), 0u) << path;
        EXPECT_NE(lowerCase(path).find("{4d1e55b2-f16f-11cf-88cb-001111000030}"), std::string::npos)
            << path;
        nPlatform::freeHeap(detail);
    }
    EXPECT_EQ(nPlatform::lastError(), kNoMoreItems);
    EXPECT_GT(index, 0u);
    nPlatform::destroyDeviceSet(set);
}

// Why the records' size fields are sizeof() of SetupAPI's own records: the
// x86 value 28 is refused on x64.
TEST(RealDeviceInstallation, setupApiTakesOnlyTheRecordSizeOfItsOwnTarget) {
    HDEVINFO set =
        SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA data{};
    data.cbSize = 28;
    SetLastError(0);
    const BOOL enumerated = SetupDiEnumDeviceInfo(set, 0, &data);
#if defined(_WIN64)
    EXPECT_EQ(enumerated, FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
#else
    EXPECT_NE(enumerated, FALSE);
#endif
    SetupDiDestroyDeviceInfoList(set);
}

TEST(RealDeviceFiles, openingAMissingDevicePathFailsWithFileNotFound) {
    const nPlatform::tHandle file = nPlatform::openDeviceFile(
        "\\\\?\\root#qvdorvaxu_missing#0000#{5c043aaf-55d6-e9c5-9d3c-8e4788bc23ae}");
    EXPECT_EQ(file, nPlatform::invalidHandle());
    EXPECT_EQ(nPlatform::lastError(), kFileNotFound);
}

// A named pipe stands in for a driver: opened like a device path, it answers
// a peek at once and a transaction only when the other end replies.
TEST(RealDeviceFiles, controlRequestsCompleteAtOnceLaterOrFail) {
    const char* name = "\\\\.\\pipe\\qvdorvaxu-device-files";
    HANDLE server = CreateNamedPipeA(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                     PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096,
                                     4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    nPlatform::tHandle file = nPlatform::openDeviceFile(name);
    ASSERT_NE(file, nPlatform::invalidHandle()) << "error " << nPlatform::lastError();
    DWORD mode = PIPE_READMODE_MESSAGE;
    ASSERT_NE(SetNamedPipeHandleState(file, &mode, nullptr, nullptr), FALSE);

    char output[64] = {};
    std::uint32_t count = 0;
    nPlatform::tOverlapped atOnce{};
    EXPECT_TRUE(nPlatform::deviceIoControl(file, kPipePeek, nullptr, 0, output, sizeof output,
                                           &count, &atOnce));
    EXPECT_EQ(count, kPipePeekHeaderSize);

    count = 0;
    nPlatform::tOverlapped later{};
    EXPECT_FALSE(nPlatform::deviceIoControl(file, kPipeTransceive, "ping", 4, output, sizeof output,
                                            &count, &later));
    ASSERT_EQ(nPlatform::lastError(), kIoPending);
    char request[16] = {};
    DWORD moved = 0;
    OVERLAPPED serverOverlapped{};
    BOOL done = ReadFile(server, request, sizeof request, &moved, &serverOverlapped);
    if (done == FALSE && GetLastError() == ERROR_IO_PENDING) {
        done = GetOverlappedResult(server, &serverOverlapped, &moved, TRUE);
    }
    ASSERT_NE(done, FALSE);
    EXPECT_EQ(std::string(request, moved), "ping");
    serverOverlapped = OVERLAPPED{};
    done = WriteFile(server, "pong!", 5, &moved, &serverOverlapped);
    if (done == FALSE && GetLastError() == ERROR_IO_PENDING) {
        done = GetOverlappedResult(server, &serverOverlapped, &moved, TRUE);
    }
    ASSERT_NE(done, FALSE);
    EXPECT_TRUE(nPlatform::waitForRequest(file, &later, &count));
    EXPECT_EQ(std::string(output, count), "pong!");

    // A code the pipe does not know fails with an error number of its own.
    nPlatform::tOverlapped failing{};
    count = 0;
    EXPECT_FALSE(nPlatform::deviceIoControl(file, 0x226004, nullptr, 0, output, sizeof output,
                                            &count, &failing));
    EXPECT_NE(nPlatform::lastError(), 0u);
    EXPECT_NE(nPlatform::lastError(), kIoPending);
    EXPECT_EQ(count, 0u);

    nPlatform::closeHandle(file);
    nPlatform::tOverlapped closed{};
    EXPECT_FALSE(nPlatform::deviceIoControl(file, kPipePeek, nullptr, 0, output, sizeof output,
                                            &count, &closed));
    EXPECT_EQ(nPlatform::lastError(), kInvalidHandle);
    CloseHandle(server);
}

TEST(RealMemory, blocksAreZeroFilledAndAnImpossibleSizeYieldsNone) {
    struct tFamily {
        const char* name;
        void* (*allocate)(std::size_t);
        void (*release)(void*);
    };
    const tFamily families[] = {{"local", nPlatform::allocateLocal, nPlatform::freeLocal},
                                {"heap", nPlatform::allocateHeap, nPlatform::freeHeap},
                                {"private", nPlatform::allocatePrivate, nPlatform::freePrivate}};
    for (const tFamily& family : families) {
        for (int round = 0; round < 2; ++round) {
            auto* block = static_cast<unsigned char*>(family.allocate(4096));
            ASSERT_NE(block, nullptr) << family.name;
            EXPECT_EQ(std::string(block, block + 4096), std::string(4096, '\0')) << family.name;
            std::memset(block, 0xA5, 4096); // a block handed out again must be zeroed again
            family.release(block);
        }
        EXPECT_EQ(family.allocate(~static_cast<std::size_t>(0) - 4096), nullptr) << family.name;
    }
    EXPECT_EQ(nPlatform::allocateLocal(~static_cast<std::size_t>(0) - 4096), nullptr);
    EXPECT_EQ(nPlatform::lastError(), kNotEnoughMemory);
}

// The private heap is a heap of its own, apart from the process heap, that
// the process lists while it exists.
TEST(RealMemory, thePrivateHeapIsAHeapOfItsOwn) {
    void* block = nPlatform::allocatePrivate(64);
    ASSERT_NE(block, nullptr);
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    int holding = 0;
    for (DWORD i = 0; i < count && i < 64; ++i) {
        if (HeapValidate(heaps[i], 0, block)) {
            ++holding;
            EXPECT_NE(heaps[i], GetProcessHeap());
        }
    }
    EXPECT_EQ(holding, 1);
    nPlatform::freePrivate(block);
}
