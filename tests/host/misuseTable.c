/* SPDX-License-Identifier: MIT */
/* The host misuse table: argument cases for every export, and status record
 * cases for the two exports that take the host's record. */
#include "misuseTable.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

/* ---- Checks */

typedef struct tRun {
    /* Both pointers are borrowed from the caller for the length of the run; the result is built up
       here and returned by value. */
    const tQvExports* exports;
    const tQvMisuseSetting* setting;
    tQvMisuseResult result;
} tRun;

/* Counts the check and, on failure, reports one line. A line longer than 255 characters is cut,
   not overrun. The setting must have a report function, as it is called without a test. */
static void check(tRun* run, int condition, const char* what, const char* detail) {
    char line[256];
    ++run->result.checks;
    if (condition) {
        return;
    }
    ++run->result.failures;
    snprintf(line, sizeof line, "%s: %s", what, detail);
    run->setting->report(run->setting->context, line);
}

static void checkCode(tRun* run, int code, int expected, const char* what) {
    char detail[64];
    snprintf(detail, sizeof detail, "returned %d, expected %d", code, expected);
    check(run, code == expected, what, detail);
}

/* Bytes from..to-1 of the block are all `value`. */
static int allBytesAre(const unsigned char* bytes, size_t from, size_t to, unsigned char value) {
    size_t i;
    for (i = from; i < to; ++i) {
        if (bytes[i] != value) {
            return 0;
        }
    }
    return 1;
}

/* A text ended within `limit` bytes, with every byte after its NUL still
 * the marker. */
static int endsWithin(const unsigned char* bytes, size_t size, size_t limit, unsigned char mark) {
    /* The limit includes the NUL: 38 allows a text of 37 characters. */
    const void* end = memchr(bytes, '\0', limit);
    if (end == NULL) {
        return 0;
    }
    /* Starts one past the NUL. For "AB" in a 64-byte buffer, bytes 3 to 63 must still hold the
       marker. */
    return allBytesAre(bytes, (size_t)((const unsigned char*)end - bytes) + 1, size, mark);
}

/* The marker is not 0, so an untouched buffer holds no NUL that could pass for the end of a text.
   The block is larger than a full record of 164 bytes, which leaves room to see writes past it. */
enum { kMark = 0xAA, kBlockSize = 256 };
/* The same byte four times, for outputs that are an unsigned int. */
static const unsigned int kMarkWord = 0xAAAAAAAAu;

/* ---- Argument cases */

enum { kGetCount, kGetName, kGetInformation, kGetCountNoCache };

/* Pointer arguments, in each export's order. */
enum { kNull1 = 1, kNull2 = 2, kNull3 = 4, kNull4 = 8 };

/* GetName's index one past the pair's modules. */
#define kPastThePair (INT_MIN + 1)

/* A property number above every property of the header's list: one more
 * than their sum. (The exports test tries every number up to 1023.) */
#define QV_PLUS_PROPERTY(property) +(property)
/* The header's list macro applies QV_PLUS_PROPERTY to its entries, giving 1 +(a) +(b) and so on, a
   constant the enum can take. A property added to the header moves this value up by itself. */
enum { kAboveEveryProperty = 1 QVDORVAXU_PROPERTY_NAMES(QV_PLUS_PROPERTY) };
#undef QV_PLUS_PROPERTY

/* One row is one call. Fields that the called export does not use are left at 0 or NULL. */
typedef struct tArgumentCase {
    const char* what;
    int call;
    unsigned int nulls; /* which pointer arguments are null */
    int index;          /* GetName */
    unsigned int property;
    const char* name; /* GetInformation's name; null: the module's */
    /* Such rows are skipped when the setting has no module name. */
    int needsModule;  /* the expected code holds only with a module present */
    int expected;
} tArgumentCase;

/* The rows also fix which error wins. A null pointer comes before the index: GetName without name
   at index -1 is an invalid parameter. The name lookup comes before the property: property 99 is
   an invalid parameter for a module that is present but not-found for a name no module has. Index
   0 is invalid, while negative indexes are not found. The plain GetCount row refreshes the
   directory, so it must stay ahead of the rows that need a module. */
