/* SPDX-License-Identifier: MIT */
/*
 * Two scans of the installed simulated chassis with no library logic, for
 * the benchmarks and the load cycles to hold the library against:
 * qvSameCallsScan makes the same Win32 calls in the same order as the
 * library (SetupAPI, the device files, the trace's line lock and debugger
 * output, the last-error calls, the directory lock once to publish);
 * tools/relay-compare.sh checks that call for call in Wine's relay log.
 * qvFewestCallsScan makes the fewest calls that learn the count of (ACME,
 * X-1) modules: the interface list, each interface's detail, then open, the
 * three requests and close.
 */
#include "tests/benchmarks/floorScans.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <setupapi.h>

enum { kMaxModules = 256, kMaxPath = 512, kMaxPropertyReads = 4 };

static const GUID kModuleClass = {
    0x5C043AAF, 0x55D6, 0xE9C5, {0x9D, 0x3C, 0x8E, 0x47, 0x88, 0xBC, 0x23, 0xAE}};

/* What the library keeps of a module: its identity record and two names. */
typedef struct tFloorRecord {
    BYTE identity[24];
    WCHAR names[2][255];
} tFloorRecord;

/* The records of the last scan, as the library's directory holds them. */
static tFloorRecord* published[kMaxModules];
static unsigned int publishedCount;

/*
 * The blocks of the library's containers: one per descriptor found (its
 * path) and one per record filed, freed as the library frees its own. They
 * come from the C runtime, as the library's containers' do today, and make
 * no Win32 call of the library's; the relay comparison leaves the C runtime
 * out. Where the library's containers allocate through the platform layer
 * (HeapAlloc), these two follow, and tools/relay-compare.sh shows where the
 * calls differ.
 */
static void* containerBlock(size_t size) {
    return malloc(size);
}

static void freeContainerBlock(void* block) {
    free(block);
}

int qvLoadFloor(tQvFloorLocks* locks) {
    InitializeCriticalSectionAndSpinCount(&locks->traceLine, 0);
    locks->directory = CreateMutexA(NULL, FALSE, NULL);
    if (locks->directory == NULL) {
        DeleteCriticalSection(&locks->traceLine);
        return 0;
    }
    return 1;
}

void qvUnloadFloor(tQvFloorLocks* locks) {
    unsigned int i;
    for (i = 0; i < publishedCount; ++i) {
        freeContainerBlock(published[i]);
    }
    publishedCount = 0;
    CloseHandle(locks->directory);
    DeleteCriticalSection(&locks->traceLine);
}

/* One trace line, written under the trace's line lock. */
static void traceLine(tQvFloorLocks* locks, const char* line) {
    EnterCriticalSection(&locks->traceLine);
    OutputDebugStringA(line);
    LeaveCriticalSection(&locks->traceLine);
}

/* A registry property into a zero-filled local buffer, regrown while too
 * small, each read after the last error is cleared. */
static void readProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, BYTE** buffer,
                         DWORD* size) {
    int reads;
    for (reads = 0; reads < kMaxPropertyReads; ++reads) {
        DWORD required = 0;
        SetLastError(0);
        if (SetupDiGetDeviceRegistryPropertyA(set, device, property, NULL, *buffer, *size,
                                              &required) ||
            GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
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
    SetLastError(0);
    if (!DeviceIoControl(device, code, NULL, 0, output, size, &count, &overlapped) &&
        GetLastError() == ERROR_IO_PENDING) {
        GetOverlappedResult(device, &overlapped, &count, TRUE);
    }
}

/* The descriptors: each found interface's path, in a block of its own. */
static unsigned int findModules(tQvFloorLocks* locks, char** paths) {
    SP_DEVINFO_DATA device;
    SP_DEVICE_INTERFACE_DATA interfaceData;
    BYTE* description = NULL;
    DWORD descriptionSize = 0;
    unsigned int found = 0;
    DWORD index;
    HDEVINFO set =
        SetupDiGetClassDevsA(&kModuleClass, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    device.cbSize = sizeof device;
    interfaceData.cbSize = sizeof interfaceData;
    for (index = 0; found < kMaxModules && SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail;
        BYTE* hardwareIds = NULL;
        DWORD hardwareIdsSize = 0;
        DWORD required = 0;
        readProperty(set, &device, SPDRP_DEVICEDESC, &description, &descriptionSize);
        if (!SetupDiEnumDeviceInterfaces(set, NULL, &kModuleClass, index, &interfaceData)) {
            continue;
        }
        SetLastError(0);
        SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, NULL, 0, &required, NULL);
        GetLastError();
        detail = (SP_DEVICE_INTERFACE_DETAIL_DATA_A*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY,
                                                               required + 1);
        if (detail == NULL) {
            break;
        }
        detail->cbSize = sizeof *detail;
        SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, detail, required, NULL, NULL);
        traceLine(locks, "[qvdorvaxu--270--tDeviceFinder.cpp---------------] Device found: \n");
        readProperty(set, &device, SPDRP_HARDWAREID, &hardwareIds, &hardwareIdsSize);
        if (hardwareIds != NULL) {
            LocalFree(hardwareIds);
        }
        paths[found] = (char*)containerBlock(strlen(detail->DevicePath) + 1);
        if (paths[found] != NULL) {
            strcpy(paths[found++], detail->DevicePath);
        }
        HeapFree(GetProcessHeap(), 0, detail);
    }
    if (description != NULL) {
        LocalFree(description);
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

unsigned int qvSameCallsScan(tQvFloorLocks* locks) {
    char* paths[kMaxModules];
    tFloorRecord* built[kMaxModules];
    tFloorRecord* replaced[kMaxModules];
    unsigned int found = findModules(locks, paths);
    unsigned int filed = 0;
    unsigned int replacedCount;
    unsigned int i;

    for (i = 0; i < found; ++i) {
        char line[kMaxPath + 80];
        tFloorRecord module;
        HANDLE file;
        SetLastError(0);
        file =
            CreateFileA(paths[i], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        NULL, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, NULL);
        snprintf(line, sizeof line,
                 "[qvdorvaxu--41--tDeviceProxy.h-------------------] Opening \"%s\": success\n",
                 paths[i]);
        traceLine(locks, line);
        if (file == INVALID_HANDLE_VALUE) {
            break; /* the library's scan ends at a device it cannot open */
        }
        control(file, 0x226000, module.identity, sizeof module.identity);
        control(file, 0x226004, module.names[0], sizeof module.names[0]);
        control(file, 0x226008, module.names[1], sizeof module.names[1]);
        built[filed] = (tFloorRecord*)containerBlock(sizeof module);
        if (built[filed] != NULL) {
            memcpy(built[filed++], &module, sizeof module);
        }
        CloseHandle(file);
    }
    for (i = 0; i < found; ++i) {
        freeContainerBlock(paths[i]);
    }

    /* Published whole under the directory lock; the records it replaces
     * are freed after it. */
    WaitForSingleObject(locks->directory, INFINITE);
    replacedCount = publishedCount;
    memcpy(replaced, published, publishedCount * sizeof *published);
    memcpy(published, built, filed * sizeof *built);
    publishedCount = filed;
    ReleaseMutex(locks->directory);
    for (i = 0; i < replacedCount; ++i) {
        freeContainerBlock(replaced[i]);
    }
    return filed;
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
