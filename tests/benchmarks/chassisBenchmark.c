/*
 * PXISA_PeripheralModule_GetCount over the installed simulated chassis
 * against its floor: a scan that makes the same Win32 calls in the same
 * order as the library (the directory lock, SetupAPI, the device files,
 * the debugger output) with none of the library's own logic. Each round
 * times one of each, in alternating order; the medians and their ratio are
 * printed. The chassis holds modules of the pair (ACME, X-1) only, so that
 * the count and the floor's modules agree.
 * usage: qvchassisbenchmark [ROUNDS]
 */
#include <stdio.h>
#include <stdlib.h>

#include <windows.h>

#include <setupapi.h>

#include "qvdorvaxu.h"

typedef int(QVDORVAXU_CALL* tGetCount)(const char*, const char*, unsigned int*);

enum { kMaxModules = 256, kMaxPath = 512, kWarmUpRounds = 3 };

static const GUID kModuleClass = {
    0x5C043AAF, 0x55D6, 0xE9C5, {0x9D, 0x3C, 0x8E, 0x47, 0x88, 0xBC, 0x23, 0xAE}};

static HANDLE directoryLock;
static char paths[kMaxModules][kMaxPath];

static void lockAndUnlock(void) {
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

/* The floor: returns the number of modules it opened. */
static unsigned int floorScan(void) {
    SP_DEVINFO_DATA device;
    SP_DEVICE_INTERFACE_DATA interfaceData;
    BYTE* description = NULL;
    DWORD descriptionSize = 0;
    unsigned int found = 0;
    unsigned int i;
    DWORD index;
    HDEVINFO set;

    lockAndUnlock(); /* the directory is cleared */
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
        lockAndUnlock(); /* the module's record is added */
        CloseHandle(file);
    }
    lockAndUnlock(); /* the pair is counted */
    return found;
}

static double seconds(LARGE_INTEGER start, LARGE_INTEGER end, LARGE_INTEGER frequency) {
    return (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
}

static int byValue(const void* a, const void* b) {
    double x = *(const double*)a;
    double y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(double* values, int count) {
    qsort(values, (size_t)count, sizeof *values, byValue);
    return count % 2 == 1 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : 31;
    HMODULE library = LoadLibraryA("qvdorvaxu.dll");
    tGetCount getCount;
    LARGE_INTEGER frequency;
    double* floorTimes;
    double* libraryTimes;
    unsigned int floorModules = 0;
    unsigned int libraryModules = 0;
    double floorMedian;
    double libraryMedian;
    int round;

    if (library == NULL || rounds < 1) {
        fprintf(stderr, "usage: qvchassisbenchmark [ROUNDS], next to qvdorvaxu.dll\n");
        return 2;
    }
    getCount =
        (tGetCount)(void (*)(void))GetProcAddress(library, "PXISA_PeripheralModule_GetCount");
    directoryLock = CreateMutexA(NULL, FALSE, NULL);
    floorTimes = (double*)calloc((size_t)rounds, sizeof *floorTimes);
    libraryTimes = (double*)calloc((size_t)rounds, sizeof *libraryTimes);
    if (getCount == NULL || directoryLock == NULL || floorTimes == NULL || libraryTimes == NULL) {
        fprintf(stderr, "qvchassisbenchmark: cannot set up\n");
        return 1;
    }
    QueryPerformanceFrequency(&frequency);

    for (round = -kWarmUpRounds; round < rounds; ++round) {
        int order;
        for (order = 0; order < 2; ++order) {
            LARGE_INTEGER start;
            LARGE_INTEGER end;
            int floorFirst = (round & 1) == 0;
            int code = 0;
            QueryPerformanceCounter(&start);
            if ((order == 0) == floorFirst) {
                floorModules = floorScan();
            } else {
                code = getCount("ACME", "X-1", &libraryModules);
            }
            QueryPerformanceCounter(&end);
            if (code != 0) {
                fprintf(stderr, "qvchassisbenchmark: GetCount returned %d\n", code);
                return 1;
            }
            if (round >= 0) {
                double* times = (order == 0) == floorFirst ? floorTimes : libraryTimes;
                times[round] = seconds(start, end, frequency);
            }
        }
    }
    if (libraryModules != floorModules || floorModules == 0) {
        fprintf(stderr,
                "qvchassisbenchmark: the library counted %u ACME X-1 modules, the floor %u\n",
                libraryModules, floorModules);
        return 1;
    }

    floorMedian = median(floorTimes, rounds);
    libraryMedian = median(libraryTimes, rounds);
    printf("GetCount over %u simulated modules (%s host), median of %d rounds:\n", floorModules,
           sizeof(void*) == 8 ? "x64" : "x86", rounds);
    printf("  floor, the same Win32 calls  %9.3f ms\n", floorMedian * 1e3);
    printf("  qvdorvaxu.dll                %9.3f ms\n", libraryMedian * 1e3);
    printf("  ratio                        %9.3fx (target: at most 1.10x)\n",
           libraryMedian / floorMedian);
    free(floorTimes);
    free(libraryTimes);
    CloseHandle(directoryLock);
    FreeLibrary(library);
    return 0;
}
