// SPDX-License-Identifier: MIT
// The rule for standard containers: a container operation that cannot get
// memory does not complete, and the status receives kStatusMemoryFull.
#ifndef QVDORVAXU_PROTONS_STATUS_STLSTATUS_H
#define QVDORVAXU_PROTONS_STATUS_STLSTATUS_H

#include "quarks/tStatus.h"

#include <new>
#include <stdexcept>

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// Sets kStatusMemoryFull, naming this rule's own position.
void setContainerOutOfMemory(tStatus& status) noexcept;

// Runs one container operation (an insertion, a string copy); when it fails
// for want of memory it leaves what it worked on as it was, and the failure
// goes into the status instead of escaping. Returns whether it completed.
template <class tOperation>
bool runContainerOperation(tStatus& status, tOperation&& operation) noexcept {
    try {
        operation();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    setContainerOutOfMemory(status);
    return false;
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
