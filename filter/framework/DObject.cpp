/*
 * Turns refused statuses and null pointers into thrown failure codes for the wrappers.
 */
#include "framework/DObject.h"

#include "framework/FailureCodes.h"

void CheckStatus(TQ3Status status) {
    if (status == kQ3Success) return;
    Q3Error_Get(nullptr);
    ThrowFailure(kFailQ3Status);
}

void DObject::CheckNil(const void* p) {
    FailIfNil(p);
}