static const tArgumentCase kArgumentCases[] = {
    {"GetCount without mfgName", kGetCount, kNull1, 0, 0, NULL, 0, kStatusInvalidParameter},
    {"GetCount without deviceName", kGetCount, kNull2, 0, 0, NULL, 0, kStatusInvalidParameter},
    {"GetCount without count", kGetCount, kNull3, 0, 0, NULL, 0, kStatusInvalidParameter},
    {"GetCount without any argument", kGetCount, kNull1 | kNull2 | kNull3, 0, 0, NULL, 0,
     kStatusInvalidParameter},
    {"GetCount", kGetCount, 0, 0, 0, NULL, 0, kStatusSuccess},

    {"GetName without mfgName", kGetName, kNull1, 1, 0, NULL, 0, kStatusInvalidParameter},
    {"GetName without deviceName", kGetName, kNull2, 1, 0, NULL, 0, kStatusInvalidParameter},
    {"GetName without name", kGetName, kNull3, 1, 0, NULL, 0, kStatusInvalidParameter},
    {"GetName without resourceName", kGetName, kNull4, 1, 0, NULL, 0, kStatusInvalidParameter},
    {"GetName without any pointer", kGetName, kNull1 | kNull2 | kNull3 | kNull4, 1, 0, NULL, 0,
     kStatusInvalidParameter},
    {"GetName without name at index -1", kGetName, kNull3, -1, 0, NULL, 0, kStatusInvalidParameter},
    {"GetName index 0", kGetName, 0, 0, 0, NULL, 0, kStatusInvalidParameter},
    {"GetName index -1", kGetName, 0, -1, 0, NULL, 0, kStatusResourceNotFound},
    {"GetName index INT32_MIN", kGetName, 0, INT_MIN, 0, NULL, 0, kStatusResourceNotFound},
    {"GetName index INT32_MAX", kGetName, 0, INT_MAX, 0, NULL, 0, kStatusResourceNotFound},
    {"GetName index past the pair", kGetName, 0, kPastThePair, 0, NULL, 0, kStatusResourceNotFound},
    {"GetName index 1", kGetName, 0, 1, 0, NULL, 1, kStatusSuccess},

    {"GetInformation without name", kGetInformation, kNull1, 0, QVDORVAXU_PROPERTY_BUS, NULL, 0,
     kStatusInvalidParameter},
    {"GetInformation without reserved", kGetInformation, kNull2, 0, QVDORVAXU_PROPERTY_BUS, NULL, 0,
     kStatusInvalidParameter},
    {"GetInformation without value", kGetInformation, kNull3, 0, QVDORVAXU_PROPERTY_BUS, NULL, 0,
     kStatusInvalidParameter},
    {"GetInformation without any pointer", kGetInformation, kNull1 | kNull2 | kNull3, 0, 7, NULL, 0,
     kStatusInvalidParameter},
    {"GetInformation without reserved, unknown property", kGetInformation, kNull2, 0, 7, NULL, 0,
     kStatusInvalidParameter},
    {"GetInformation property 1", kGetInformation, 0, 0, 1, NULL, 1, kStatusInvalidParameter},
    {"GetInformation property 99", kGetInformation, 0, 0, 99, NULL, 1, kStatusInvalidParameter},
    {"GetInformation property above every property", kGetInformation, 0, 0, kAboveEveryProperty,
     NULL, 1, kStatusInvalidParameter},
    {"GetInformation property 0x7FFFFFFF", kGetInformation, 0, 0, 0x7FFFFFFFu, NULL, 1,
     kStatusInvalidParameter},
    {"GetInformation property 0x80000000", kGetInformation, 0, 0, 0x80000000u, NULL, 1,
     kStatusInvalidParameter},
    {"GetInformation property 0xFFFFFFFF", kGetInformation, 0, 0, 0xFFFFFFFFu, NULL, 1,
     kStatusInvalidParameter},
    {"GetInformation unknown property of no module", kGetInformation, 0, 0, 99, "no such module", 0,
     kStatusResourceNotFound},
    {"GetInformation property 0", kGetInformation, 0, 0, QVDORVAXU_PROPERTY_ATTRIBUTE0, NULL, 1,
     kStatusSuccess},
    {"GetInformation property 100", kGetInformation, 0, 0, QVDORVAXU_PROPERTY_BUS, NULL, 1,
     kStatusSuccess},
    {"GetInformation property 101", kGetInformation, 0, 0, QVDORVAXU_PROPERTY_ATTRIBUTE101, NULL, 1,
     kStatusSuccess},
    {"GetInformation property 102", kGetInformation, 0, 0, QVDORVAXU_PROPERTY_ATTRIBUTE102, NULL, 1,
     kStatusSuccess},

    {"GetCount_NoCache without mfgName", kGetCountNoCache, kNull1, 0, 0, NULL, 0,
     kStatusInvalidParameter},
    {"GetCount_NoCache without deviceName", kGetCountNoCache, kNull2, 0, 0, NULL, 0,
     kStatusInvalidParameter},
    {"GetCount_NoCache without count", kGetCountNoCache, kNull3, 0, 0, NULL, 0,
     kStatusInvalidParameter},
    {"GetCount_NoCache without any pointer", kGetCountNoCache, kNull1 | kNull2 | kNull3, 0, 0, NULL,
     0, kStatusInvalidParameter},
};

