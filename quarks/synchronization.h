// SPDX-License-Identifier: MIT
// The two locks: an operating-system mutex and an in-process critical
// section, both driven through a status record.
#ifndef QVDORVAXU_QUARKS_SYNCHRONIZATION_H
#define QVDORVAXU_QUARKS_SYNCHRONIZATION_H

#include "platform/platform.h"
#include "qvdorvaxu.h"

struct nQVBRIXS100_tMutex {
    nPlatform::tHandle handle;
    bool valid; // construction succeeded: only then is the handle closed
};

struct nQVBRIXS100_tCriticalSection {
    nPlatform::tCriticalSectionStorage criticalSection;
    bool initialized; // construction succeeded: only then is the section deleted
};

void nQVBRIXS100_constructMutex(nQVBRIXS100_tMutex* mutex, nQVBRIXS100_tStatus* statusPtr) noexcept;
bool nQVBRIXS100_acquireMutex(nQVBRIXS100_tMutex* mutex, nQVBRIXS100_tStatus* statusPtr) noexcept;
void nQVBRIXS100_releaseMutex(nQVBRIXS100_tMutex* mutex) noexcept;
void nQVBRIXS100_destructMutex(nQVBRIXS100_tMutex* mutex) noexcept;

void nQVBRIXS100_constructCriticalSection(nQVBRIXS100_tCriticalSection* mutex,
                                          nQVBRIXS100_tStatus* statusPtr) noexcept;
bool nQVBRIXS100_acquireCriticalSection(nQVBRIXS100_tCriticalSection* mutex,
                                        nQVBRIXS100_tStatus* statusPtr) noexcept;
void nQVBRIXS100_releaseCriticalSection(nQVBRIXS100_tCriticalSection* mutex) noexcept;
void nQVBRIXS100_destructCriticalSection(nQVBRIXS100_tCriticalSection* mutex) noexcept;

#endif
