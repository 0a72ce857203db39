/* SPDX-License-Identifier: MIT */
/*
 * The Windows benchmarks' figures as JSON, in the shape of Google
 * Benchmark's own output, so that one comparison reads both
 * (tools/compare-benchmarks.py):
 *   {"context": {"date": ..., "executable": ..., "host": "x64"|"x86"},
 *    "benchmarks": [{"name": ..., "run_name": ..., "run_type": ...,
 *                    "aggregate_name": ..., "real_time": ..., "time_unit": "us",
 *                    further numbers by name}, ...]}
 * A figure that is not a time (memory per cycle) has no real_time.
 */
#ifndef QVDORVAXU_TESTS_BENCHMARKS_BENCHMARKJSON_H
#define QVDORVAXU_TESTS_BENCHMARKS_BENCHMARKJSON_H

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

/* The options every Windows benchmark takes: "--help" alone prints usage to
 * standard output and returns 0, for the caller to exit with 0; a leading
 * "--json FILE" sets *jsonPath and is taken off the arguments. Returns 1
 * otherwise. */
static int qvTakeOptions(int* argc, char*** argv, const char* usage, const char** jsonPath) {
    *jsonPath = NULL;
    if (*argc == 2 && strcmp((*argv)[1], "--help") == 0) {
        fputs(usage, stdout);
        return 0;
    }
    if (*argc > 2 && strcmp((*argv)[1], "--json") == 0) {
        *jsonPath = (*argv)[2];
        (*argv)[2] = (*argv)[0];
        *argv += 2;
        *argc -= 2;
    }
    return 1;
}

typedef struct tQvJson {
    FILE* file;
    int entries;
} tQvJson;

/* Opens path and writes the context; the path may be NULL (no JSON wanted),
 * and every call after it does nothing. Returns 0 when it cannot be written. */
static int qvBeginJson(tQvJson* json, const char* path, const char* executable) {
    char date[32] = "";
    const time_t now = time(NULL);
    const struct tm* utc = gmtime(&now);
    json->entries = 0;
    json->file = path != NULL ? fopen(path, "w") : NULL;
    if (json->file == NULL) {
        return path == NULL;
    }
    if (utc != NULL) {
        strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", utc);
    }
    fprintf(json->file,
            "{\n  \"context\": {\"date\": \"%s\", \"executable\": \"%s\", \"host\": \"%s\"},\n"
            "  \"benchmarks\": [",
            date, executable, sizeof(void*) == 8 ? "x64" : "x86");
    return 1;
}

/* One entry: its name, then its other fields as fieldsFormat writes them
 * (printf, a list of "key": value without braces). */
static void qvJsonEntry(tQvJson* json, const char* name, const char* fieldsFormat, ...)
    __attribute__((format(printf, 3, 4)));
static void qvJsonEntry(tQvJson* json, const char* name, const char* fieldsFormat, ...) {
    va_list fields;
    if (json->file == NULL) {
        return;
    }
    fprintf(json->file, "%s\n    {\"name\": \"%s\", ", json->entries++ > 0 ? "," : "", name);
    va_start(fields, fieldsFormat);
    vfprintf(json->file, fieldsFormat, fields);
    va_end(fields);
    fputc('}', json->file);
}

/* Ends the list and closes the file; returns 0 when it could not be written. */
static int qvEndJson(tQvJson* json) {
    if (json->file == NULL) {
        return 1;
    }
    fputs("\n  ]\n}\n", json->file);
    return fclose(json->file) == 0;
}

#endif