/* The pair and name the cases use: the module's, or texts no module has. */
static const char* mfgNameOf(const tQvMisuseSetting* setting) {
    return setting->mfgName != NULL ? setting->mfgName : "QV-NOBODY";
}
static const char* deviceNameOf(const tQvMisuseSetting* setting) {
    return setting->deviceName != NULL ? setting->deviceName : "NONE";
}

static const char* pointerOr(unsigned int nulls, unsigned int bit, const char* value) {
    return (nulls & bit) != 0 ? NULL : value;
}

/* Makes the row's call with marked outputs, checks the code, then checks either that nothing was
   written or that the answer fits the setting. */
static void runArgumentCase(tRun* run, const tArgumentCase* c) {
    const tQvMisuseSetting* setting = run->setting;
    const unsigned int nulls = c->nulls;
    const char* mfgName = pointerOr(nulls, kNull1, mfgNameOf(setting));
    const char* deviceName = pointerOr(nulls, kNull2, deviceNameOf(setting));
    /* Larger than the 38 and 25 bytes the export may use, so that a write past those limits lands
       in marked bytes and is seen. */
    unsigned char name[64];
    unsigned char resourceName[64];
    /* Receives the count or the property, whichever the call gives. */
    unsigned int value = kMarkWord;
    nQVBRIXS100_tStatus status;
    int code = kStatusSuccess;
    /* With a pairCount of 3 this asks for index 4; with 0 it asks for index 1, which is past an
       empty pair as well. */
    int index = c->index == kPastThePair ? (int)setting->pairCount + 1 : c->index;

    memset(name, kMark, sizeof name);
    memset(resourceName, kMark, sizeof resourceName);
    memset(&status, 0, sizeof status);
    status.structSize = nQVBRIXS100_tStatus_kDebugSize1;

    switch (c->call) {
    case kGetCount:
        code = run->exports->getCount(mfgName, deviceName, (nulls & kNull3) != 0 ? NULL : &value);
        break;
    case kGetName:
        code = run->exports->getName(mfgName, deviceName, index,
                                     (nulls & kNull3) != 0 ? NULL : (char*)name,
                                     (nulls & kNull4) != 0 ? NULL : (char*)resourceName);
        break;
    case kGetInformation: {
        /* The row's own name goes first, then the setting's module. The last text serves rows that
           run without a module, where the expected code does not depend on the name. */
        const char* moduleName = c->name != NULL ? c->name : setting->name;
        code = run->exports->getInformation(
            pointerOr(nulls, kNull1, moduleName != NULL ? moduleName : "no such module"),
            pointerOr(nulls, kNull2, ""), c->property, (nulls & kNull3) != 0 ? NULL : &value);
        break;
    }
    default:
        run->exports->getCountNoCache(mfgName, deviceName, (nulls & kNull3) != 0 ? NULL : &value,
                                      &status);
        /* This export returns nothing; its code arrives in the record. */
        code = status.code;
        break;
    }
    checkCode(run, code, c->expected, c->what);

    if (code != kStatusSuccess) {
        /* Outputs the call was not given still hold their marker, so one test serves every export. */
        check(run,
              value == kMarkWord && allBytesAre(name, 0, sizeof name, kMark) &&
                  allBytesAre(resourceName, 0, sizeof resourceName, kMark),
              c->what, "an output was written on error");
        /* Of the calls in this table only GetCount_NoCache takes the host's record, so this is
           where the place of the error can be checked. */
        if (c->call == kGetCountNoCache) {
            check(run,
                  strcmp(status.componentName, "qvdorvaxu") == 0 &&
                      strcmp(status.fileName, "source/pxiePeripheralModuleDriver.cpp") == 0 &&
                      status.lineNumber > 0,
                  c->what, "the record does not name the export's own statement");
        }
        return;
    }
    switch (c->call) {
    case kGetCount:
    case kGetCountNoCache:
        /* In both calls the count must equal the setting's, whether the call refreshed the
           directory or read it as it stood. */
        check(run, value == setting->pairCount, c->what, "wrong count");
        break;
    case kGetName:
        /* 38 and 25 bytes suffice: the texts end within them, and nothing
         * after their NULs is written. */
        check(run, strcmp((const char*)name, setting->name) == 0, c->what, "wrong name");
        /* The resource name is checked for its length and not for its text, since the case
           compares only the module name. */
        check(run,
              endsWithin(name, sizeof name, 38, kMark) &&
                  endsWithin(resourceName, sizeof resourceName, 25, kMark),
              c->what, "a text is longer than its buffer or bytes after it were written");
        break;
    default:
        /* The marker word is above 0xFF, so a value that was not written fails here too. */
        check(run, value <= 0xFF, c->what, "the property is not one byte");
        break;
    }
}

