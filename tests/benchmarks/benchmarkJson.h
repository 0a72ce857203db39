/* SPDX-License-Identifier: MIT */
/*
 * The Windows benchmarks' figures as Google Benchmark's JSON output, so that
 * its compare.py (Debian: libbenchmark-tools) compares them as it compares
 * the native benchmarks':
 *   {"context": {"date": ..., "host_name": ..., "executable": ..., "num_cpus": ...,
 *                "host": "x64"|"x86", "cpu_time": ...},
 *    "benchmarks": [{"name": ..., "family_index": ..., "per_family_instance_index": 0,
 *                    "run_name": ..., "run_type": "iteration"|"aggregate",
 *                    "repetitions": ..., "repetition_index": ... (of an iteration),
 *                    "threads": 1, "iterations": ...,
 *                    "aggregate_name": ..., "aggregate_unit": "time"|"percentage" (of an
 *                    aggregate), "real_time": ..., "cpu_time": ..., "time_unit": ...,
 *                    counters by name}, ...]}
 * An iteration is one repetition's result: its real_time is the time per
 * iteration. An aggregate is a statistic of the repetitions, named
 * "<run_name>_<aggregate_name>"; a ratio of times is one with the unit
 * "percentage", as Google Benchmark writes its coefficient of variation
 * (real_time 1.05: 105 %). Every cpu_time repeats real_time: Wine counts a
 * thread's processor time in steps of 10 ms (GetThreadTimes), too coarse for
 * a scan, and most of a scan's work is done in Wine's server and the
 * driver's process anyway; the context says so. Figures that are not times
 * (memory per cycle, percentiles) are counters, which compare.py does not
 * compare.
 */
#ifndef QVDORVAXU_TESTS_BENCHMARKS_BENCHMARKJSON_H
#define QVDORVAXU_TESTS_BENCHMARKS_BENCHMARKJSON_H

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <windows.h>

/* The options every Windows benchmark takes: "--help" alone prints usage to
 * standard output and returns 0, for the caller to exit with 0; a leading
 * "--json FILE" sets *jsonPath and is taken off the arguments. Returns 1
 * otherwise. */
