/*
 * Turns a library status code into the name of its constant, for the tool's messages and JSON
 * output; each branch returns a string literal, so the pointer stays valid for the whole run and
 * callers must not free it.
 */
#include "tools/qvpxie/statusNames.h"

#include "qvdorvaxu.h"

const char* statusName(int code) {
    switch (code) {
    case kStatusSuccess:
        return "kStatusSuccess";
    case kStatusIOPending:
        return "kStatusIOPending";
    case kStatusMemoryFull:
        return "kStatusMemoryFull";
    case kStatusFeatureNotSupported:
        return "kStatusFeatureNotSupported";
    case kStatusHardwareFault:
        return "kStatusHardwareFault";
    case kStatusInvalidParameter:
        return "kStatusInvalidParameter";
    case kStatusResourceNotFound:
        return "kStatusResourceNotFound";
    case kStatusTimeout:
        return "kStatusTimeout";
    case kStatusSoftwareFault:
        return "kStatusSoftwareFault";
    case kStatusAccessDenied:
        return "kStatusAccessDenied";
    case kStatusResourceNotReady:
        return "kStatusResourceNotReady";
    case kStatusEndOfData:
        return "kStatusEndOfData";
    case kStatusAlreadyExists:
        return "kStatusAlreadyExists";
    case kStatusWaitFailed:
        return "kStatusWaitFailed";
    case kStatusBufferTooSmall:
        return "kStatusBufferTooSmall";
    case kStatusDeviceRemoved:
        return "kStatusDeviceRemoved";
    case kStatusInsufficientPower:
        return "kStatusInsufficientPower";
    // A code without a case still gets a text, never null, since callers put the result straight
    // into strings and %s. Different codes can share it, so they print the number as well.
    default:
        return "unknown status";
    }
}
