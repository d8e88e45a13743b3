/*
 * Releases what a pick hit holds and converts its stored values to the framework's types; Clear
 * serves both reuse and destruction.
 */
#include "framework/DHitData.h"

#include "framework/Q3Matrix.h"

DHitData::~DHitData() {
    Clear();
}

void DHitData::Clear() {
    if (fObject != nullptr) Q3Object_Dispose(fObject);
    // Must run before fPath is zeroed, which would lose the positions to free. Resetting the flag
    // makes a second Clear harmless.
    if (fPathOwned) Q3HitPath_EmptyData(&fPath);
    fValidMask = 0;
    fObject = nullptr;
    fPath = {};
    fXYZ = {};
    fDistance = 0.0f;
    fLocalToWorld = {};
    fPickID = 0;
    fPathOwned = false;
}

TQ3GroupPosition DHitData::GetPathPosition(std::uint32_t i) const {
    return i < fPath.depth && fPath.positions != nullptr ? fPath.positions[i] : nullptr;
}

void DHitData::GetXYZ(KVector3D& out) const {
    out.Set(fXYZ.x, fXYZ.y, fXYZ.z, 1.0f);
}

void DHitData::GetLocalToWorldMatrix(KMatrix4x4& out) const {
    out = ToKMatrix(fLocalToWorld);
}
