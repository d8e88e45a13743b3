// The main view's camera views: six standard views and four custom slots,
// each slot the view adorner's scale, orbit and pan. A standard view resets
// the zoom; a custom view restores all three transforms together.
#include "app/scene/VKestrelModel.h"
#include "app/scene/VKestrelView.h"
#include "framework/K3DSelection.h"

namespace {

constexpr float kHomeTilt = 0.17453292f; // 10 degrees
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHomeFieldOfView = 45.0f;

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
