// SPDX-License-Identifier: MIT
#include "qvpxie/doctorReport.h"

#include "chassisFormat/jsonText.h"
#include "qvpxie/chassisCapture.h"
#include "qvpxie/libraryNames.h"
#include "qvpxie/ntStatusOfError.h"
#include "qvpxie/statusNames.h"

#include <cstdio>

namespace nDoctor {

namespace {

using nJsonText::quotedUtf8;
using tKind = tRequestOutcome::tKind;

// digits is a minimum width filled with zeros: hex(34, 6) gives "0x000022". A longer value is not
// cut. The widths used here, 6 and 8, need at most 11 characters with the terminator.
std::string hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// Number first, then name, such as "-52003 (kStatusHardwareFault)".
std::string statusText(std::int32_t code) {
    return std::to_string(code) + " (" + statusName(code) + ")";
}

// "error 1117 (The request ... error.), as from NTSTATUS 0xC0000185
// (STATUS_IO_DEVICE_ERROR)"
std::string errorWords(std::uint32_t error, tErrorText errorText) {
    // The system may have no text for the number; the brackets are then left out, giving "error
    // 1117" alone.
    const std::string text = errorText(error);
    std::string words = "error " + std::to_string(error) + (text.empty() ? "" : " (" + text + ")");
    const std::uint32_t ntStatus = nCapture::ntStatusOfError(error);
    const char* name = nCapture::ntStatusName(ntStatus);
    // The NTSTATUS is mentioned only when there is one and it has a name. faultJson is less strict
    // and gives the number without a name.
    if (ntStatus != 0 && name != nullptr) {
        words += ", as from NTSTATUS " + hex(ntStatus, 8) + " (" + name + ")";
    }
    return words;
}

// hasError decides, not the number, so an error number of 0 is still reported when the fault
// carries one. The step begins the sentence, and verdict and moduleLine put their own words before
// it.
std::string faultWords(const tFault& fault, tErrorText errorText) {
    return fault.step + (fault.hasError ? " with " + errorWords(fault.error, errorText)
                                        : ", and the system left no error number");
}

// Gives the bare error number, without the system's text, to keep three outcomes on one line.
// notSent leaves the switch for the last return, which also covers a value outside the
// enumeration.
std::string outcomeWords(const tRequestOutcome& outcome) {
    switch (outcome.kind) {
    case tKind::answered:
        return "answered";
    case tKind::answeredAfterWait:
        return "answered after a wait";
    case tKind::failed:
        return "failed with error " + std::to_string(outcome.error);
    case tKind::waitFailed:
        return "pending, its wait failed with error " + std::to_string(outcome.error);
    case tKind::notSent:
        break;
    }
    return "not sent";
}

// The outcome as a fixed word for JSON. The error number is not part of it, since moduleJson
// writes that as a field of its own.
const char* outcomeName(tKind kind) {
    switch (kind) {
    case tKind::answered:
        return "answered";
    case tKind::answeredAfterWait:
        return "answered after a wait";
    case tKind::failed:
        return "failed";
    case tKind::waitFailed:
        return "wait failed";
    case tKind::notSent:
        break;
    }
    return "not sent";
}

// "ACME", or "M\u00fcller" (Latin-1) for a name that is not ASCII.
std::string filedName(const std::string& bytes) {
    const std::string encoding = nNames::libraryEncoding(bytes);
    return "\"" + nNames::utf8OfLibraryName(bytes) + "\"" +
           (encoding == "ASCII" ? "" : " (" + encoding + ")");
}

// How the verdict names a module: its instance, and its pair when known.
std::string moduleName(const tModuleExamination& module) {
    // The path stands in when the instance ID is empty. With both names known the result reads
    // like "module 1 (ROOT\QVSIM\0001, ACME / Card)".
    std::string name = "module " + std::to_string(module.index) + " (" +
                       (module.instanceId.empty() ? module.path : module.instanceId);
    if (module.filed) {
        name += ", " + nNames::utf8OfLibraryName(module.mfgName) + " / " +
                nNames::utf8OfLibraryName(module.deviceName);
    }
    return name + ")";
}

// The line grows as far as the module got and returns at the first stage that failed: skipped, not
// opened, not filed, filed. Each later part relies on the earlier tests, so their order matters.
std::string moduleLine(const tModuleExamination& module, tErrorText errorText) {
    std::string line = "module " + std::to_string(module.index) + ": " +
                       (module.instanceId.empty() ? "(no instance ID)" : module.instanceId);
    if (module.skipped) {
        return line + "  no interface of the class goes with it: the scan skips it";
    }
    line += "  " + (module.path.empty() ? "(no path)" : module.path);
    // A module that was not opened shows its fault in place of the three request outcomes.
    if (!module.opened) {
        return line + "  " + faultWords(module.fault, errorText);
    }
    // One index serves both arrays, so module.requests must hold its outcomes in the order of
    // kRequestCodes.
    for (std::size_t request = 0; request < 3; ++request) {
        line += std::string(request == 0 ? "  " : ", ") + hex(nCapture::kRequestCodes[request], 6) +
                " " + outcomeWords(module.requests[request]);
    }
    // The fault is not spelled out here. The outcomes before it show how far the requests got, and
    // the JSON report carries the fault itself.
    if (!module.filed) {
        return line + "; not filed";
    }
    return line + "; filed as " + filedName(module.mfgName) + " / " + filedName(module.deviceName) +
           ": " + module.descriptiveName + ", " + module.resourceName;
}

// The step, status and statusName are always present, while the error fields and the hint appear
// only when the fault has them. A reader of the JSON must allow for missing keys.
std::string faultJson(const tFault& fault, tErrorText errorText) {
    std::string json = "{\"step\": " + quotedUtf8(fault.step);
    if (fault.hasError) {
        json += ", \"error\": " + std::to_string(fault.error) +
                ", \"errorText\": " + quotedUtf8(errorText(fault.error));
        const std::uint32_t ntStatus = nCapture::ntStatusOfError(fault.error);
        if (ntStatus != 0) {
            const char* name = nCapture::ntStatusName(ntStatus);
            json += ", \"ntStatus\": " + quotedUtf8(hex(ntStatus, 8)) +
                    (name != nullptr ? ", \"ntStatusName\": " + quotedUtf8(name) : "");
        }
    }
    if (!fault.hint.empty()) {
        json += ", \"hint\": " + quotedUtf8(fault.hint);
    }
    return json + ", \"status\": " + std::to_string(fault.libraryCode) +
           ", \"statusName\": " + quotedUtf8(statusName(fault.libraryCode)) + "}";
}

// Returns a value followed by one more field, such as "ACME", "encoding": "ASCII". The caller must
// already have opened the object and written the "name" key.
std::string filedJson(const std::string& bytes) {
    return quotedUtf8(nNames::utf8OfLibraryName(bytes)) +
           ", \"encoding\": " + quotedUtf8(nNames::libraryEncoding(bytes));
}

std::string moduleJson(const tModuleExamination& module, tErrorText errorText) {
    std::string json = "{\"index\": " + std::to_string(module.index) +
                       ", \"instanceId\": " + quotedUtf8(module.instanceId) +
                       ", \"path\": " + quotedUtf8(module.path) +
                       ", \"hardwareId\": " + quotedUtf8(module.hardwareId) +
                       ", \"skipped\": " + (module.skipped ? "true" : "false") +
                       ", \"requests\": {";
    // The outcomes are written for skipped and unopened modules too, keyed by request code in
    // hexadecimal, so each module has the same keys.
    for (std::size_t request = 0; request < 3; ++request) {
        const tRequestOutcome& outcome = module.requests[request];
        json += std::string(request == 0 ? "" : ", ") +
                quotedUtf8(hex(nCapture::kRequestCodes[request], 6)) +
                ": {\"outcome\": " + quotedUtf8(outcomeName(outcome.kind));
        // The error field is written just for the two kinds whose outcome reports a number.
        if (outcome.kind == tKind::failed || outcome.kind == tKind::waitFailed) {
            json += ", \"error\": " + std::to_string(outcome.error);
        }
        json += "}";
    }
    json += "}, \"filed\": ";
    if (module.filed) {
        json += "{\"manufacturer\": {\"name\": " + filedJson(module.mfgName) +
                "}, \"device\": {\"name\": " + filedJson(module.deviceName) +
                "}, \"name\": " + quotedUtf8(module.descriptiveName) +
                ", \"resourceName\": " + quotedUtf8(module.resourceName) + "}";
    } else {
        json += "null";
    }
    // The fault is read only when the module is marked faulty; otherwise the field is null.
    return json + ", \"fault\": " + (module.faulty ? faultJson(module.fault, errorText) : "null") +
           "}";
}

} // namespace

// Tries the cases in order: the modules could not be listed, one module is to blame, nothing was
// filed, all is well. Both reports and the failure reason in runDoctor use this text, so they
// agree.
std::string verdict(const tExamination& examination, tErrorText errorText) {
    if (!examination.listed) {
        return "the scan fails: " + faultWords(examination.listFault, errorText) +
               "; the library answers " + statusText(examination.scanCode) + " for every pair.";
    }
    const std::vector<tModuleExamination>& modules = examination.modules;
    // culprit is a position in modules, and a position past the end means that no module is to
    // blame. This test must come before the element is used.
    if (examination.culprit < modules.size()) {
        const tModuleExamination& culprit = modules[examination.culprit];
        std::string text =
            moduleName(culprit) + " makes the scan fail: " + faultWords(culprit.fault, errorText) +
            "; the library answers " + statusText(examination.scanCode) + " for every pair.";
        if (!culprit.fault.hint.empty()) {
            text += " " + culprit.fault.hint + ".";
        }
        std::string others;
        for (const tModuleExamination& module : modules) {
            // Here the modules' own index numbers are compared and listed, not their positions in
            // the vector. With faulty modules 1, 2 and 4 and culprit 1, the sentence ends in "2,
            // 4."
            if (module.faulty && module.index != culprit.index) {
                others += (others.empty() ? "" : ", ") + std::to_string(module.index);
            }
        }
        return text + (others.empty() ? "" : " Modules that fail as well: " + others + ".");
    }
    std::size_t filed = 0;
    for (const tModuleExamination& module : modules) {
        filed += module.filed ? 1 : 0;
    }
    // Reached only without a culprit, so a count of 0 is a scan that succeeded with nothing to
    // file, not a failure.
    if (filed == 0) {
        return "no module answers on the modules' interface class; the scan succeeds and files "
               "none.";
    }
    return "every module answers; the scan succeeds and files " + std::to_string(filed) +
           (filed == 1 ? " module." : " modules.");
}

std::string reportText(const tExamination& examination, tErrorText errorText) {
    std::string text;
    for (const tModuleExamination& module : examination.modules) {
        text += moduleLine(module, errorText) + "\n";
    }
    // With no modules the report is the verdict line alone.
    return text + "verdict: " + verdict(examination, errorText) + "\n";
}

std::string reportJson(const tExamination& examination, tErrorText errorText) {
    std::string modules;
    for (const tModuleExamination& module : examination.modules) {
        modules += (modules.empty() ? "" : ", ") + moduleJson(module, errorText);
    }
    const bool culprit = examination.culprit < examination.modules.size();
    // The object stays on one line and ends in "}", which runDoctor depends on when it adds its
    // fields. listFault is present only when listing failed, while culprit is always there, as a
    // position in the modules array or null.
    return "{\"modules\": [" + modules +
           "], \"culprit\": " + (culprit ? std::to_string(examination.culprit) : "null") +
           (examination.listed
                ? ""
                : ", \"listFault\": " + faultJson(examination.listFault, errorText)) +
           ", \"verdict\": " + quotedUtf8(verdict(examination, errorText)) +
           ", \"status\": " + std::to_string(examination.scanCode) +
           ", \"statusName\": " + quotedUtf8(statusName(examination.scanCode)) + "}";
}

} // namespace nDoctor
