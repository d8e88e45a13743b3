// The main view's camera views: six standard views and four custom slots,
// each slot the view adorner's scale, orbit and pan. A standard view resets
// the zoom; a custom view restores all three transforms together. While the
// camera is a standard view nobody moved, the text is framed in it.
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
// The share of the camera's field a framed text fills, and the halvings
// that find its size.
constexpr float kFramedShare = 0.9f;
// Each step halves the gap between a factor that fits and one that doesn't, so 20 steps narrow it
// from 1 to about a millionth.
constexpr int kFramingSteps = 20;

bool IsSlot(std::int16_t slot) {
    return slot >= 0 && slot < VKestrelView::kCustomViewCount;
}

KMatrix4x4 Turn(int axis, float angle) {
    KMatrix4x4 m;
    m.SetAxisRotation(axis, angle);
    return m;
}

// The comparison is exact, with no tolerance. FrameText can rely on it because it compares
// matrices read back from the view through GetTransforms, not recomputed ones.
bool SameMatrix(const KMatrix4x4& a, const KMatrix4x4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.Get(r, c) != b.Get(r, c)) return false;
    return true;
}

// The camera's sight: where it stands, its three axes, and the tangents of
// its field across and up the picture (the field spans the shorter side).
struct Sight {
    vector_3d eye, forward, right, up;
    float tanX = 0.0f, tanY = 0.0f;

    // Reads the camera once so that Holds can test many placements cheaply. False means that no
    // usable sight exists, and the members may then be only partly filled.
    bool Take(DAngleAspectCamera& camera) {
        KVector3D location, interest, upward;
        camera.GetLocation(location);
        camera.GetPointOfInterest(interest);
        camera.GetUpVector(upward);
        eye = vector_3d(location);
        forward = vector_3d(interest) - eye;
        const float half = camera.GetFieldOfViewRadians() / 2.0f;
        const float aspect = camera.GetAspectRatio();
        // Written as negated comparisons so that a NaN is refused along with zero and negative
        // values.
        if (!(forward.Length() > 0.0f) || !(half > 0.0f) || !(aspect > 0.0f)) return false;
        forward.Normalize();
        right = forward.Cross(vector_3d(upward));
        // An up vector parallel to the line of sight gives a zero cross product, which can't be
        // normalized.
        if (!(right.Length() > 0.0f)) return false;
        right.Normalize();
        // Up is derived again from the other two axes, so it stands square to the line of sight
        // even when the camera's own up vector doesn't.
        up = right.Cross(forward);
        // The longer side gets the wider tangent. With a 90 degree field the half angle's tangent
        // is 1: aspect 2 gives tanX 2 and tanY 1, aspect 0.5 gives tanX 1 and tanY 2.
        tanY = std::tan(half) * (aspect >= 1.0f ? 1.0f : 1.0f / aspect);
        tanX = std::tan(half) * (aspect >= 1.0f ? aspect : 1.0f);
        return true;
    }

    // Whether every corner of the box, as the transforms place it, lies in
    // front of the camera and within the share of its field.
    bool Holds(const TQ3BoundingBox& box, const KMatrix4x4& scale, const KMatrix4x4& orbit,
               const KMatrix4x4& pan, float share) const {
        // Points are multiplied from the left as rows, so the order here is the order of effect:
        // scale, then orbit, then pan.
        KMatrix4x4 view = scale;
        view *= orbit;
        view *= pan;
        // The three bits of the corner number pick max or min for x, y and z; corner 5 (binary
        // 101) is max x, min y, max z.
        for (int corner = 0; corner < 8; ++corner) {
            const tuple_3d p((corner & 1) ? box.max.x : box.min.x,
                             (corner & 2) ? box.max.y : box.min.y,
                             (corner & 4) ? box.max.z : box.min.z, 1.0f);
            const vector_3d seen = vector_3d(p * view) - eye;
            const float depth = seen.Dot(forward);
            // At a given depth the field reaches tanX * depth to each side and tanY * depth up and
            // down. A corner level with the camera or behind it fails on depth first.
            if (!(depth > 0.0f) || !(std::fabs(seen.Dot(right)) <= share * tanX * depth) ||
                !(std::fabs(seen.Dot(up)) <= share * tanY * depth))
                return false;
        }
        return true;
    }
};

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
    // A custom view returns before TakeStandardView, so it never becomes the view that text is
    // framed in. If its transforms differ from the last framed ones, the next FrameText drops the
    // framing.
    case StandardView::kCustomView:
        if (!IsSlot(slot)) return;
        SetTransforms(&fCustomViews[slot][0], &fCustomViews[slot][1], &fCustomViews[slot][2]);
        return;
    default:
        return;
    }
    // Must follow the transforms and the field of view set above, since it records both as the
    // state FrameText later compares with.
    TakeStandardView();
    if (redraw) Refresh(true);
}

