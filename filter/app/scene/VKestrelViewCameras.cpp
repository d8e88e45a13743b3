// The main view's camera views: six standard views and four custom slots,
// each slot the view adorner's scale, orbit and pan. A standard view resets
// the zoom; a custom view restores all three transforms together.
#include <algorithm>
#include <cmath>

#include "app/scene/VKestrelModel.h"
#include "app/scene/VKestrelView.h"
#include "framework/DAngleAspectCamera.h"
#include "framework/DBoundingCalc.h"
#include "framework/K3DSelection.h"
#include "model/text/VAlignedText.h"

namespace {

constexpr float kHomeTilt = 0.17453292f; // 10 degrees
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHomeFieldOfView = 45.0f;
// The share of the camera's field a text brought back into view fills.
constexpr float kFramedShare = 0.9f;

bool IsSlot(std::int16_t slot) {
    return slot >= 0 && slot < VKestrelView::kCustomViewCount;
}

KMatrix4x4 Turn(int axis, float angle) {
    KMatrix4x4 m;
    m.SetAxisRotation(axis, angle);
    return m;
}

} // namespace

void VKestrelView::SetStandardView(StandardView kind, std::int16_t slot, bool redraw) {
    const KMatrix4x4 identity;
    switch (kind) {
    case StandardView::kHome: {
        const KMatrix4x4 orbit = Turn(0, kHomeTilt);
        SetTransforms(nullptr, &orbit, &identity);
        SetFieldOfView(kHomeFieldOfView, true, false);
        break;
    }
    case StandardView::kFront:
        SetTransforms(nullptr, &identity, &identity);
        break;
    case StandardView::kTop: {
        const KMatrix4x4 orbit = Turn(0, kQuarterTurn);
        SetTransforms(nullptr, &orbit, nullptr);
        break;
    }
    case StandardView::kBottom: {
        const KMatrix4x4 orbit = Turn(0, -kQuarterTurn);
        KMatrix4x4 pan;
        pan.SetTranslation(0.0f, 0.0f, 1.0f);
        SetTransforms(nullptr, &orbit, &pan);
        break;
    }
    case StandardView::kLeftSide: {
        const KMatrix4x4 orbit = Turn(1, kQuarterTurn);
        SetTransforms(nullptr, &orbit, &identity);
        break;
    }
    case StandardView::kRightSide: {
        const KMatrix4x4 orbit = Turn(1, -kQuarterTurn);
        SetTransforms(nullptr, &orbit, &identity);
        break;
    }
    case StandardView::kCustomView:
        if (!IsSlot(slot)) return;
        SetTransforms(&fCustomViews[slot][0], &fCustomViews[slot][1], &fCustomViews[slot][2]);
        return;
    default:
        return;
    }
    if (redraw) Refresh(true);
}

void VKestrelView::KeepTextInView() {
    DAngleAspectCamera* camera = GetCamera();
    if (fAlignedText == nullptr || camera == nullptr) return;
    TQ3BoundingBox box{};
    DBoundingBoxCalc(&box, kQ3ComputeBoundsExact).CalcGroup(fAlignedText, this);
    if (box.isEmpty) return;
    const float dx = box.max.x - box.min.x, dy = box.max.y - box.min.y, dz = box.max.z - box.min.z;
    const float radius = std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0f;
    if (!(radius > 0.0f) || !std::isfinite(radius)) return;

    // The camera's frame: the field spans the picture's shorter side.
    KVector3D eye, interest, upward;
    camera->GetLocation(eye);
    camera->GetPointOfInterest(interest);
    camera->GetUpVector(upward);
    vector_3d forward = vector_3d(interest) - vector_3d(eye);
    const float distance = forward.Length();
    const float half = camera->GetFieldOfViewRadians() / 2.0f;
    const float aspect = camera->GetAspectRatio();
    if (!(distance > 0.0f) || !(half > 0.0f) || !(aspect > 0.0f)) return;
    forward.Normalize();
    vector_3d right = forward.Cross(upward);
    if (!(right.Length() > 0.0f)) return;
    right.Normalize();
    const vector_3d up = right.Cross(forward);
    const float tanY = std::tan(half) * (aspect >= 1.0f ? 1.0f : 1.0f / aspect);
    const float tanX = std::tan(half) * (aspect >= 1.0f ? aspect : 1.0f);

    // Every corner of the text's box, as the view's transforms place it,
    // in front of the camera and within its field.
    KMatrix4x4 view;
    GetViewTransform(view);
    bool within = true;
    for (int corner = 0; corner < 8 && within; ++corner) {
        const tuple_3d p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                         (corner & 4) ? box.max.z : box.min.z, 1.0f);
        const vector_3d seen = vector_3d(p * view) - vector_3d(eye);
        const float depth = seen.Dot(forward);
        within = depth > 0.0f && std::fabs(seen.Dot(right)) <= tanX * depth &&
                 std::fabs(seen.Dot(up)) <= tanY * depth;
    }
    if (within) return;

    // Otherwise the camera turns to the text's middle, keeping its direction
    // and its field, and steps back as far as the text's bounding sphere
    // needs to fill no more than the field's share; it never comes closer.
    KMatrix4x4 scale, orbit, pan;
    GetTransforms(scale, orbit, pan);
    const float grown = radius * std::max({std::fabs(scale.Get(0, 0)), std::fabs(scale.Get(1, 1)),
                                           std::fabs(scale.Get(2, 2))});
    const tuple_3d middle((box.min.x + box.max.x) / 2.0f, (box.min.y + box.max.y) / 2.0f,
                          (box.min.z + box.max.z) / 2.0f, 1.0f);
    const vector_3d target(middle * view);
    const float away = std::max(distance, grown / (kFramedShare * std::sin(half)));
    camera->SetPointOfInterest(KVector3D(target.x, target.y, target.z));
    camera->SetLocation(KVector3D(target.x - forward.x * away, target.y - forward.y * away,
                                  target.z - forward.z * away));
}

void VKestrelView::StoreCustomView(std::int16_t slot) {
    if (!IsSlot(slot)) return;
    GetTransforms(fCustomViews[slot][0], fCustomViews[slot][1], fCustomViews[slot][2]);
}

void VKestrelView::RemoveCustomView(std::int16_t slot) {
    if (!IsSlot(slot)) return;
    for (int i = slot; i + 1 < kCustomViewCount; ++i)
        for (int t = 0; t < 3; ++t) fCustomViews[i][t] = fCustomViews[i + 1][t];
    for (KMatrix4x4& m : fCustomViews[kCustomViewCount - 1]) m.SetIdentity();
}

const KMatrix4x4* VKestrelView::GetCustomView(std::int16_t slot) const {
    return IsSlot(slot) ? fCustomViews[slot] : nullptr;
}

void VKestrelView::EnterPathEditing() {
    if (K3DSelection* selection = GetSelection()) selection->Clear();
    K3DView::SetCurrent(this);
    if (IsCurveModel(fPathModel)) fPathModel->BeginPointEditing();
}

void VKestrelView::LeavePathEditing(bool makeCurrent) {
    if (K3DSelection* selection = GetSelection()) selection->Clear();
    if (IsCurveModel(fPathModel)) fPathModel->EndPointEditing();
    if (makeCurrent) K3DView::SetCurrent(this);
}