/* ---- Status record cases */

/* A host's status record inside a larger block, to show what was written. */
typedef union tHostBlock {
    nQVBRIXS100_tStatus record;
    /* A view of the same memory as bytes, for comparing the record and what follows it with a copy
       taken before the call. */
    unsigned char bytes[kBlockSize];
} tHostBlock;

typedef struct tLayout {
    const char* what;
    /* The value put in structSize. The memory behind it is a whole block whatever is declared, so
       a write past the declared size does no harm and is seen. */
    unsigned int declared;
    int zeroed; /* a full record set up as a host does: zeroed, then filled in */
} tLayout;

/* Below 8 bytes a record cannot even hold its code: such a record is refused
 * untouched, and the call does nothing. */
static const tLayout kLayouts[] = {
    {"structSize 0", 0, 0},     {"structSize 4", 4, 0},     {"structSize 7", 7, 0},
    {"structSize 8", 8, 0},     {"structSize 9", 9, 0},     {"structSize 163", 163, 0},
    {"structSize 164", 164, 0}, {"structSize 200", 200, 0}, {"a full record", 164, 1},
};

/* runStatusCase sorts these by sign: a code of 0 or above lets the call work, a negative one stops
   it. */
static const int kCodesOnEntry[] = {kStatusSuccess, kStatusIOPending, kStatusAlreadyExists};

/* The order must match kStatusCalls, which these values index, and the loop in qvRunMisuseTable
   runs from the first to the last. */
enum { kUpdateCache, kUpdateCacheFailing, kNoCache, kNoCacheWithoutMfgName };

static const char* const kStatusCalls[] = {"UpdateCache", "UpdateCache, the refresh failing",
                                           "GetCount_NoCache", "GetCount_NoCache without mfgName"};

static void prepareBlock(tHostBlock* block, const tLayout* layout, int codeOnEntry) {
    /* The whole block is marked first. For a zeroed layout the record is then cleared, and the
       bytes after it keep the marker. structSize and code are set last, as both fills would
       overwrite them. */
    memset(block->bytes, kMark, sizeof block->bytes);
    if (layout->zeroed) {
        memset(&block->record, 0, sizeof block->record);
    }
    block->record.structSize = layout->declared;
    block->record.code = codeOnEntry;
    /* Gives a nonzero code the origin a host would have recorded, so that the comparison after the
       call shows whether the library replaced it. */
    if (layout->zeroed && codeOnEntry != kStatusSuccess) {
        strcpy(block->record.componentName, "host");
        strcpy(block->record.fileName, "host.c");
        block->record.lineNumber = 3;
    }
}

