// SPDX-License-Identifier: MIT
// The simulated module driver on its own, through the Win32 calls: what it
// writes for each request, how it pends, and how it fails requests it
// cannot answer instead of failing itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include <setupapi.h>

#include "tests/endToEnd/simulatedChassis.h"

namespace {

using nSimulatedChassis::module;

// Installs a one-module chassis in each test, finds its device path through SetupAPI and checks
// the driver's answers to raw control codes. modulePaths() supplies the path, tDevice holds the
// open handle and turns one request into a tAnswer, and utf16() builds the expected name bytes.
// Each test expects exactly one path after its install, so a module left over from an earlier
// chassis would fail it. The removal test issues its request by hand, because it has to act while
// that request is still pending.
const GUID kModuleClass = {
    0x5C043AAF, 0x55D6, 0xE9C5, {0x9D, 0x3C, 0x8E, 0x47, 0x88, 0xBC, 0x23, 0xAE}};

// The device paths of the present interfaces of the modules' class.
std::vector<std::string> modulePaths() {
    std::vector<std::string> paths;
    HDEVINFO set = SetupDiGetClassDevsA(&kModuleClass, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    // An empty list stands for a failed query as well as for no modules; either way the tests stop
    // at their check of the list's size.
    if (set == INVALID_HANDLE_VALUE) {
        return paths;
    }
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &kModuleClass, i, &interfaceData);
         ++i) {
        // Holds the fixed structure and the path that runs on past its end, hence the alignment
        // for the cast. A path too long for 512 bytes makes the call fail and is left out.
        alignas(SP_DEVICE_INTERFACE_DETAIL_DATA_A) char buffer[512];
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer);
        // SetupAPI wants the size of the fixed structure here, not of the buffer, whose size is
        // passed separately.
        detail->cbSize = sizeof *detail;
        if (SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, detail, sizeof buffer, nullptr,
                                             nullptr)) {
            paths.emplace_back(detail->DevicePath);
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return paths;
}

// One request's outcome: the Windows error (0 for success, 997 when it
// pended and then completed), the byte count and the output bytes.
struct tAnswer {
    DWORD error = 0;
    DWORD count = 0;
    std::vector<unsigned char> output;
};

// Owns the handle of one device. A failed open leaves INVALID_HANDLE_VALUE, which isOpen() reports
// and the destructor does not close. The handle is opened for overlapped I/O, so a request that
// pends returns ERROR_IO_PENDING instead of blocking inside DeviceIoControl.
class tDevice {
public:
    explicit tDevice(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr)) {}
    ~tDevice() {
        if (isOpen()) {
            CloseHandle(handle_);
        }
    }
    tDevice(const tDevice&) = delete;
    tDevice& operator=(const tDevice&) = delete;

    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return handle_; }

    // Sends one request and returns once it has ended, waiting if it pends. That wait also keeps
    // the local OVERLAPPED and the output buffer alive for as long as the driver may use them.
    tAnswer request(DWORD code, DWORD outputSize) {
        tAnswer answer;
        answer.output.assign(outputSize + 1, 0xEE); // one byte more, never written
        // With no event set, GetOverlappedResult waits on the device handle itself, which only
        // works with one request outstanding on it at a time.
        OVERLAPPED overlapped{};
        if (!DeviceIoControl(handle_, code, nullptr, 0,
                             outputSize == 0 ? nullptr : answer.output.data(), outputSize,
                             &answer.count, &overlapped)) {
            answer.error = GetLastError();
            // A pended request that completes well keeps ERROR_IO_PENDING as its error, so a test
            // can tell it from one answered at once; only a failed completion replaces it.
            if (answer.error == ERROR_IO_PENDING &&
                !GetOverlappedResult(handle_, &overlapped, &answer.count, TRUE)) {
                answer.error = GetLastError();
            }
        }
        return answer;
    }

private:
    HANDLE handle_;
};

