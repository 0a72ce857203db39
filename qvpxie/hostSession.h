// SPDX-License-Identifier: MIT
// One run of a qvpxie command that asks the DLL: loads it as an instrument
// I/O layer does (LoadLibrary, the exports found by name), calls it and
// writes what it answers.
#ifndef QVDORVAXU_QVPXIE_HOSTSESSION_H
#define QVDORVAXU_QVPXIE_HOSTSESSION_H

#include "qvdorvaxu.h"
#include "qvpxie/chassisPairs.h"
#include "qvpxie/commandLine.h"
#include "qvpxie/moduleProperties.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <windows.h>

class tDebugOutputViewer;

class tHostSession {
public:
    explicit tHostSession(const nCommandLine::tOptions& options) : options_(options) {}
    ~tHostSession();
    tHostSession(const tHostSession&) = delete;
    tHostSession& operator=(const tHostSession&) = delete;

    // Loads the DLL, runs the command on it and unloads it; returns the
    // exit code.
    int run(int (tHostSession::*command)());

    int count();
    int list(); // of one pair, or with no pair of every pair present
    int pairs();
    int info();
    int watch();
    int metrics(); // metricsCommand.cpp

private:
    using tGetCount = int(QVDORVAXU_CALL*)(const char*, const char*, unsigned int*);
    using tGetName = int(QVDORVAXU_CALL*)(const char*, const char*, int, char*, char*);
    using tGetInformation = int(QVDORVAXU_CALL*)(const char*, const char*, unsigned int,
                                                 unsigned int*);
    using tUpdateCache = void(QVDORVAXU_CALL*)(nQVBRIXS100_tStatus*);
    using tGetCountNoCache = void(QVDORVAXU_CALL*)(const char*, const char*, unsigned int*,
                                                   nQVBRIXS100_tStatus*);

    // A pair as the DLL answers for it after one scan.
    struct tPairModules {
        nPairs::tPresentPair pair;
        unsigned int count = 0;
        std::string json;  // the modules as a JSON array's items
        std::string table; // the modules as rows of text
    };

    const nCommandLine::tOptions& options_;
    tDebugOutputViewer* viewer_ = nullptr;
    HMODULE library_ = nullptr;
    tGetCount getCount_ = nullptr;
    tGetName getName_ = nullptr;
    tGetInformation getInformation_ = nullptr;
    tUpdateCache updateCache_ = nullptr;
    tGetCountNoCache getCountNoCache_ = nullptr;
    int firstWarning_ = kStatusSuccess;

    template <typename tFunction>
    bool find(const char* name, tFunction& function);
    int load();
    void flushTrace();

    // Looks at a call's status: false after an error, which is reported; a
    // warning is reported and kept for the JSON document.
    bool checked(const char* call, int code, const nQVBRIXS100_tStatus* record = nullptr);
    std::string statusFields() const;
    bool properties(const std::string& name, tPropertyValues& values);
    // The index-th module of the pair as a row of text and a JSON object.
    bool moduleRow(const std::string& libraryMfgName, const std::string& libraryDeviceName,
                   unsigned int index, tPairModules& modules);
    // One scan, then each pair present with its modules (rows only when
    // withModules); false after an error, which is reported.
    bool scanPresentPairs(bool withModules, std::vector<tPairModules>& pairs);

    int listNothingFound(const std::string& manufacturer, const std::string& device);
    int listPresent(bool withModules);
};

// The commands that ask the DLL, as qvpxie's command table runs them.
namespace nHostCommands {
int count(const nCommandLine::tOptions& options);
int list(const nCommandLine::tOptions& options);
int pairs(const nCommandLine::tOptions& options);
int info(const nCommandLine::tOptions& options);
int watch(const nCommandLine::tOptions& options);
int metrics(const nCommandLine::tOptions& options);
} // namespace nHostCommands

// "ACME / X-1: 3 modules", then, when there are rows, the table's heading
// and the rows.
std::string pairTable(const std::string& manufacturer, const std::string& device,
                      unsigned int count, const std::string& rows);

#endif