/* Runs one call on one record layout and entry code, and derives from these whether the record
   must be untouched or must hold the new error. */
static void runStatusCase(tRun* run, int call, const tLayout* layout, int codeOnEntry) {
    const tQvMisuseSetting* setting = run->setting;
    tHostBlock block;
    tHostBlock before;
    unsigned int count = kMarkWord;
    /* The short layout is 8 bytes; a record of 164 or more is a full one. */
    const size_t writable = layout->declared >= 164 ? 164 : 8;
    const int refused = layout->declared < 8;
    /* The call has a reason to fail. That shows in the record only if works holds too, since an
       error on entry stops the call first. */
    const int failing = !refused && (call == kUpdateCacheFailing || call == kNoCacheWithoutMfgName);
    const int works = !refused && codeOnEntry >= 0;
    int expected = codeOnEntry;
    char what[160];

    snprintf(what, sizeof what, "%s, %s holding %d", kStatusCalls[call], layout->what, codeOnEntry);
    /* Without a way to make the refresh fail, this would be the plain UpdateCache case over again. */
    if (call == kUpdateCacheFailing && setting->failNextRefresh == NULL) {
        ++run->result.skipped;
        return;
    }
    ++run->result.cases;
    prepareBlock(&block, layout, codeOnEntry);
    /* Copies the whole block, markers included, as the reference for the comparisons below. */
    before = block;
    /* A record holding an error, or refused, stops the call before any
     * refresh. */
    if (call == kUpdateCacheFailing && works) {
        setting->failNextRefresh(setting->context);
    }
    if (call == kUpdateCache || call == kUpdateCacheFailing) {
        run->exports->updateCache(&block.record);
    } else {
        run->exports->getCountNoCache(call == kNoCache ? mfgNameOf(setting) : NULL,
                                      deviceNameOf(setting), &count, &block.record);
    }
    /* GetCount_NoCache without mfgName on structSize 9 holding 0 must give an invalid parameter;
       on structSize 7 the call is refused and the code stays 0. */
    if (works && failing) {
        expected = call == kUpdateCacheFailing ? setting->refreshFailure : kStatusInvalidParameter;
    }
    /* The code is read from the block even where the declared size is too small for it, as the
       memory is there. */
    checkCode(run, block.record.code, expected, what);

    if (!works || !failing) {
        /* An error on entry or a refused record stops the call; success
         * keeps the host's own code, warning and all: nothing at all is
         * written. */
        check(run, memcmp(block.bytes, before.bytes, sizeof block.bytes) == 0, what,
              "the record was written");
    } else {
        /* The first four bytes are structSize, which belongs to the host and must survive even
           when an error is stored. */
        check(run, memcmp(block.bytes, before.bytes, 4) == 0, what, "structSize was written");
        /* For structSize 163 this covers bytes 8 to 255. For 200 it starts at byte 164, so the
           declared bytes beyond the full record must stay untouched as well. */
        check(run,
              memcmp(block.bytes + writable, before.bytes + writable, kBlockSize - writable) == 0,
              what, "bytes beyond the declared record were written");
        /* The short layout has no room for the origin of an error, so these fields are checked for
           full records alone. */
        if (writable == 164) {
            check(run,
                  strcmp(block.record.componentName, "qvdorvaxu") == 0 &&
                      memchr(block.record.fileName, '\0', sizeof block.record.fileName) != NULL &&
                      block.record.fileName[0] != '\0' && block.record.lineNumber > 0 &&
                      block.record.stackTrace[0] == 0,
                  what, "the full record does not name component, file and line");
            /* The expected value is what the host left: the marker in a plain block, 0 in a zeroed
               record. */
            check(run, block.bytes[119] == before.bytes[119], what,
                  "the reserved byte was written");
            /* The library sets only the first stack trace entry (an empty
             * list): the host's other nine stay as the host left them. */
            check(run,
                  memcmp(block.record.stackTrace + 1, before.record.stackTrace + 1,
                         sizeof block.record.stackTrace - sizeof block.record.stackTrace[0]) == 0,
                  what, "stack trace entries after the first were written");
        }
    }
    /* The one call that gives a count is GetCount_NoCache, and only when it is not stopped. In the
       other cases count is either not passed or must keep its marker. */
    if (call == kNoCache && works) {
        check(run, count == setting->pairCount, what, "wrong count");
    } else {
        check(run, count == kMarkWord, what, "the count was written");
    }
    if (call == kUpdateCacheFailing && works) {
        /* The failed refresh emptied the directory: fill it again. */
        nQVBRIXS100_tStatus again;
        /* A new record is needed because the one in the block now holds an error, which would stop
           this call. */
        memset(&again, 0, sizeof again);
        again.structSize = nQVBRIXS100_tStatus_kDebugSize1;
        run->exports->updateCache(&again);
        check(run, again.code == kStatusSuccess, what, "the refresh after it failed");
    }
}

