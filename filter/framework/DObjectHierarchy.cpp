/*
 * Wraps the class tree queries so that a refusal throws, and bounds the names that pass in and
 * out.
 */
#include "framework/DObjectHierarchy.h"

#include <cstring>

#include "framework/DObject.h"

DSubClassData::~DSubClassData() {
    // The status is ignored because a throw from a destructor would end the program.
    if (fData.classTypes != nullptr) Q3ObjectHierarchy_EmptySubClassData(&fData);
}

void DObjectHierarchy::GetSubClassData(TQ3ObjectType parent, TQ3SubClassData* out) {
    CheckStatus(Q3ObjectHierarchy_GetSubClassData(parent, out));
}

void DObjectHierarchy::EmptySubClassData(TQ3SubClassData* data) {
    CheckStatus(Q3ObjectHierarchy_EmptySubClassData(data));
}

void DObjectHierarchy::GetStringFromType(TQ3ObjectType type, char out[kQ3StringMaximumLength]) {
    TQ3ObjectClassNameString name{};
    CheckStatus(Q3ObjectHierarchy_GetStringFromType(type, name));
    std::strncpy(out, name, kQ3StringMaximumLength);
}

void DObjectHierarchy::GetTypeFromString(const char* name, TQ3ObjectType* out) {
    DObject::CheckNil(name);
    TQ3ObjectClassNameString bounded{};
    // The buffer starts zeroed and its last byte is never written, so even a cut name stays
    // terminated.
    std::strncpy(bounded, name, kQ3StringMaximumLength - 1);
    CheckStatus(Q3ObjectHierarchy_GetTypeFromString(bounded, out));
}
