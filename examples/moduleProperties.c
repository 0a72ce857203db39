/* SPDX-License-Identifier: MIT */
/* Prints the properties of each module of a (manufacturer, device) pair,
 * every one the header lists: linked with the import library, so the
 * loader finds the functions. It takes qvdorvaxu.dll from beside the
 * program, and when it is not there from the current directory and PATH:
 * ship the DLL beside it.
 * usage: moduleProperties MFG DEVICE */
#include <stdio.h>

#include "qvdorvaxu.h"

/* The trailing comma lets QVDORVAXU_STATUS_NAMES set its rows side by side as an initializer list:
   kStatusTimeout gives a row of -52007 and the text "kStatusTimeout". */
#define QV_STATUS_ROW(code) {code, #code},
static const struct {
    int code;
    const char* name;
} statusNames[] = {QVDORVAXU_STATUS_NAMES(QV_STATUS_ROW)};

static const char* statusName(int code) {
    size_t i;
    for (i = 0; i < sizeof statusNames / sizeof statusNames[0]; ++i) {
        if (statusNames[i].code == code) {
            return statusNames[i].name;
        }
    }
    return "an unknown status";
}

#define QV_PROPERTY(property) property,
static const unsigned int properties[] = {QVDORVAXU_PROPERTY_NAMES(QV_PROPERTY)};

int main(int argc, char** argv) {
    unsigned int count = 0, value = 0, i;
    int index, code;
    char name[38], resourceName[25];
    if (argc != 3) {
        fprintf(stderr, "usage: moduleProperties MFG DEVICE\n");
        return 2;
    }
    code = PXISA_PeripheralModule_GetCount(argv[1], argv[2], &count);
    for (index = 1; code >= 0 && index <= (int)count; ++index) {
        code = PXISA_PeripheralModule_GetName(argv[1], argv[2], index, name, resourceName);
        printf("%s", code >= 0 ? name : "");
        for (i = 0; code >= 0 && i < QVDORVAXU_PROPERTY_COUNT; ++i) {
            code = PXISA_PeripheralModule_GetInformation(name, "", properties[i], &value);
            if (code >= 0) {
                printf("  %u=%u", properties[i], value);
            }
        }
        printf("\n");
    }
    printf("qvdorvaxu %s: %s\n", QVDORVAXU_VERSION_TEXT, statusName(code));
    return code < 0 ? 1 : 0;
}
