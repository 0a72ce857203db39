/* SPDX-License-Identifier: MIT */
/*
 * Two scans of the installed simulated chassis with no library logic, for
 * the benchmarks and the load cycles to hold the library against:
 * qvSameCallsScan makes the same Win32 calls in the same order as the
 * library (SetupAPI, the device files, the trace's line lock and debugger
 * output, the last-error calls, the blocks of its containers on a private
 * heap, the directory lock once to publish);
 * tools/relay-compare.sh checks that call for call in Wine's relay log.
 * qvFewestCallsScan makes the fewest calls that learn the count of (ACME,
 * X-1) modules: the interface list, each interface's detail, then open, the
 * three requests and close.
 */
#include "tests/benchmarks/floorScans.h"

#include <stdio.h>
#include <string.h>

#include <setupapi.h>

enum {
    kMaxModules = 256,
    kMaxPath = 512,
    kMaxPropertyReads = 4,
    kFirstListRoom = 16,      /* the room of an array's first block, as the library's */
    kNameBytesPerRecord = 16, /* the room for names a directory makes per record */
    kTextsInPlace = 176       /* a descriptor's room for its texts in place */
};

static const GUID kModuleClass = {
    0x5C043AAF, 0x55D6, 0xE9C5, {0x9D, 0x3C, 0x8E, 0x47, 0x88, 0xBC, 0x23, 0xAE}};

/* What the library's directory keeps of a module, in as many bytes: its
 * identity record, its two names made of it, the positions of its name
 * pair. */
typedef struct tFloorRecord {
    BYTE identity[24];
    char descriptiveName[39];
    char resourceName[26];
    DWORD names[2];
} tFloorRecord;

/* A descriptor as the library's finder keeps it: its path and description
 * in place when they fit, else in one block. */
typedef struct tFloorDescriptor {
    char* texts; /* the block, or null */
    char inPlace[kTextsInPlace];
} tFloorDescriptor;

/* The records of a scan, as the library's directory holds them: one block
 * of records, one of their positions in key order, one of their names
 * (the pair (ACME, X-1) of every module, filed once). */
typedef struct tFloorRecords {
    tFloorRecord* records;
    DWORD* order;
    char* names;
    unsigned int count;
} tFloorRecords;

static tFloorRecords published;

/* The blocks of the library's containers, from its private heap, as the
 * library's containers allocate and free theirs. */
static void* containerBlock(tQvFloorState* state, size_t size) {
    return HeapAlloc(state->heap, HEAP_ZERO_MEMORY, size);
}

static void freeContainerBlock(tQvFloorState* state, void* block) {
    if (block != NULL) {
        HeapFree(state->heap, 0, block);
    }
}

static void freeRecords(tQvFloorState* state, tFloorRecords* records) {
    freeContainerBlock(state, records->names);
    freeContainerBlock(state, records->order);
    freeContainerBlock(state, records->records);
    records->names = NULL;
    records->order = NULL;
    records->records = NULL;
    records->count = 0;
}

int qvLoadFloor(tQvFloorState* state) {
    state->heap = HeapCreate(0, 0, 0);
    if (state->heap == NULL) {
        return 0;
    }
    InitializeCriticalSectionAndSpinCount(&state->traceLine, 0);
    state->directory = CreateMutexA(NULL, FALSE, NULL);
    if (state->directory == NULL) {
        DeleteCriticalSection(&state->traceLine);
        HeapDestroy(state->heap);
        return 0;
    }
    return 1;
}

void qvUnloadFloor(tQvFloorState* state) {
    freeRecords(state, &published);
    CloseHandle(state->directory);
    DeleteCriticalSection(&state->traceLine);
    HeapDestroy(state->heap);
}