static inline int qvTakeOptions(int* argc, char*** argv, const char* usage, const char** jsonPath) {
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

/* text as the characters of a JSON string. */
static inline void qvJsonCharacters(FILE* file, const char* text) {
    static const char kHex[] = "0123456789abcdef";
    for (; *text != '\0'; ++text) {
        if (*text == '"' || *text == '\\') {
            fprintf(file, "\\%c", *text);
        } else if (*text >= 0 && *text < 0x20) {
            fprintf(file, "\\u00%c%c", kHex[*text >> 4], kHex[*text & 15]);
        } else {
            fputc(*text, file);
        }
    }
}

/* text as a JSON string. */
static inline void qvJsonText(FILE* file, const char* text) {
    fputc('"', file);
    qvJsonCharacters(file, text);
    fputc('"', file);
}

/* Opens path and writes the context; the path may be NULL (no JSON wanted),
 * and every call after it does nothing. Returns 0 when it cannot be written. */
static inline int qvBeginJson(tQvJson* json, const char* path, const char* executable) {
    char date[32] = "";
    char hostName[MAX_COMPUTERNAME_LENGTH + 1] = "";
    DWORD hostNameSize = sizeof hostName;
    SYSTEM_INFO system;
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
    if (!GetComputerNameA(hostName, &hostNameSize)) {
        hostName[0] = '\0';
    }
    GetSystemInfo(&system);
    fprintf(json->file, "{\n  \"context\": {\"date\": \"%s\", \"host_name\": ", date);
    qvJsonText(json->file, hostName);
    fputs(", \"executable\": ", json->file);
    qvJsonText(json->file, executable);
    fprintf(json->file,
            ", \"num_cpus\": %lu, \"host\": \"%s\", "
            "\"cpu_time\": \"wall time, as real_time (Wine counts processor time in 10 ms "
            "steps)\"},\n  \"benchmarks\": [",
            system.dwNumberOfProcessors, sizeof(void*) == 8 ? "x64" : "x86");
    return 1;
}

/* One entry, as the two below describe it; countersFormat (printf) writes
 * its counters, a list of "key": value without braces. */
static inline void qvJsonRun(tQvJson* json, const char* runName, const char* aggregateName,
                             int percentage, int family, int repetitions, int repetition,
                             long iterations, double time, const char* timeUnit,
                             const char* countersFormat, va_list counters)
    __attribute__((format(printf, 11, 0)));
static inline void qvJsonRun(tQvJson* json, const char* runName, const char* aggregateName,
                             int percentage, int family, int repetitions, int repetition,
                             long iterations, double time, const char* timeUnit,
                             const char* countersFormat, va_list counters) {
    if (json->file == NULL) {
        return;
    }
    fprintf(json->file, "%s\n    {\"name\": \"", json->entries++ > 0 ? "," : "");
    qvJsonCharacters(json->file, runName);
    if (aggregateName != NULL) {
        fputc('_', json->file);
        qvJsonCharacters(json->file, aggregateName);
    }
    fprintf(json->file,
            "\", \"family_index\": %d, \"per_family_instance_index\": 0, "
            "\"run_name\": ",
            family);
    qvJsonText(json->file, runName);
    fprintf(json->file, ", \"run_type\": \"%s\", \"repetitions\": %d, ",
            aggregateName != NULL ? "aggregate" : "iteration", repetitions);
    if (aggregateName == NULL) {
        fprintf(json->file, "\"repetition_index\": %d, ", repetition);
    }
    fprintf(json->file, "\"threads\": 1, \"iterations\": %ld, ", iterations);
    if (aggregateName != NULL) {
        fputs("\"aggregate_name\": ", json->file);
        qvJsonText(json->file, aggregateName);
        fprintf(json->file, ", \"aggregate_unit\": \"%s\", ", percentage ? "percentage" : "time");
    }
    fprintf(json->file, "\"real_time\": %.9g, \"cpu_time\": %.9g, \"time_unit\": \"%s\", ", time,
            time, timeUnit);
    vfprintf(json->file, countersFormat, counters);
    fputc('}', json->file);
}

/* One repetition of the benchmark runName (family: its place in the file):
 * iterations iterations, time per iteration in timeUnit ("ns", "us", "ms"). */
static inline void qvJsonIteration(tQvJson* json, const char* runName, int family, int repetitions,
                                   int repetition, long iterations, double time,
                                   const char* timeUnit, const char* countersFormat, ...)
    __attribute__((format(printf, 9, 10)));
static inline void qvJsonIteration(tQvJson* json, const char* runName, int family, int repetitions,
                                   int repetition, long iterations, double time,
                                   const char* timeUnit, const char* countersFormat, ...) {
    va_list counters;
    va_start(counters, countersFormat);
    qvJsonRun(json, runName, NULL, 0, family, repetitions, repetition, iterations, time, timeUnit,
              countersFormat, counters);
    va_end(counters);
}

/* A statistic (aggregateName: "median", "min", ...) of the repetitions of
 * runName: a time in timeUnit, or with percentage a ratio of times. */
static inline void qvJsonAggregate(tQvJson* json, const char* runName, const char* aggregateName,
                                   int percentage, int family, int repetitions, double value,
                                   const char* timeUnit, const char* countersFormat, ...)
    __attribute__((format(printf, 9, 10)));
static inline void qvJsonAggregate(tQvJson* json, const char* runName, const char* aggregateName,
                                   int percentage, int family, int repetitions, double value,
                                   const char* timeUnit, const char* countersFormat, ...) {
    va_list counters;
    va_start(counters, countersFormat);
    qvJsonRun(json, runName, aggregateName, percentage, family, repetitions, 0, repetitions, value,
              timeUnit, countersFormat, counters);
    va_end(counters);
}

/* Ends the list and closes the file; returns 0 when it could not be written. */
static inline int qvEndJson(tQvJson* json) {
    if (json->file == NULL) {
        return 1;
    }
    fputs("\n  ]\n}\n", json->file);
    return fclose(json->file) == 0;
}

#endif
