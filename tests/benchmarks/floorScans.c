/* SPDX-License-Identifier: MIT */
/*
 * Two scans of the installed simulated chassis with no library logic, for
 * the benchmarks and the load cycles to hold the library against:
 * qvSameCallsScan makes the same Win32 calls in the same order as the
 * library (the directory lock, SetupAPI, the device files, the debugger
 * output); qvFewestCallsScan makes the fewest calls that learn the count of
 * (ACME, X-1) modules: the interface list, each interface's detail, then
 * open, the three requests and close.
 */
#include "tests/benchmarks/floorScans.h"

#include <stdio.h>

#include <setupapi.h>

enum { kMaxModules = 256, kMaxPath = 512 };

static const GUID kModuleClass = {
    0x5C043AAF, 0x55D6, 0xE9C5, {0x9D, 0x3C, 0x8E, 0x47, 0x88, 0xBC, 0x23, 0xAE}};

static char paths[kMaxModules][kMaxPath];

static void lockAndUnlock(HANDLE directoryLock) {
    WaitForSingleObject(directoryLock, INFINITE);
    ReleaseMutex(directoryLock);
}

/* A registry property into a zero-filled local buffer, regrown while too small. */
static void readProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, BYTE** buffer,
                         DWORD* size) {
    DWORD required = 0;
    while (!SetupDiGetDeviceRegistryPropertyA(set, device, property, NULL, *buffer, *size,
                                              &required)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return;
        }
        if (*buffer != NULL) {
            LocalFree(*buffer);
        }
        *buffer = (BYTE*)LocalAlloc(LPTR, required + 1);
        *size = required;
        if (*buffer == NULL) {
            return;
        }
    }
}

static void control(HANDLE device, DWORD code, void* output, DWORD size) {
    OVERLAPPED overlapped;
    DWORD count = 0;
    ZeroMemory(&overlapped, sizeof overlapped);
    if (!DeviceIoControl(device, code, NULL, 0, output, size, &count, &overlapped) &&
        GetLastError() == ERROR_IO_PENDING) {
        GetOverlappedResult(device, &overlapped, &count, TRUE);
    }
}

unsigned int qvSameCallsScan(HANDLE directoryLock) {
    SP_DEVINFO_DATA device;
    SP_DEVICE_INTERFACE_DATA interfaceData;
    BYTE* description = NULL;
    DWORD descriptionSize = 0;
    unsigned int found = 0;
    unsigned int i;
    DWORD index;
    HDEVINFO set;

    lockAndUnlock(directoryLock); /* the directory is cleared */
    set = SetupDiGetClassDevsA(&kModuleClass, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    device.cbSize = sizeof device;
    interfaceData.cbSize = sizeof interfaceData;
    for (index = 0; found < kMaxModules && SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail;
        BYTE* hardwareId = NULL;
        DWORD hardwareIdSize = 0;
        DWORD required = 0;
        readProperty(set, &device, SPDRP_DEVICEDESC, &description, &descriptionSize);
        if (!SetupDiEnumDeviceInterfaces(set, NULL, &kModuleClass, index, &interfaceData)) {
            continue;
        }
        SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, NULL, 0, &required, NULL);
        GetLastError();
        detail = (SP_DEVICE_INTERFACE_DETAIL_DATA_A*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY,
                                                               required);
        if (detail == NULL) {
            break;
        }
        detail->cbSize = sizeof *detail;
        SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, detail, required, NULL, NULL);
        OutputDebugStringA("[qvdorvaxu--270--tDeviceFinder.cpp---------------] Device found: \n");
        readProperty(set, &device, SPDRP_HARDWAREID, &hardwareId, &hardwareIdSize);
        LocalFree(hardwareId);
        lstrcpynA(paths[found++], detail->DevicePath, kMaxPath);
        HeapFree(GetProcessHeap(), 0, detail);
    }
    LocalFree(description);
    SetupDiDestroyDeviceInfoList(set);

    for (i = 0; i < found; ++i) {
        char line[kMaxPath + 80];
        BYTE identity[24];
        WCHAR names[2][255];
        HANDLE file =
            CreateFileA(paths[i], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        NULL, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, NULL);
        GetLastError();
        snprintf(line, sizeof line,
                 "[qvdorvaxu--41--tDeviceProxy.h-------------------] Opening \"%s\": success\n",
                 paths[i]);
        OutputDebugStringA(line);
        control(file, 0x226000, identity, sizeof identity);
        control(file, 0x226004, names[0], sizeof names[0]);
        control(file, 0x226008, names[1], sizeof names[1]);
        lockAndUnlock(directoryLock); /* the module's record is added */
        CloseHandle(file);
    }
    lockAndUnlock(directoryLock); /* the pair is counted */
    return found;
}

/* A name of 255 UTF-16 units, NUL-ended when shorter, against an ASCII
 * text, without regard to the case of A to Z. */
static int sameName(const WCHAR* name, const char* text) {
    int i;
    for (i = 0; i < 255; ++i) {
        WCHAR a = name[i];
        WCHAR b = (WCHAR)(unsigned char)text[i];
        if (a >= 'a' && a <= 'z') {
            a = (WCHAR)(a - 'a' + 'A');
        }
        if (b >= 'a' && b <= 'z') {
            b = (WCHAR)(b - 'a' + 'A');
        }
        if (a != b) {
            return 0;
        }
        if (a == 0) {
            return 1;
        }
    }
    return text[255] == '\0';
}

unsigned int qvFewestCallsScan(const char* manufacturer, const char* deviceName) {
    union {
        SP_DEVICE_INTERFACE_DETAIL_DATA_A detail;
        char bytes[sizeof(DWORD) + kMaxPath];
    } buffer;
    SP_DEVICE_INTERFACE_DATA interfaceData;
    unsigned int count = 0;
    DWORD index;
    HDEVINFO set =
        SetupDiGetClassDevsA(&kModuleClass, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        return 0;
    }
    interfaceData.cbSize = sizeof interfaceData;
    for (index = 0; SetupDiEnumDeviceInterfaces(set, NULL, &kModuleClass, index, &interfaceData);
         ++index) {
        BYTE identity[24];
        WCHAR names[2][255];
        HANDLE file;
        buffer.detail.cbSize = sizeof buffer.detail;
        if (!SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, &buffer.detail, sizeof buffer,
                                              NULL, NULL)) {
            continue;
        }
        file = CreateFileA(buffer.detail.DevicePath, GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, NULL);
        if (file == INVALID_HANDLE_VALUE) {
            continue;
        }
        control(file, 0x226000, identity, sizeof identity);
        control(file, 0x226004, names[0], sizeof names[0]);
        control(file, 0x226008, names[1], sizeof names[1]);
        CloseHandle(file);
        count += (unsigned int)(sameName(names[0], manufacturer) && sameName(names[1], deviceName));
    }
    SetupDiDestroyDeviceInfoList(set);
    return count;
}