// Lays text out low byte first in exactly size bytes, zero-filled. "ACME" in 510 bytes takes 8 and
// leaves 502 zeros; 255 characters fill all 510, so no NUL follows.
std::vector<unsigned char> utf16(const std::u16string& text, std::size_t size) {
    std::vector<unsigned char> bytes(size, 0);
    for (std::size_t i = 0; i < text.size() && 2 * i + 1 < size; ++i) {
        bytes[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
    return bytes;
}

class tSimulatedDriverTest : public ::testing::Test {
protected:
    // A fatal assertion leaves only this function, so after a failed install the calling test
    // still runs on to its own check of the paths.
    static void install(const std::string& modules) {
        ASSERT_EQ(nSimulatedChassis::install(modules), 0) << "qvsim-setup install";
    }
};

TEST_F(tSimulatedDriverTest, answersEachRequestWithItsFullLayout) {
    const std::string full(255, 'm');
    install(module("ACME", full,
                   "12 0d 02 21 00 00 07 03 34 12 ab 00 00 0f ff ff 4c 3b 2a 01 00 00 00 00"));
    std::vector<std::string> paths = modulePaths();
    ASSERT_EQ(paths.size(), 1u);
    tDevice device(paths[0]);
    ASSERT_TRUE(device.isOpen());

    tAnswer identity = device.request(0x226000, 24);
    EXPECT_EQ(identity.error, 0u);
    EXPECT_EQ(identity.count, 24u);
    const unsigned char expected[24] = {0x12, 0x0d, 0x02, 0x21, 0x00, 0x00, 0x07, 0x03,
                                        0x34, 0x12, 0xab, 0x00, 0x00, 0x0f, 0xff, 0xff,
                                        0x4c, 0x3b, 0x2a, 0x01, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(identity.output.data(), expected, 24), 0);
    // The extra byte that request() adds behind the 24 asked for: a change here would mean the
    // driver wrote past the buffer's stated size.
    EXPECT_EQ(identity.output[24], 0xEE);

    // A shorter name is NUL-ended and the rest zero; a full one has no NUL.
    tAnswer manufacturer = device.request(0x226004, 510);
    EXPECT_EQ(manufacturer.error, 0u);
    EXPECT_EQ(manufacturer.count, 510u);
    // Drops the extra byte so that the vector is 510 bytes long and compares equal to utf16()'s
    // result.
    manufacturer.output.pop_back();
    EXPECT_EQ(manufacturer.output, utf16(u"ACME", 510));
    tAnswer name = device.request(0x226008, 510);
    EXPECT_EQ(name.error, 0u);
    name.output.pop_back();
    EXPECT_EQ(name.output, utf16(std::u16string(255, u'm'), 510));

    // A larger buffer receives the same bytes.
    tAnswer larger = device.request(0x226000, 100);
    // The count tells the bytes written, not the size of the buffer offered.
    EXPECT_EQ(larger.count, 24u);
    EXPECT_EQ(std::memcmp(larger.output.data(), expected, 24), 0);
}

TEST_F(tSimulatedDriverTest, failsWhatItCannotAnswer) {
    install(module("ACME", "X-1", nSimulatedChassis::identity(1, 1),
                   "\"0x226008\": \"fail:0xC0000185\""));
    std::vector<std::string> paths = modulePaths();
    ASSERT_EQ(paths.size(), 1u);
    tDevice device(paths[0]);
    ASSERT_TRUE(device.isOpen());

    struct tCase {
        DWORD code;
        DWORD outputSize;
        DWORD error;
    };
    // The short sizes lie one byte under what the requests need, 24 and 510. The low two bits of a
    // control code select its transfer method, so 0x226000 | 3 is a different code and is refused
    // even with a large enough buffer.
    const tCase cases[] = {
        {0x226000, 23, ERROR_INSUFFICIENT_BUFFER},
        {0x226000, 0, ERROR_INSUFFICIENT_BUFFER},
        {0x226004, 509, ERROR_INSUFFICIENT_BUFFER},
        {0x226008, 510, ERROR_IO_DEVICE},        // the module's given failure
        {0x22600C, 510, ERROR_INVALID_FUNCTION}, // no such request
        {0x226000 | 3, 24, ERROR_INVALID_FUNCTION},
    };
    for (const tCase& entry : cases) {
        tAnswer answer = device.request(entry.code, entry.outputSize);
        EXPECT_EQ(answer.error, entry.error) << std::hex << entry.code << " " << entry.outputSize;
        EXPECT_EQ(answer.count, 0u);
        // With an output size of 0 this is the extra byte, so the check holds for that case too.
        EXPECT_EQ(answer.output[0], 0xEE) << "nothing written";
    }
    // The device still answers afterwards.
    EXPECT_EQ(device.request(0x226004, 510).error, 0u);
}

TEST_F(tSimulatedDriverTest, completesPendingRequestsAfterTheirDelay) {
    install(
        module("ACME", "X-1", nSimulatedChassis::identity(1, 1), "\"0x226004\": \"pending:50\""));
    std::vector<std::string> paths = modulePaths();
    ASSERT_EQ(paths.size(), 1u);
    tDevice device(paths[0]);
    ASSERT_TRUE(device.isOpen());

    DWORD start = GetTickCount();
    tAnswer answer = device.request(0x226004, 510);
    // GetTickCount advances in steps and can show less than the time that passed, so the bound
    // sits 5 ms under the 50 ms delay.
    EXPECT_GE(GetTickCount() - start, 45u) << "completed after its delay";
    // Here this value means success: the request pended and then completed without an error.
    EXPECT_EQ(answer.error, static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_EQ(answer.count, 510u);
    answer.output.pop_back();
    EXPECT_EQ(answer.output, utf16(u"ACME", 510));
    // The other requests of the module complete at once.
    EXPECT_EQ(device.request(0x226008, 510).error, 0u);
}

// A module taken out while a request pends: the request ends at once as
// device removed. (Once the device is gone, Wine answers further requests
// on the handle itself, with ERROR_INVALID_FUNCTION.)
TEST_F(tSimulatedDriverTest, endsPendingRequestsOfAModuleTakenOut) {
    install(module("ACME", "X-1", nSimulatedChassis::identity(1, 1),
                   "\"0x226004\": \"pending:20000\""));
    std::vector<std::string> paths = modulePaths();
    ASSERT_EQ(paths.size(), 1u);
    tDevice device(paths[0]);
    ASSERT_TRUE(device.isOpen());

    // The buffer and the OVERLAPPED belong to the driver until the request ends, so both must
    // outlive the wait below.
    std::vector<unsigned char> output(510, 0xEE);
    OVERLAPPED overlapped{};
    DWORD count = 0;
    ASSERT_FALSE(DeviceIoControl(device.handle(), 0x226004, nullptr, 0, output.data(), 510, &count,
                                 &overlapped));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    // Taken before the unplug, so the time measured includes the installer's own run.
    const DWORD start = GetTickCount();
    EXPECT_EQ(nSimulatedChassis::run("unplug 0"), 0) << "qvsim-setup unplug 0";
    // Waits for the end of the request, whatever causes it. If the removal did not end it, the
    // 20000 ms delay would, and the elapsed-time check below would then fail.
    EXPECT_FALSE(GetOverlappedResult(device.handle(), &overlapped, &count, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_REMOVED));
    EXPECT_LT(GetTickCount() - start, 10000u) << "ended by the removal, not by its delay";
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(output[0], 0xEE) << "nothing written";
}

} // namespace