// Works out the placement afresh from the standard view on each call, never from the previous
// framing, so text that becomes small enough again gets the plain standard view back.
void VKestrelView::FrameText() {
    DAngleAspectCamera* camera = GetCamera();
    // fFraming is set while this method applies its own transforms, so a nested call ends here.
    if (!fFramesText || fFraming || fFramingHeld || camera == nullptr) return;
    KMatrix4x4 now[3];
    GetTransforms(now[0], now[1], now[2]);
    if (!SameMatrix(now[0], fFramedView[0]) || !SameMatrix(now[1], fFramedView[1]) ||
        !SameMatrix(now[2], fFramedView[2]) ||
        camera->GetFieldOfViewRadians() != fFramedFieldOfView) {
        // The person moved the camera: it is theirs from now on.
        fFramesText = false;
        return;
    }
    KMatrix4x4 framed[3] = {fStandardView[0], fStandardView[1], fStandardView[2]};
    Sight sight;
    TQ3BoundingBox box{};
    VKestrelModel* text = fTextModel;
    if (text != nullptr && sight.Take(*camera)) {
        DBoundingBoxCalc(&box, kQ3ComputeBoundsExact).CalcGroup(text, this);
        // The test uses the full field, while the placement below aims for 0.9 of it. Text that
        // just fits is left alone, and text that doesn't ends up with a margin.
        if (!box.isEmpty && !sight.Holds(box, framed[0], framed[1], framed[2], 1.0f)) {
            // The text's middle goes to the point the camera looks at, and
            // the view's scale shrinks it until the field's share holds it.
            KVector3D interest;
            camera->GetPointOfInterest(interest);
            const tuple_3d middle((box.min.x + box.max.x) / 2.0f, (box.min.y + box.max.y) / 2.0f,
                                  (box.min.z + box.max.z) / 2.0f, 1.0f);
            // Tries one factor: writes framed[0] and framed[2], leaves the orbit as it is, and
            // tells whether the box now fits. The pan is whatever brings the scaled and turned
            // middle onto the point of interest.
            const auto place = [&](float k) {
                framed[0] = fStandardView[0];
                framed[0].Scale(k, k, k);
                KMatrix4x4 turn = framed[0];
                turn *= framed[1];
                const tuple_3d turned = middle * turn;
                framed[2].SetIdentity();
                framed[2].SetTranslation(interest.x - turned.x, interest.y - turned.y,
                                         interest.z - turned.z);
                return sight.Holds(box, framed[0], framed[1], framed[2], kFramedShare);
            };
            // held is the largest factor known to fit, refused the smallest known not to. If 0.5
            // fits, 0.75 is tried next; if that fails, 0.625. Factor 1 is tried first, as moving
            // the text may be enough, and text is never enlarged.
            float held = 0.0f;
            if (place(1.0f)) {
                held = 1.0f;
            } else {
                float refused = 1.0f;
                for (int step = 0; step < kFramingSteps; ++step) {
                    const float k = (held + refused) / 2.0f;
                    (place(k) ? held : refused) = k;
                }
            }
            if (held > 0.0f) {
                // The last factor tried may have been a refused one, so the placement is made
                // again with the one that fits.
                place(held);
            } else {
                // No factor fitted: undo what the trials wrote and fall back to the standard view.
                framed[0] = fStandardView[0];
                framed[2] = fStandardView[2];
            }
        }
    }
    if (!SameMatrix(framed[0], now[0]) || !SameMatrix(framed[1], now[1]) ||
        !SameMatrix(framed[2], now[2])) {
        fFraming = true;
        SetTransforms(&framed[0], &framed[1], &framed[2]);
        fFraming = false;
    }
    // Read back from the view instead of copied from framed, so the exact comparison in the next
    // call meets the values the view really holds.
    GetTransforms(fFramedView[0], fFramedView[1], fFramedView[2]);
}

// The message goes out only when framing was on, so repeated calls send it once.
void VKestrelView::KeepPlacedCamera() {
    if (!fFramesText) return;
    fFramesText = false;
    BroadcastMessage(kMessageCameraKept, nullptr);
}

// Records the present camera as the framed one, so the next FrameText doesn't take the change for
// the person's. The standard view and fFramesText stay untouched.
void VKestrelView::AdoptFraming() {
    DAngleAspectCamera* camera = GetCamera();
    GetTransforms(fFramedView[0], fFramedView[1], fFramedView[2]);
    fFramedFieldOfView = camera != nullptr ? camera->GetFieldOfViewRadians() : 0.0f;
}

void VKestrelView::TakeStandardView() {
    DAngleAspectCamera* camera = GetCamera();
    GetTransforms(fStandardView[0], fStandardView[1], fStandardView[2]);
    GetTransforms(fFramedView[0], fFramedView[1], fFramedView[2]);
    fFramedFieldOfView = camera != nullptr ? camera->GetFieldOfViewRadians() : 0.0f;
    fFramesText = true;
}

void VKestrelView::StoreCustomView(std::int16_t slot) {
    if (!IsSlot(slot)) return;
    GetTransforms(fCustomViews[slot][0], fCustomViews[slot][1], fCustomViews[slot][2]);
}

// Later slots move down to close the gap and the last becomes identity: removing slot 1 of four
// puts 2 into 1 and 3 into 2, and clears 3.
void VKestrelView::RemoveCustomView(std::int16_t slot) {
    if (!IsSlot(slot)) return;
    for (int i = slot; i + 1 < kCustomViewCount; ++i)
        for (int t = 0; t < 3; ++t) fCustomViews[i][t] = fCustomViews[i + 1][t];
    for (KMatrix4x4& m : fCustomViews[kCustomViewCount - 1]) m.SetIdentity();
}

// Points at the slot's three matrices (scale, orbit, pan) inside the view, so a later store or
// removal changes what the caller sees.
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
