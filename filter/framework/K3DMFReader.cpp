/*
 * Comes down to the ownership of one display group: the destructor deletes it until DetachGroup
 * clears the flag, after which the pointer stays readable here but belongs to the caller.
 */
#include "framework/K3DMFReader.h"

#include "framework/DDisplayGroup.h"

K3DMFReader::K3DMFReader() {
    try {
        fResult = new DDisplayGroup();
    } catch (...) {
        fResult = nullptr;
    }
}

K3DMFReader::~K3DMFReader() {
    if (fOwnsResult) delete fResult;
}

std::int16_t K3DMFReader::Read(const char*) {
    return 0;
}

std::int16_t K3DMFReader::Read(const void*, std::int16_t& result) {
    result = 0;
    return 0;
}

DDisplayGroup* K3DMFReader::DetachGroup() {
    fOwnsResult = false;
    return fResult;
}
