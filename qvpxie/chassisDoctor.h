// SPDX-License-Identifier: MIT
// qvpxie doctor's examination of the chassis: the steps of the library's
// scan (its device finder, then per module the device file and the three
// requests) taken one by one through the same system calls, each outcome
// kept, so that the module and the step that make the scan fail can be
// named. Unlike the scan it goes on past a failure: every module is shown.
#ifndef QVDORVAXU_QVPXIE_CHASSISDOCTOR_H
#define QVDORVAXU_QVPXIE_CHASSISDOCTOR_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nDoctor {

// A step that failed as the library's scan meets it.
struct tFault {
    std::string step;             // "its bus number (SPDRP_BUSNUMBER) cannot be read"
    bool hasError = false;        // whether the system left an error number
    std::uint32_t error = 0;      // that number
    std::int32_t libraryCode = 0; // what the library's scan answers for it
    std::string hint;             // what is known about it, or empty
};

struct tRequestOutcome {
    enum class tKind { notSent, answered, answeredAfterWait, failed, waitFailed };
    tKind kind = tKind::notSent;
    std::uint32_t error = 0; // failed, waitFailed
};

struct tModuleExamination {
    std::size_t index = 0;  // in the order of the library's scan, from 0
    std::string instanceId; // empty when it cannot be read
    std::string path;       // empty when it cannot be read
    std::string hardwareId; // the first of the list
    bool skipped = false;   // no interface goes with the device: the scan skips it
    bool listed = false;    // the finder takes it: its device file is opened
    bool opened = false;
    tRequestOutcome requests[3];
    // Once all three requests are answered: the record the library files.
    bool filed = false;
    std::string mfgName; // the library's narrow bytes (Latin-1 or UTF-8)
    std::string deviceName;
    std::string descriptiveName;
    std::string resourceName;
    // The first step that fails, as the scan meets it.
    bool faulty = false;
    tFault fault;
};

struct tExamination {
    bool listed = true; // false: the interfaces cannot be listed at all
    tFault listFault;
    std::vector<tModuleExamination> modules;
    // What the library's scan answers: 0, or the code of the first fault.
    std::int32_t scanCode = 0;
    // The module at whose fault the scan stops; modules.size() when none.
    std::size_t culprit = 0;
};

// Throws nothing but std::bad_alloc.
tExamination examineChassis();

} // namespace nDoctor

#endif
