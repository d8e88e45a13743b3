// Pick objects: window-point picks, their data, and the hit list a picking
// pass leaves in them.
#include "q3_view.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Implements the public calls on pick objects: making one from checked window-point data, reading
// and changing that data, and reading the hits of the last picking pass. pk_pass_end fills the
// object by emptying the old list, moving the sorted hits in and setting passMask, and the detail
// calls then read a hit by index and refuse any detail that mask lacks. Each stored hit owns a
// reference to its root and its object, which pc_clear gives back. Path data handed to a caller
// carries its own reference and a malloc'd array, both given up through Q3HitPath_EmptyData.
OpaqueTQ3Object *pc_factory() { return new Q3Pick(); }

TQ3Status pc_fail(TQ3Error error) {
    q3_post(error);
    return kQ3Failure;
}

// Tolerances are finite and not negative, and the point is finite.
bool pc_valid(const TQ3WindowPointPickData *d) {
    // The cast to unsigned turns a negative sort into a huge value, so one comparison rejects both
    // ends of the range.
    return q3_finite(d->point, d->vertexTolerance, d->edgeTolerance) && d->vertexTolerance >= 0.0f &&
           d->edgeTolerance >= 0.0f && unsigned(d->data.sort) <= kQ3PickSortFarToNear;
}

// The references taken by q3_ref in pk_geometry travel with plain copies of Q3Hit, so clearing the
// vector alone would leak them; they are released by hand first.
void pc_clear(Q3Pick *p) {
    for (auto &h : p->hits) {
        q3_release(h.root);
        q3_release(h.object);
    }
    p->hits.clear();
}

// Index is zero-based: with three hits 0 to 2 are accepted, and an empty list refuses every index.
// The returned pointer goes into the vector and is good only until the list changes. The owner is
// written on success only.
Q3Hit *pc_hit(TQ3PickObject pick, TQ3Uns32 index, Q3Pick **owner) {
    Q3Pick *p = q3_as<Q3Pick>(pick, kQ3ObjectTypePick);
    if (!p)
        return nullptr;
    if (index >= p->hits.size()) {
        q3_post(kQ3ErrorInvalidParameter);
        return nullptr;
    }
    *owner = p;
    return &p->hits[index];
}

} // namespace

Q3Pick::~Q3Pick() { pc_clear(this); }

void q3_pick_install_factory() {
    q3_class_set_factory(kQ3ObjectTypePick, pc_factory);
    // No metahandler and no extra instance data are registered, since the pick's state lives in
    // the Q3Pick that pc_factory allocates.
    q3_class_add_builtin(kQ3PickTypeWindowPoint, "WindowPointPick", kQ3ObjectTypePick, nullptr, 0, nullptr);
}