/* One trace line, written under the trace's line lock. */
static void traceLine(tQvFloorState* state, const char* line) {
    EnterCriticalSection(&state->traceLine);
    OutputDebugStringA(line);
    LeaveCriticalSection(&state->traceLine);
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

/* Copies of two texts, one after the other, in the descriptor's room or in
 * a block when they do not fit. */
static void copyTexts(tQvFloorState* state, tFloorDescriptor* descriptor, const char* first,
                      const char* second) {
    const size_t firstLength = first != NULL ? strlen(first) : 0;
    const size_t secondLength = second != NULL ? strlen(second) : 0;
    const size_t bytes = firstLength + secondLength + 2;
    char* copy = descriptor->inPlace;
    descriptor->texts = NULL;
    if (bytes > kTextsInPlace) {
        copy = descriptor->texts = (char*)containerBlock(state, bytes);
    }
    if (copy != NULL) {
        memcpy(copy, first != NULL ? first : "", firstLength + 1);
        memcpy(copy + firstLength + 1, second != NULL ? second : "", secondLength + 1);
    }
}

/* Appends to the descriptor list, whose first block has room for
 * kFirstListRoom and which grows into a block twice as large when full, as
 * the library's does. */
static int appendDescriptor(tQvFloorState* state, tFloorDescriptor** list, unsigned int* count,
                            unsigned int* capacity, tFloorDescriptor descriptor) {
    if (*count == *capacity) {
        const unsigned int larger = *capacity == 0 ? kFirstListRoom : 2 * *capacity;
        tFloorDescriptor* block = (tFloorDescriptor*)containerBlock(state, larger * sizeof *block);
        if (block == NULL) {
            return 0;
        }
        if (*list != NULL) {
            memcpy(block, *list, *count * sizeof *block);
        }
        freeContainerBlock(state, *list);
        *list = block;
        *capacity = larger;
    }
    (*list)[(*count)++] = descriptor;
    return 1;
}

/* The descriptors of the found interfaces, in a list that starts with room
 * for `expected` and grows as the library's does. */
static unsigned int findModules(tQvFloorState* state, unsigned int expected,
                                tFloorDescriptor** list) {
    SP_DEVINFO_DATA device;
    SP_DEVICE_INTERFACE_DATA interfaceData;
    BYTE* description = NULL;
    DWORD descriptionSize = 0;
    unsigned int found = 0;
    unsigned int capacity = 0;
    DWORD index;
    HDEVINFO set;
    *list = NULL;
    if (expected > 0) {
        *list = (tFloorDescriptor*)containerBlock(state, expected * sizeof **list);
        capacity = *list != NULL ? expected : 0;
    }
    set = SetupDiGetClassDevsA(&kModuleClass, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    device.cbSize = sizeof device;
    interfaceData.cbSize = sizeof interfaceData;
    for (index = 0; found < kMaxModules && SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail;
        BYTE* hardwareIds = NULL;
        DWORD hardwareIdsSize = 0;
        DWORD required = 0;
        tFloorDescriptor descriptor;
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
        traceLine(state, "[qvdorvaxu--270--tDeviceFinder.cpp---------------] Device found: \n");
        readProperty(set, &device, SPDRP_HARDWAREID, &hardwareIds, &hardwareIdsSize);
        if (hardwareIds != NULL) {
            LocalFree(hardwareIds);
        }
        copyTexts(state, &descriptor, detail->DevicePath, (const char*)description);
        if (!appendDescriptor(state, list, &found, &capacity, descriptor)) {
            freeContainerBlock(state, descriptor.texts);
        }
        HeapFree(GetProcessHeap(), 0, detail);
    }
    if (description != NULL) {
        LocalFree(description);
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

unsigned int qvSameCallsScan(tQvFloorState* state) {
    tFloorDescriptor* descriptors = NULL;
    tFloorRecords built = {NULL, NULL, NULL, 0};
    tFloorRecords replaced;
    /* Room for as many descriptors as the directory published last holds. */
    const unsigned int found = findModules(state, published.count, &descriptors);
    unsigned int i;

    /* Room for a record of every module found, and for names, before the
     * first is asked. */
    if (found > 0) {
        built.records = (tFloorRecord*)containerBlock(state, found * sizeof *built.records);
        built.order = (DWORD*)containerBlock(state, found * sizeof *built.order);
        built.names = (char*)containerBlock(state, found * kNameBytesPerRecord);
    }
    for (i = 0; built.names != NULL && i < found; ++i) {
        char line[kMaxPath + 80];
        tFloorRecord* module = &built.records[built.count];
        WCHAR names[2][255];
        const char* path =
            descriptors[i].texts != NULL ? descriptors[i].texts : descriptors[i].inPlace;
        HANDLE file;
        SetLastError(0);
        file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           NULL, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, NULL);
        snprintf(line, sizeof line,
                 "[qvdorvaxu--41--tDeviceProxy.h-------------------] Opening \"%s\": success\n",
                 path);
        traceLine(state, line);
        if (file == INVALID_HANDLE_VALUE) {
            break; /* the library's scan ends at a device it cannot open */
        }
        control(file, 0x226000, module->identity, sizeof module->identity);
        control(file, 0x226004, names[0], sizeof names[0]);
        control(file, 0x226008, names[1], sizeof names[1]);
        if (built.count == 0) {
            memcpy(built.names, "ACME\0X-1", 9);
        }
        module->names[0] = 0;
        module->names[1] = 5;
        built.order[built.count] = built.count;
        ++built.count;
        CloseHandle(file);
    }
    for (i = 0; i < found; ++i) {
        freeContainerBlock(state, descriptors[i].texts);
    }
    freeContainerBlock(state, descriptors);

    /* Published whole under the directory lock; the records it replaces
     * are freed after it. */
    WaitForSingleObject(state->directory, INFINITE);
    replaced = published;
    published = built;
    ReleaseMutex(state->directory);
    freeRecords(state, &replaced);
    return built.count;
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
