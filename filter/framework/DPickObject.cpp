/*
 * Owns a library pick and copies its results into hit records. The base holds the settings, the
 * derived constructor makes the pick from them, and after a picking pass the hits are counted and
 * read by index.
 */
#include "framework/DPickObject.h"

#include "framework/DHitData.h"

DPickObject::DPickObject() : fPickData{kQ3PickSortNearToFar, kAllDetails, 0} {}

DPickObject::~DPickObject() {
    // Null when creating the pick failed, as the base is still destroyed then.
    if (fPick != nullptr) Q3Object_Dispose(fPick);
}

std::uint32_t DPickObject::GetNumHits() const {
    TQ3Uns32 count = 0;
    CheckStatus(Q3Pick_GetNumHits(fPick, &count));
    return count;
}

void DPickObject::GetHit(std::uint32_t index, DHitData& hit) const {
    hit.Clear();
    TQ3PickDetail valid = 0;
    CheckStatus(Q3Pick_GetPickDetailValidMask(fPick, index, &valid));
    hit.fValidMask = valid;
    // The mask stays recorded even when the hit is given up here.
    if ((valid & kQ3PickDetailMaskObject) == 0 || (valid & kQ3PickDetailMaskPath) == 0) return;
    CheckStatus(Q3Pick_GetPickDetailData(fPick, index, kQ3PickDetailMaskObject, &hit.fObject));
    CheckStatus(Q3Pick_GetPickDetailData(fPick, index, kQ3PickDetailMaskPath, &hit.fPath));
    // Set as soon as the path has been fetched, so the record already owns it if one of the reads
    // below throws.
    hit.fPathOwned = true;
    CheckStatus(Q3Pick_GetPickDetailData(fPick, index, kQ3PickDetailMaskLocalToWorldMatrix,
                                         &hit.fLocalToWorld));
    CheckStatus(Q3Pick_GetPickDetailData(fPick, index, kQ3PickDetailMaskPickID, &hit.fPickID));
    if ((valid & kQ3PickDetailMaskXYZ) != 0) {
        CheckStatus(Q3Pick_GetPickDetailData(fPick, index, kQ3PickDetailMaskXYZ, &hit.fXYZ));
    }
    if ((valid & kQ3PickDetailMaskDistance) != 0) {
        CheckStatus(
            Q3Pick_GetPickDetailData(fPick, index, kQ3PickDetailMaskDistance, &hit.fDistance));
    }
}

void DPickObject::AddDetails(TQ3PickDetail mask) {
    // Bits are only added, so details asked for earlier stay on.
    fPickData.mask |= mask;
    CheckStatus(Q3Pick_SetData(fPick, &fPickData));
}

DPointPickObject::DPointPickObject(WPoint p) {
    const TQ3WindowPointPickData data{
        fPickData, {static_cast<float>(p.h), static_cast<float>(p.v)}, 2.0f, 2.0f};
    fPick = Q3WindowPointPick_New(&data);
    CheckNil(fPick);
}
