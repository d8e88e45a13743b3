/*
 * Throws plain 32-bit integers, so a handler must catch std::int32_t, not std::exception.
 */
#include "framework/FailureCodes.h"

void ThrowFailure(std::int32_t code) {
    throw code;
}

void FailIfNil(const void* p) {
    if (p == nullptr) ThrowFailure(kFailNil);
}

void FailUnless(bool condition) {
    if (!condition) ThrowFailure(kFailAssert);
}
