/* SPDX-License-Identifier: MIT */
/* Reads the version resource of each file named, as Windows tools read it
 * (GetFileVersionInfo, VerQueryValue), and checks it against the release:
 * the version in the fixed part and as text, the file type (a DLL, a
 * program or a driver, by the file's extension), the product, the
 * copyright, the file's own name and the commit it was built from.
 * usage: versionResourceCheck VERSION COMMIT FILE... */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

static int passed = 0;
static int failed = 0;

static void check(int condition, const char* file, const char* what) {
    if (condition) {
        ++passed;
    } else {
        ++failed;
        printf("FAILED: %s: %s\n", file, what);
    }
}

/* A string of the resource's first translation, "" when it has none. */
static const char* text(void* resource, const char* name) {
    WORD* translation = NULL;
    char* value = NULL;
    UINT length = 0;
    char query[80];
    if (!VerQueryValueA(resource, "\\VarFileInfo\\Translation", (void**)&translation, &length) ||
        length < 2 * sizeof(WORD)) {
        return "";
    }
    sprintf(query, "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], name);
    return VerQueryValueA(resource, query, (void**)&value, &length) && length > 0 ? value : "";
}

/* The file's name without its folder, whichever separator the path uses. */
static const char* baseName(const char* path) {
    const char* name = path;
    const char* at;
    for (at = path; *at != '\0'; ++at) {
        if (*at == '/' || *at == '\\' || *at == ':') {
            name = at + 1;
        }
    }
    return name;
}

/* The file type a file of this extension declares. */
static DWORD fileType(const char* extension) {
    if (extension != NULL && _stricmp(extension, ".dll") == 0) {
        return VFT_DLL;
    }
    return extension != NULL && _stricmp(extension, ".sys") == 0 ? VFT_DRV : VFT_APP;
}

static void checkFile(const char* version, const char* revision, const char* path) {
    const char* name = baseName(path);
    const char* extension = strrchr(name, '.');
    unsigned int parts[3] = {0, 0, 0};
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    void* resource = malloc(size == 0 ? 1 : size);
    int found;
    sscanf(version, "%u.%u.%u", &parts[0], &parts[1], &parts[2]);
    found = size != 0 && resource != NULL && GetFileVersionInfoA(path, 0, size, resource);
    check(found, path, "has a version resource");
    if (!found) {
        free(resource);
        return;
    }
    check(VerQueryValueA(resource, "\\", (void**)&fixed, &length) && length >= sizeof *fixed &&
              fixed->dwSignature == VS_FFI_SIGNATURE,
          path, "fixed file information");
    if (fixed != NULL) {
        check(fixed->dwFileVersionMS == (parts[0] << 16 | parts[1]) &&
                  fixed->dwFileVersionLS == parts[2] << 16 &&
                  fixed->dwProductVersionMS == fixed->dwFileVersionMS &&
                  fixed->dwProductVersionLS == fixed->dwFileVersionLS,
              path, "file and product version numbers");
        check(fixed->dwFileType == fileType(extension) &&
                  fixed->dwFileSubtype ==
                      (DWORD)(fixed->dwFileType == VFT_DRV ? VFT2_DRV_SYSTEM : VFT2_UNKNOWN),
              path, "file type");
        check(fixed->dwFileOS == VOS_NT_WINDOWS32, path, "file OS");
    }
    check(strcmp(text(resource, "FileVersion"), version) == 0, path, "FileVersion");
    check(strcmp(text(resource, "ProductVersion"), version) == 0, path, "ProductVersion");
    check(strcmp(text(resource, "ProductName"), "qvdorvaxu") == 0, path, "ProductName");
    check(strcmp(text(resource, "OriginalFilename"), name) == 0, path, "OriginalFilename");
    check(strcmp(text(resource, "LegalCopyright"), "Copyright (c) 2026 the qvdorvaxu authors") == 0,
          path, "LegalCopyright");
    check(text(resource, "FileDescription")[0] != '\0', path, "FileDescription");
    check(strcmp(text(resource, "SourceRevision"), revision) == 0, path, "SourceRevision");
    printf("%s: FileVersion %s, SourceRevision %s, \"%s\"\n", name, text(resource, "FileVersion"),
           text(resource, "SourceRevision"), text(resource, "FileDescription"));
    free(resource);
}

int main(int argc, char** argv) {
    int i;
    if (argc < 4) {
        printf("usage: versionResourceCheck VERSION COMMIT FILE...\n");
        return 2;
    }
    for (i = 3; i < argc; ++i) {
        checkFile(argv[1], argv[2], argv[i]);
    }
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
