/*
 * Wraps the 3D system's attribute sets: a refused change becomes an exception, while Get answers
 * with a bool. The set sits in fSet as one owned reference, which the base destructor disposes of,
 * and Inherit swaps it for a newly merged set. IsEqual walks the types of this set, reads each
 * value from both sets through Get into a union, and lets SameValue choose the comparison by type.
 */
#include "framework/DAttributeSet.h"

#include <cstring>
#include <utility>

#include "framework/DScopedReference.h"
#include "framework/FailureCodes.h"

DSetObject::~DSetObject() {
    if (fSet != nullptr) Q3Object_Dispose(fSet);
}

DAttributeSet::DAttributeSet() {
    fSet = Q3AttributeSet_New();
    CheckNil(fSet);
}

DAttributeSet::DAttributeSet(TQ3AttributeSet set) {
    // The caller keeps its own reference. A null set is accepted and leaves fSet null.
    fSet = set != nullptr ? Q3Shared_GetReference(set) : nullptr;
}

void DAttributeSet::Add(TQ3AttributeType type, const void* data) {
    CheckStatus(Q3AttributeSet_Add(fSet, type, data));
}

void DAttributeSet::Clear(TQ3AttributeType type) {
    CheckStatus(Q3AttributeSet_Clear(fSet, type));
}

void DAttributeSet::Empty() {
    CheckStatus(Q3AttributeSet_Empty(fSet));
}

bool DAttributeSet::Get(TQ3AttributeType type, void* data) const {
    return Q3AttributeSet_Get(fSet, type, data) == kQ3Success;
}

void DAttributeSet::Inherit(const DAttributeSet& child) {
    // The merge goes into a new set, and the old one is disposed of only once the merge has
    // succeeded, so a refusal throws with this set still in place.
    DScopedReference result(Q3AttributeSet_New());
    CheckNil(result.Get());
    CheckStatus(Q3AttributeSet_Inherit(fSet, child.fSet, result.Get()));
    if (fSet != nullptr) Q3Object_Dispose(fSet);
    fSet = result.Release();
}

namespace {

// The value of a standard attribute, large enough for the largest (a tangent).
union AttributeValue {
    TQ3Param2D uv;
    TQ3Vector3D vector;
    TQ3ColorRGB color;
    float number;
    TQ3Tangent2D tangent;
    TQ3Switch highlight;
    TQ3Object shader;
};

// Whether two values of a standard type are equal (see IsEqual).
bool SameValue(TQ3AttributeType type, const AttributeValue& a, const AttributeValue& b) {
    switch (type) {
    case kQ3AttributeTypeSurfaceUV:
    case kQ3AttributeTypeShadingUV:
        return std::memcmp(&a.uv, &b.uv, sizeof a.uv) == 0;
    case kQ3AttributeTypeNormal:
    case kQ3AttributeTypeDiffuseColor:
    case kQ3AttributeTypeSpecularColor:
    case kQ3AttributeTypeTransparencyColor:
        // Normals share the colour branch because both are three floats at the start of the union;
        // the static_assert in IsEqual keeps their sizes equal.
        return std::memcmp(&a.color, &b.color, sizeof a.color) == 0;
    case kQ3AttributeTypeAmbientCoefficient:
    case kQ3AttributeTypeSpecularControl:
        return a.number == b.number;
    case kQ3AttributeTypeSurfaceTangent:
        return std::memcmp(&a.tangent, &b.tangent, sizeof a.tangent) == 0;
    case kQ3AttributeTypeHighlightState:
        return a.highlight == b.highlight;
    default:
        // Shaders are compared by pointer, so two separate shaders with equal settings count as
        // different.
        return a.shader == b.shader;
    }
}

// A value read from a set; a shader read out is a new reference, let go here.
struct ReadValue {
    AttributeValue value{};
    TQ3AttributeType type = 0;
    ~ReadValue() {
        if (type == kQ3AttributeTypeSurfaceShader && value.shader != nullptr)
            Q3Object_Dispose(value.shader);
    }
};

} // namespace

bool DAttributeSet::IsEqual(const DAttributeSet& other) const {
    static_assert(sizeof(TQ3Vector3D) == sizeof(TQ3ColorRGB));
    TQ3AttributeType type = kQ3AttributeTypeNone;
    while (Q3AttributeSet_GetNextAttributeType(fSet, &type) == kQ3Success &&
           type != kQ3AttributeTypeNone) {
        // The unsigned cast turns a negative type such as -1 into a huge number, so this one test
        // skips types below zero as well as those past the standard range.
        if (static_cast<TQ3Uns32>(type) >= kQ3AttributeTypeNumTypes) continue;
        ReadValue own;
        if (!Get(type, &own.value)) ThrowFailure(kFailNil);
        // Set only after the read succeeded: the destructor goes by this type, so a failed read
        // disposes of nothing.
        own.type = type;
        ReadValue theirs;
        if (!other.Get(type, &theirs.value)) continue;
        theirs.type = type;
        if (!SameValue(type, own.value, theirs.value)) return false;
    }
    return true;
}