extern "C" {

TQ3PickObject Q3WindowPointPick_New(const TQ3WindowPointPickData *data) {
    if (!data) {
        q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    if (!pc_valid(data)) {
        q3_post(kQ3ErrorInvalidData);
        return nullptr;
    }
    Q3Class *cls = q3_prepare_new(kQ3PickTypeWindowPoint);
    // The cast relies on pc_factory being installed for the pick class; a failed class preparation
    // or allocation comes out as null, and no data is copied.
    auto *p = static_cast<Q3Pick *>(cls ? q3_object_new_of_class(cls, nullptr) : nullptr);
    if (p)
        p->data = *data;
    return p;
}

TQ3Status Q3WindowPointPick_GetData(TQ3PickObject pick, TQ3WindowPointPickData *data) {
    Q3Pick *p = q3_as<Q3Pick>(pick, kQ3PickTypeWindowPoint);
    // Here a null p gives a bare failure, while a good pick with a null data pointer posts an
    // error. The other accessors follow the same pattern.
    if (!p || !data)
        return p ? pc_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    *data = p->data;
    return kQ3Success;
}

TQ3Status Q3WindowPointPick_SetData(TQ3PickObject pick, const TQ3WindowPointPickData *data) {
    Q3Pick *p = q3_as<Q3Pick>(pick, kQ3PickTypeWindowPoint);
    if (!p || !data)
        return p ? pc_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    // Checked before the store, so rejected data leaves the pick as it was. Hits already held are
    // neither re-sorted nor trimmed; new settings count from the next pass end.
    if (!pc_valid(data))
        return pc_fail(kQ3ErrorInvalidData);
    p->data = *data;
    return kQ3Success;
}

TQ3ObjectType Q3Pick_GetType(TQ3PickObject pick) { return q3_type_below(pick, kQ3ObjectTypePick); }

// Accepts the base pick type and copies just the common part: sort, mask and hit limit, without
// the point or tolerances.
TQ3Status Q3Pick_GetData(TQ3PickObject pick, TQ3PickData *data) {
    Q3Pick *p = q3_as<Q3Pick>(pick, kQ3ObjectTypePick);
    if (!p || !data)
        return p ? pc_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    *data = p->data.data;
    return kQ3Success;
}

TQ3Status Q3Pick_SetData(TQ3PickObject pick, const TQ3PickData *data) {
    Q3Pick *p = q3_as<Q3Pick>(pick, kQ3ObjectTypePick);
    if (!p || !data)
        return p ? pc_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    // Only the sort is checked. The mask is cut to its low six bits at pass end, and a
    // numHitsToReturn of 0 means no limit there.
    if (unsigned(data->sort) > kQ3PickSortFarToNear)
        return pc_fail(kQ3ErrorInvalidData);
    p->data.data = *data;
    return kQ3Success;
}

TQ3Status Q3Pick_GetNumHits(TQ3PickObject pick, TQ3Uns32 *numberHits) {
    Q3Pick *p = q3_as<Q3Pick>(pick, kQ3ObjectTypePick);
    if (!p || !numberHits)
        return p ? pc_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    *numberHits = TQ3Uns32(p->hits.size());
    return kQ3Success;
}

// Also called by pk_pass_end just before it moves new hits in. The pick's settings and passMask
// stay as they are.
TQ3Status Q3Pick_EmptyHitList(TQ3PickObject pick) {
    Q3Pick *p = q3_as<Q3Pick>(pick, kQ3ObjectTypePick);
    if (!p)
        return kQ3Failure;
    pc_clear(p);
    return kQ3Success;
}

TQ3Status Q3Pick_GetPickDetailValidMask(TQ3PickObject pick, TQ3Uns32 index, TQ3PickDetail *mask) {
    Q3Pick *p = nullptr;
    Q3Hit *h = pc_hit(pick, index, &p);
    // The mask belongs to the whole pass and is the same for each hit, yet the index must still
    // name an existing one.
    if (!h || !mask)
        return h ? pc_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    *mask = p->passMask;
    return kQ3Success;
}

TQ3Status Q3Pick_GetPickDetailData(TQ3PickObject pick, TQ3Uns32 index, TQ3PickDetail detail, void *out) {
    Q3Pick *p = nullptr;
    Q3Hit *h = pc_hit(pick, index, &p);
    if (!h || !out)
        return h ? pc_fail(kQ3ErrorNULLParameter) : kQ3Failure;
    // The detail must be a single bit that the pass recorded. 4 & 3 is 0 and passes, 6 & 5 is 4
    // and is refused as two bits, and 0 fails the first test.
    if (!(p->passMask & detail) || (detail & (detail - 1)))
        return pc_fail(kQ3ErrorInvalidParameter);
    switch (detail) {
    case kQ3PickDetailMaskPickID:
        *static_cast<TQ3Uns32 *>(out) = h->pickID;
        break;
    case kQ3PickDetailMaskPath: {
        auto *path = static_cast<TQ3HitPath *>(out);
        path->rootGroup = q3_ref(h->root);
        path->depth = TQ3Uns32(h->path.size());
        path->positions = nullptr;
        // An empty path succeeds with depth 0 and null positions, without a zero-sized malloc.
        if (!h->path.empty()) {
            path->positions = static_cast<TQ3GroupPosition *>(std::malloc(sizeof(TQ3GroupPosition) * h->path.size()));
            if (!path->positions) {
                // Gives back the reference taken above, so that a failed call leaves the caller
                // nothing to release.
                q3_release(path->rootGroup);
                path->depth = 0;
                return pc_fail(kQ3ErrorOutOfMemory);
            }
            std::memcpy(path->positions, h->path.data(), sizeof(TQ3GroupPosition) * h->path.size());
        }
        break;
    }
    case kQ3PickDetailMaskObject:
        *static_cast<TQ3Object *>(out) = q3_ref(h->object);
        break;
    case kQ3PickDetailMaskLocalToWorldMatrix:
        *static_cast<TQ3Matrix4x4 *>(out) = h->localToWorld;
        break;
    case kQ3PickDetailMaskXYZ:
        *static_cast<TQ3Point3D *>(out) = h->xyz;
        break;
    case kQ3PickDetailMaskDistance:
        *static_cast<float *>(out) = h->distance;
        break;
    default:
        return pc_fail(kQ3ErrorInvalidParameter);
    }
    return kQ3Success;
}

// The counterpart of the path detail: drops the root reference and frees the positions, which may
// be null. The structure itself stays the caller's.
TQ3Status Q3HitPath_EmptyData(TQ3HitPath *hitPath) {
    if (!hitPath)
        return pc_fail(kQ3ErrorNULLParameter);
    q3_release(hitPath->rootGroup);
    std::free(hitPath->positions);
    hitPath->positions = nullptr;
    hitPath->depth = 0;
    return kQ3Success;
}

} // extern "C"
