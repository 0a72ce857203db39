/* SPDX-License-Identifier: MIT */
#include "tests/startMarker/startMarker.h"

#include <windows.h>

/* Leaves an empty file at the path an environment variable gives, and returns quietly when it
   cannot. */
void qvMarkStarted(void) {
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("QV_START_MARKER", path, sizeof path);
    HANDLE file;
    /* Zero means unset or empty; a length of the buffer's size or more means the value did not
       fit. */
    if (length == 0 || length >= sizeof path) {
        return;
    }
    file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
}