/* GetCount with the refresh failing: the count is not written. */
static void runFailingGetCount(tRun* run) {
    /* GetCount returns its code and takes no record, so this case stands outside the layouts and
       entry codes of runStatusCase. */
    const tQvMisuseSetting* setting = run->setting;
    unsigned int count = kMarkWord;
    nQVBRIXS100_tStatus again;
    if (setting->failNextRefresh == NULL) {
        ++run->result.skipped;
        return;
    }
    ++run->result.cases;
    /* Must come directly before the call, since it makes the next refresh fail, whichever call
       starts it. */
    setting->failNextRefresh(setting->context);
    checkCode(run, run->exports->getCount(mfgNameOf(setting), deviceNameOf(setting), &count),
              setting->refreshFailure, "GetCount, the refresh failing");
    check(run, count == kMarkWord, "GetCount, the refresh failing", "the count was written");
    /* Refreshes once more, so that the caller gets the directory back filled and not as the
       failure left it. */
    memset(&again, 0, sizeof again);
    again.structSize = nQVBRIXS100_tStatus_kDebugSize1;
    run->exports->updateCache(&again);
    check(run, again.code == kStatusSuccess, "GetCount, the refresh failing",
          "the refresh after it failed");
}

/* Runs the argument rows, then the status cases, then the failing GetCount. The checks build on
   the directory left by earlier calls, so the table must not run while another thread changes the
   chassis. */
tQvMisuseResult qvRunMisuseTable(const tQvExports* exports, const tQvMisuseSetting* setting) {
    tRun run;
    size_t i;
    size_t layout;
    size_t entry;
    int call;
    memset(&run, 0, sizeof run);
    run.exports = exports;
    run.setting = setting;
    for (i = 0; i < sizeof kArgumentCases / sizeof kArgumentCases[0]; ++i) {
        /* A skipped row counts in skipped but not in cases, so the two add up to the whole table. */
        if (kArgumentCases[i].needsModule && setting->name == NULL) {
            ++run.result.skipped;
            continue;
        }
        ++run.result.cases;
        runArgumentCase(&run, &kArgumentCases[i]);
    }
    /* Four calls, nine layouts and three entry codes make 108 cases. Without failNextRefresh, 27
       of them are skipped, and so is the failing GetCount. */
    for (call = kUpdateCache; call <= kNoCacheWithoutMfgName; ++call) {
        for (layout = 0; layout < sizeof kLayouts / sizeof kLayouts[0]; ++layout) {
            for (entry = 0; entry < sizeof kCodesOnEntry / sizeof kCodesOnEntry[0]; ++entry) {
                runStatusCase(&run, call, &kLayouts[layout], kCodesOnEntry[entry]);
            }
        }
    }
    runFailingGetCount(&run);
    return run.result;
}

/* A which of 0 calls UpdateCache, any other value GetCount_NoCache. The caller must expect the
   process to stop inside the call, so this belongs in a process of its own. */
void qvCallWithoutStatus(const tQvExports* exports, int which) {
    unsigned int count = kMarkWord;
    if (which == 0) {
        exports->updateCache(NULL);
    } else {
        /* The other arguments are valid, so the missing record is the one thing the library can
           object to. */
        exports->getCountNoCache("QV-NOBODY", "NONE", &count, NULL);
    }
}
