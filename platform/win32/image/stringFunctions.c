/* SPDX-License-Identifier: MIT */
/* The C library's memory and string functions that the DLL's code and the
 * compiler call, for a DLL that links no C runtime. Built freestanding, so
 * that the compiler does not turn their loops into calls of themselves.
 * memcpy and memset are the processor's string instructions, which are as
 * fast as any loop for the short blocks the library copies. */
#include <stddef.h>

void* memcpy(void* restrict target, const void* restrict source, size_t count);
void* memmove(void* target, const void* source, size_t count);
void* memset(void* target, int value, size_t count);
int memcmp(const void* first, const void* second, size_t count);
void* memchr(const void* block, int value, size_t count);
size_t strlen(const char* text);
int strcmp(const char* first, const char* second);
int strncmp(const char* first, const char* second, size_t count);
char* strstr(const char* text, const char* part);

void* memcpy(void* restrict target, const void* restrict source, size_t count) {
    void* start = target;
    __asm__ volatile("rep movsb" : "+D"(target), "+S"(source), "+c"(count) : : "memory");
    return start;
}

void* memmove(void* target, const void* source, size_t count) {
    unsigned char* to = target;
    const unsigned char* from = source;
    if (to <= from || to >= from + count) {
        /* The C library's own memcpy: there is no checked one to call. */
        /* NOLINTNEXTLINE(clang-analyzer-security.insecureAPI.DeprecatedOrUnsafeBufferHandling) */
        return memcpy(target, source, count);
    }
    while (count-- > 0) {
        to[count] = from[count];
    }
    return target;
}

void* memset(void* target, int value, size_t count) {
    void* start = target;
    __asm__ volatile("rep stosb" : "+D"(target), "+c"(count) : "a"(value) : "memory");
    return start;
}

int memcmp(const void* first, const void* second, size_t count) {
    const unsigned char* a = first;
    const unsigned char* b = second;
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

void* memchr(const void* block, int value, size_t count) {
    const unsigned char* bytes = block;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == (unsigned char)value) {
            return (void*)(bytes + i);
        }
    }
    return NULL;
}

size_t strlen(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

int strncmp(const char* first, const char* second, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const unsigned char a = (unsigned char)first[i];
        const unsigned char b = (unsigned char)second[i];
        if (a != b) {
            return a < b ? -1 : 1;
        }
        if (a == '\0') {
            break;
        }
    }
    return 0;
}

int strcmp(const char* first, const char* second) {
    return strncmp(first, second, (size_t)-1);
}

char* strstr(const char* text, const char* part) {
    const size_t length = strlen(part);
    for (; *text != '\0' || length == 0; ++text) {
        if (strncmp(text, part, length) == 0) {
            return (char*)text;
        }
        if (*text == '\0') {
            break;
        }
    }
    return NULL;
}
