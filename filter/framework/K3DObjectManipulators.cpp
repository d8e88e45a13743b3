/*
 * Implements the rotate, scale and truck drags on top of the translate tool. Activating a tool
 * switches the selection to its widget kind; a button down then picks, and rotate and scale hold
 * the entry that was hit in a KHeldEntry. Each Track step compares the mouse with fLastWorldPoint,
 * applies only the difference, and stores the new point for the next step. Rotate and scale fetch
 * the entry again at every step, because it may have been deleted in the meantime.
 */
#include "framework/K3DObjectManipulators.h"

#include <algorithm>
#include <cmath>

#include "framework/DWidget.h"
#include "framework/K3DPicker.h"
#include "framework/K3DSelectedObject.h"
#include "framework/K3DSelection.h"
#include "framework/K3DView.h"

namespace {

// Below this an offset from the centre is taken as none.
constexpr float kOffsetEpsilon = 1e-5f;

void SetSelectionWidgetKind(WView* view, std::uint32_t kind) {
    if (K3DSelection* selection = K3DTranslateManipulator::GetViewSelection(view))
        selection->SetWidgetKind(kind);
}

float RowLength(const KMatrix4x4& m, int row) {
    const float x = m.Get(row, 0), y = m.Get(row, 1), z = m.Get(row, 2);
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

// The entry of a drag

void KHeldEntry::Hold(K3DSelectedObject* entry, const K3DSelection* selection) {
    fEntry = entry;
    fSelection = selection;
    // The removal count at the press is the reference Get compares with, since the entry's own
    // pointer cannot tell whether the entry still exists.
    fRemovals = selection != nullptr ? selection->GetRemovalCount() : 0;
    fTaken = entry != nullptr;
}

// The entry is dropped without being dereferenced. A removal of some other entry drops it too, as
// the count does not say which one went. fTaken stays set, so Track can tell a lost entry from a
// press that hit none. The selection itself must outlive the hold, because its count is read here.
K3DSelectedObject* KHeldEntry::Get() {
    if (fEntry != nullptr && (fSelection == nullptr || fSelection->GetRemovalCount() != fRemovals))
        fEntry = nullptr;
    return fEntry;
}

// Rotate

bool K3DRotateManipulator::Activate(WView* view) {
    SetSelectionWidgetKind(view, GetWidgetKind());
    return true;
}

std::uint32_t K3DRotateManipulator::GetWidgetKind() {
    return DWidget::kRotate;
}

void K3DRotateManipulator::MouseDown(const KToolEvent& event) {
    fOnRing = false;
    fRingTag = 0;
    BeginObjectTrack(event);
    // The pick made by BeginObjectTrack has to come first, as this asks the picker for its result.
    fEntry.Hold(fPicker->GetPickedSelection(), fSelection);
    K3DSelectedObject* entry = fEntry.Get();
    if (entry == nullptr) {
        if (SelectsOnMiss()) SelectPicked(event);
        return;
    }
    std::uint16_t code = 0;
    if (entry->GetPickedPart(&code)) {
        fRingTag = code;
        entry->HighlightRing(code, true);
    }
    // Set for a hit anywhere on the widget; a ring tag of 0 is what marks free rotation.
    fOnRing = true;
    SphereHit(event, fLastWorldPoint);
}

void K3DRotateManipulator::SphereHit(const KToolEvent& event, KVector3D& out) {
    K3DSelectedObject* entry = fEntry.Get();
    if (entry == nullptr) return;
    TQ3BoundingSphere sphere{};
    entry->GetBoundingSphere(sphere);
    KMatrix4x4 m;
    entry->GetTransform(m, K3DObject::kTransformWithoutScale);
    KVector3D centre(sphere.origin);
    centre.Transform(m).Homogenize();
    // A transform whose rows have length 1 leaves the radius as it is; otherwise the longest row
    // decides, so the sphere is not taken too small.
    const float radius =
        sphere.radius * std::max({RowLength(m, 0), RowLength(m, 1), RowLength(m, 2)});
    KVector3D far, near;
    IntersectWindowRayWithSphere(event.localPoint, centre, radius, far, near);
    const float toNear = (near - fLastWorldPoint).Length();
    const float toFar = (far - fLastWorldPoint).Length();
    // Favouring the side of the last point keeps a drag on the back of the sphere from jumping to
    // the front. Distances of 5 to near and 2 to far choose far (5 > 4), while 3 and 2 choose
    // near. Callers may pass fLastWorldPoint as out, since it is written only after both distances
    // are taken.
    out = toNear > 2.0f * toFar ? far : near;
}

void K3DRotateManipulator::Track(const KToolEvent& event, bool* changed) {
    K3DSelectedObject* entry = fEntry.Get();
    if (entry == nullptr) {
        // Only a press that took no entry may move objects; a drag that has lost its entry must
        // not turn into a move.
        if (!fEntry.WasTaken() && SelectsOnMiss()) TrackTranslate(event, changed);
        return;
    }
    // The inverse is taken anew at each step because the previous step turned the object. The last
    // point is therefore kept in world space, and both points go through the same inverse.
    KMatrix4x4 inverse;
    entry->GetTransform(inverse, K3DObject::kTransformWithoutScale);
    inverse.Invert();
    KVector3D a = fLastWorldPoint;
    a.Transform(inverse).Homogenize();
    KVector3D b;
    SphereHit(event, b);
    fLastWorldPoint = b;
    b.Transform(inverse).Homogenize();
    KVector3D c;
    entry->GetCenter(c);
    a = a - c;
    b = b - c;
    // Dropping the component along the ring's axis leaves a turn about that axis alone. For ring
    // 1, (1, 0, 0.5) and (0, 1, 0.2) become (1, 0, 0) and (0, 1, 0), a quarter turn about Z.
    switch (fRingTag) {
    case 1:
        a.z = b.z = 0.0f;
        break;
    case 2:
        a.x = b.x = 0.0f;
        break;
    case 3:
        a.y = b.y = 0.0f;
        break;
    default:
        break;
    }
    KVector3D axisAngle;
    if (ComputeRotation(a, b, c, axisAngle)) {
        *changed = true;
        entry->RotateAboutAxis(KVector3D(axisAngle.x, axisAngle.y, axisAngle.z, 0.0f), axisAngle.w);
    }
}

// The final step runs before the entry is released, and the entry is fetched again after it so
// that a ring is reset only on an entry still held.
void K3DRotateManipulator::EndTrack(const KToolEvent& event, bool* changed) {
    Track(event, changed);
    K3DSelectedObject* entry = fEntry.Get();
    if (fRingTag != 0 && entry != nullptr) {
        entry->HighlightRing(fRingTag, false);
        *changed = true;
    }
    fEntry.Release();
}

// Scale

bool K3DScaleManipulator::Activate(WView* view) {
    SetSelectionWidgetKind(view, GetWidgetKind());
    return true;
}

std::uint32_t K3DScaleManipulator::GetWidgetKind() {
    return DWidget::kScale;
}

bool K3DScaleManipulator::CornerOfTag(const TQ3BoundingBox& box, std::uint16_t tag,
                                      KVector3D& out) {
    // Bit 2 of the tag picks min x, and the table runs y max max min min
    // and z max min min max over the low two bits.
    if (tag > 7) return false;
    static constexpr bool kMaxY[4] = {true, true, false, false};
    static constexpr bool kMaxZ[4] = {true, false, false, true};
    // Tag 5, for example, has bit 2 set and low bits 1, which gives min x, max y, min z.
    const int low = tag & 3;
    out.Set(tag < 4 ? box.max.x : box.min.x, kMaxY[low] ? box.max.y : box.min.y,
            kMaxZ[low] ? box.max.z : box.min.z, 1.0f);
    return true;
}

// Factors multiply into the object's scale, so a single 0 would flatten an axis that no later step
// could restore. An offset going from 2 to 3 gives 1.5.
float K3DScaleManipulator::AxisFactor(float newOffset, float oldOffset) {
    if (std::fabs(oldOffset) < kOffsetEpsilon) return 1.0f;
    const float f = newOffset / oldOffset;
    return std::isfinite(f) && f != 0.0f ? f : 1.0f;
}

void K3DScaleManipulator::MouseDown(const KToolEvent& event) {
    BeginObjectTrack(event);
    fEntry.Hold(fPicker->GetPickedSelection(), fSelection);
    K3DSelectedObject* entry = fEntry.Get();
    if (entry == nullptr) {
        if (SelectsOnMiss()) SelectPicked(event);
        return;
    }
    // A hit on a picked part is not a box hit, and Track then leaves the object alone.
    fOnBox = !entry->GetPickedPart(nullptr);
    if (!fOnBox) return;
    KMatrix4x4 object;
    entry->GetTransform(object, K3DObject::kTransformComplete);
    // This inverse serves the whole drag, so the old and new offsets are measured in a frame that
    // the scaling itself does not shift.
    object.GetInverse(fInverseObject);
    std::uint16_t tag = 0;
    if (!entry->GetPickedHandle(&tag)) return;
    TQ3BoundingBox box{};
    entry->GetBoundingBox(box);
    KVector3D corner;
    if (CornerOfTag(box, tag, corner)) {
        corner.Transform(object).Homogenize();
        // The drag starts from the exact corner rather than the clicked spot on the box, so the
        // first ratio is measured from the box's true extent.
        fLastWorldPoint = corner;
    }
}

void K3DScaleManipulator::Track(const KToolEvent& event, bool* changed) {
    K3DSelectedObject* entry = fEntry.Get();
    if (entry == nullptr) {
        if (!fEntry.WasTaken() && SelectsOnMiss()) TrackTranslate(event, changed);
        return;
    }
    if (!fOnBox) return;
    KVector3D c;
    entry->GetCenter(c);
    KVector3D a = fLastWorldPoint;
    a.Transform(fInverseObject).Homogenize();
    a = a - c;
    KVector3D p;
    WindowToWorld(p, event.localPoint);
    fLastWorldPoint = p;
    KVector3D b = p;
    b.Transform(fInverseObject).Homogenize();
    b = b - c;
    // The step ratios multiply up to the overall one: offsets 2, 3 and 4.5 give 1.5 twice, which
    // is 2.25, or 4.5 / 2.
    entry->Scale(KVector3D(AxisFactor(b.x, a.x), AxisFactor(b.y, a.y), AxisFactor(b.z, a.z)));
    entry->UpdateWidget();
    *changed = true;
}

void K3DScaleManipulator::EndTrack(const KToolEvent& event, bool* changed) {
    Track(event, changed);
    fEntry.Release();
}

// Truck

bool K3DTruckManipulator::Activate(WView* view) {
    SetSelectionWidgetKind(view, GetWidgetKind());
    return true;
}

std::uint32_t K3DTruckManipulator::GetWidgetKind() {
    return DWidget::kScale;
}

void K3DTruckManipulator::MouseDown(const KToolEvent& event) {
    BeginObjectTrack(event);
    // A press on a handle keeps the selection as it is. No entry is held, since Track moves the
    // selection as a whole.
    if (fPicker->GetPickedSelection() == nullptr) SelectPicked(event);
}

void K3DTruckManipulator::Track(const KToolEvent& event, bool* changed) {
    *changed = true;
    if (!fActive) return;
    KVector3D p;
    WindowToWorld(p, event.localPoint);
    // With w = 0 this is a direction, so the inverse view transform turns it without adding the
    // camera's position. A rise of 0.5 in world y gives (0, 0, 5, 0).
    KVector3D d(0.0f, 0.0f, (p.y - fLastWorldPoint.y) * kTruckFactor, 0.0f);
    KMatrix4x4 viewTransform;
    if (K3DView* view = GetTracked3DView()) view->GetViewTransform(viewTransform);
    viewTransform.Invert();
    d.Transform(viewTransform);
    TranslateSelectionBy(d);
    fLastWorldPoint = p;
}
