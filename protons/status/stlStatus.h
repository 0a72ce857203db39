// SPDX-License-Identifier: MIT
// The container rule: a container that cannot get memory for an operation
// does not complete it and keeps a failure mark; whoever checks the
// container then records kStatusMemoryFull, at this rule's own position.
#ifndef QVDORVAXU_PROTONS_STATUS_STLSTATUS_H
#define QVDORVAXU_PROTONS_STATUS_STLSTATUS_H

#include "quarks/tStatus.h"

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// Sets kStatusMemoryFull, naming this rule's own position.
void setContainerOutOfMemory(tStatus& status) noexcept;

// Checks a container (anything with hasFailed()): false, with
// kStatusMemoryFull in the status, when its failure mark is set.
template <class tContainer>
bool checkContainer(const tContainer& container, tStatus& status) noexcept {
    if (container.hasFailed()) {
        setContainerOutOfMemory(status);
        return false;
    }
    return true;
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3

#endif
