// SPDX-License-Identifier: MIT
#include "trace/tTraceScope.h"

namespace nQVDORVAX_1_3 {
namespace nQVBRIX000 {

// Brackets a block with two trace lines: the constructor's ends in "{", the destructor's starts
// with "}", and both carry the component, line, file and tag kept in the members.
tTraceScope::tTraceScope(const char* scopeComponentName, std::uint32_t scopeLineNumber,
                         const char* scopeFileName, std::uint32_t scopeTag, const char* name,
                         std::uint32_t objectAddress, const tStatus* scopeStatus,
                         tTrace& scopeTrace) noexcept
    : componentName(scopeComponentName), lineNumber(scopeLineNumber), fileName(scopeFileName),
      tag(scopeTag), scopeName(name), status(scopeStatus), trace(&scopeTrace) {
    trace->beginLine(componentName, lineNumber, fileName, tag, 1);
    if (scopeName != nullptr) {
        *trace << scopeName << "; ";
    }
    // The address is not stored in a member, so only the opening line can show it.
    if (objectAddress != 0) {
        *trace << "this=" << hex(objectAddress) << "; ";
    }
    if (status != nullptr) {
        *trace << "tStatus code=" << status->getCode() << " ";
    }
    *trace << "{";
    trace->endLine();
}

tTraceScope::~tTraceScope() {
    trace->beginLine(componentName, lineNumber, fileName, tag, 2) << "} ";
    // Read again through the kept pointer, so this is the code at scope exit: a status going from
    // 0 to 5 gives "tStatus code=0 {" and later "} tStatus code=5; ".
    if (status != nullptr) {
        *trace << "tStatus code=" << status->getCode() << "; ";
    }
    if (scopeName != nullptr) {
        *trace << scopeName;
    }
    trace->endLine();
}

} // namespace nQVBRIX000
} // namespace nQVDORVAX_1_3
