// Library start and stop, version and the error queue.
#include "q3_core.h"

namespace {

// Counts nested opens and keeps the version and error state that the calls below read and change.
// Q3Initialize and Q3Exit must pair up, because the classes close when the last open is undone.
// Errors arrive through q3_post, which keeps the oldest and the newest since they were last
// cleared.
struct Q3LibraryState {
    int openCount = 0;
    TQ3Error firstError = kQ3ErrorNone;
    TQ3Error lastError = kQ3ErrorNone;
    TQ3Uns32 versionMajor = 1, versionMinor = 5;
};

Q3LibraryState q3_lib;

} // namespace

bool q3_is_open() { return q3_lib.openCount > 0; }

void q3_post(TQ3Error error) {
    if (error == kQ3ErrorNone)
        return;
    if (q3_lib.firstError == kQ3ErrorNone)
        q3_lib.firstError = error;
    q3_lib.lastError = error;
}

extern "C" {

TQ3Status Q3Initialize(void) {
    q3_classes_ensure();
    ++q3_lib.openCount;
    return kQ3Success;
}

TQ3Status Q3Exit(void) {
    if (q3_lib.openCount == 0) {
        q3_post(kQ3ErrorNotInitialized);
        return kQ3Failure;
    }
    // After two opens, the first exit leaves 1 and keeps classes and errors; the second reaches 0
    // and clears both.
    if (--q3_lib.openCount == 0) {
        q3_classes_close();
        q3_lib.firstError = q3_lib.lastError = kQ3ErrorNone;
    }
    return kQ3Success;
}

TQ3Boolean Q3IsInitialized(void) { return q3_is_open() ? kQ3True : kQ3False; }

TQ3Status Q3GetVersion(TQ3Uns32 *majorRevision, TQ3Uns32 *minorRevision) {
    if (!majorRevision || !minorRevision) {
        q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    *majorRevision = q3_lib.versionMajor;
    *minorRevision = q3_lib.versionMinor;
    return kQ3Success;
}

void Q3Testing_SetVersion(TQ3Uns32 majorRevision, TQ3Uns32 minorRevision) {
    q3_lib.versionMajor = majorRevision;
    q3_lib.versionMinor = minorRevision;
}

// Reading empties both slots. firstError may be null, and the oldest error is then dropped with
// the rest.
TQ3Error Q3Error_Get(TQ3Error *firstError) {
    if (firstError)
        *firstError = q3_lib.firstError;
    TQ3Error last = q3_lib.lastError;
    q3_lib.firstError = q3_lib.lastError = kQ3ErrorNone;
    return last;
}

void Q3XError_Post(TQ3Error error) { q3_post(error); }

} // extern "C"
