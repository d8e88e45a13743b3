/*
 * Turns mouse drags into moves of the selected objects. A press picks first, which fixes the
 * working depth and fLastWorldPoint, and then selects; each later event maps the mouse into the
 * scene, moves the selection by the difference and stores the new point. The constrained tool
 * chooses between free, screen-axis and depth motion on each event, and each of these leaves
 * fLastWorldPoint for the next step. SetView has to supply the selection before a press, or the
 * tool stays inactive.
 */
#include "framework/K3DTranslateManipulator.h"

#include <cstdlib>

#include "framework/DWidget.h"
#include "framework/K3DHasSelection.h"
#include "framework/K3DPicker.h"
#include "framework/K3DSelectedObject.h"
#include "framework/K3DSelection.h"
#include "framework/K3DSystem.h"
#include "framework/K3DView.h"

namespace {

// Depth units per pixel of vertical motion in the Control mode.
constexpr float kDepthPerPixel = 0.2f;

// Moves one selected object by a scene delta: the delta is taken into the
// object's parent space through its inverse transform, then its scale and
// rotation are applied again, so the object's position changes by the delta.
class translate_selection_functoid : public KListFunctoid {
public:
    void operator()(KListEntry* entry, KListArgument argument) override {
        auto* object = static_cast<K3DObject*>(entry);
        // The argument is the address of the caller's delta, which has to outlive the ForEach
        // call.
        const auto& delta = *reinterpret_cast<const KVector3D*>(argument);
        KMatrix4x4 transform, rotation, scale;
        object->GetTransform(transform, K3DObject::kTransformComplete);
        transform.Invert();
        object->GetRotationMatrix(rotation);
        object->GetScaleMatrix(scale);
        // Works on a copy, because the next entry receives the same delta. The inverse also undoes
        // the object's own scale and rotation, so both are put back: for an object with only a
        // scale of 2, a delta of 6 becomes 3 through the inverse and 6 again through the scale.
        KVector3D d = delta;
        d.Transform(transform).Transform(scale).Transform(rotation);
        object->Translate(d);
    }
};

} // namespace

K3DTranslateManipulator::K3DTranslateManipulator()
    : fPicker(K3DSystem::GetInstance()->GetPicker()) {}

void K3DTranslateManipulator::SetView(WView* view) {
    K3DManipulator::SetView(view);
    fPicker->SetViewer(dynamic_cast<DExtViewer*>(view));
    // The selection belongs to the view and is only borrowed; it is null when the view has none.
    fSelection = GetViewSelection(view);
}

K3DSelection* K3DTranslateManipulator::GetViewSelection(WView* view) {
    auto* has = dynamic_cast<K3DHasSelection*>(view);
    return has != nullptr ? has->GetSelection() : nullptr;
}

void K3DTranslateManipulator::BeginObjectTrack(const KToolEvent& event) {
    const WPoint points[2] = {event.localPoint, event.localPoint};
    fPicker->Pick(points);
    // The depth has to be set before WindowToWorld, which places the mouse point at that depth.
    SetDepthFromPoint(fPicker->GetPoint());
    WindowToWorld(fLastWorldPoint, event.localPoint);
}

void K3DTranslateManipulator::TrackTranslate(const KToolEvent& event, bool* changed) {
    *changed = true;
    if (!fActive) return;
    KVector3D p;
    WindowToWorld(p, event.localPoint);
    TranslateSelection(p);
    fLastWorldPoint = p;
}

bool K3DTranslateManipulator::TranslateSelection(const KVector3D& p) {
    KVector3D delta = p - fLastWorldPoint;
    // With w at 0 the delta is a direction, so the translation part of an object's inverse
    // transform does not shift it.
    delta.w = 0.0f;
    TranslateSelectionBy(delta);
    return true;
}

void K3DTranslateManipulator::TranslateSelectionBy(const KVector3D& delta) {
    if (fSelection == nullptr) return;
    translate_selection_functoid functoid;
    fSelection->ForEach(functoid, reinterpret_cast<KListArgument>(&delta));
}

void K3DTranslateManipulator::SelectPicked(const KToolEvent&) {
    // A press on a selected object's widget (its box lies on the object,
    // and nearer than it where they meet) picks that object.
    K3DObject* object = fPicker->GetPickedObject();
    if (object == nullptr)
        if (K3DSelectedObject* entry = fPicker->GetPickedSelection()) object = entry->GetObject();
    // When the pick found neither an object nor a widget, null goes on, which clears the selection
    // and leaves the tool inactive.
    Select(object);
}

void K3DTranslateManipulator::Select(K3DObject* object) {
    if (fSelection == nullptr) {
        fActive = false;
        return;
    }
    // Without extend, an object that is already selected keeps its companions: a press on one of
    // three selected objects drags all three.
    fSelection->Select(object, GetWidgetKind(), false);
    fActive = fSelection->GetCount() > 0;
}

bool K3DTranslateOnlyManipulator::Activate(WView* view) {
    if (K3DSelection* selection = GetViewSelection(view)) selection->SetWidgetKind(GetWidgetKind());
    return true;
}

std::uint32_t K3DTranslateOnlyManipulator::GetWidgetKind() {
    return DWidget::kTranslate;
}

void K3DTranslateOnlyManipulator::MouseDown(const KToolEvent& event) {
    BeginObjectTrack(event);
    // Runs before SelectPicked, so the colour is edited only for an object that was selected
    // before this press, and the entry is used before a new selection could delete it.
    if (fView != nullptr && fView->GetClickCount() == 2 && fPicker->GetPickedObject() != nullptr) {
        if (K3DSelectedObject* entry = fPicker->FindSelectedObject(fPicker->GetPickedObject()))
            entry->EditColor();
    }
    SelectPicked(event);
}

void K3DTranslateOnlyConstrainManipulator::MouseDown(const KToolEvent& event) {
    // Has to come first: it fixes the depth at which BeginConstraint computes the constraint
    // origin.
    K3DTranslateOnlyManipulator::MouseDown(event);
    BeginConstraint(event);
    // A key held from the press constrains the drag from the press on.
    fDepthMode = false;
    fScreenAxisMode = false;
    UpdateConstraints(event);
}

void K3DTranslateOnlyConstrainManipulator::BeginConstraint(const KToolEvent& event) {
    fStartPoint = event.localPoint;
    fCurrentPoint = event.localPoint;
    WindowToWorld(fConstraintOrigin, fStartPoint);
    WorldToView(fConstraintOrigin);
}

// Keeps at most one mode on, and the mode that started first wins: adding Shift during a depth
// drag, or Control during an axis drag, changes nothing. Two keys that go down together start
// neither mode. If Shift is let go while Control is held, shiftReleased holds depth mode back for
// this event and the next one starts it.
void K3DTranslateOnlyConstrainManipulator::UpdateConstraints(const KToolEvent& event) {
    const bool control = (event.modifiers & kModifierControl) != 0;
    const bool shift = (event.modifiers & kModifierShift) != 0;
    bool shiftReleased = false;
    if (!shift && fScreenAxisMode) {
        fScreenAxisMode = false;
        shiftReleased = true;
    }
    if (!control) fDepthMode = false;
    if (shift && !fScreenAxisMode && !control) {
        fScreenAxisMode = true;
        BeginConstraint(event);
    } else if (control && !fDepthMode && !shift && !shiftReleased) {
        fDepthMode = true;
        BeginConstraint(event);
    }
}

void K3DTranslateOnlyConstrainManipulator::Track(const KToolEvent& event, bool* changed) {
    UpdateConstraints(event);
    if (fScreenAxisMode) {
        TrackScreenAxis(event, changed);
    } else if (fDepthMode) {
        TrackDepth(event, changed);
    } else {
        TrackTranslate(event, changed);
    }
}

void K3DTranslateOnlyConstrainManipulator::EndTrack(const KToolEvent& event, bool* changed) {
    Track(event, changed);
    fDepthMode = false;
    fScreenAxisMode = false;
}

void K3DTranslateOnlyConstrainManipulator::TrackDepth(const KToolEvent& event, bool* changed) {
    *changed = true;
    if (!fActive) return;
    // Only vertical motion since the last event counts: 10 pixels down give 10 x 0.2 = 2 units of
    // depth.
    const float dv = static_cast<float>(event.localPoint.v - fCurrentPoint.v) * kDepthPerPixel;
    KVector3D p0, p1;
    WindowToWorld(p0, fStartPoint);
    fDepth += dv;
    // The same window point is mapped before and after the depth change, so the difference runs
    // along the view ray through fStartPoint, whatever the mouse does sideways.
    WindowToWorld(p1, fStartPoint);
    KVector3D delta = p1 - p0;
    delta.w = 0.0f;
    TranslateSelectionBy(delta);
    fLastWorldPoint = p1;
    fCurrentPoint = event.localPoint;
}

void K3DTranslateOnlyConstrainManipulator::TrackScreenAxis(const KToolEvent& event, bool* changed) {
    *changed = true;
    if (!fActive) return;
    const int dh = event.localPoint.h - fCurrentPoint.h;
    const int dv = event.localPoint.v - fCurrentPoint.v;
    // A step without motion names no axis: the selection stays (a release
    // where the last move was does not throw it back onto the other axis).
    if (dh == 0 && dv == 0) return;
    KVector3D b;
    WindowToWorld(b, event.localPoint);
    WorldToView(b);
    // The larger part of this step picks the axis, and a tie goes to the vertical: (5, -3) pins y,
    // (4, 4) pins x. The pinned coordinate comes from the constraint origin, not from the last
    // point, so a change of axis during the drag also takes back the motion made along the other
    // one.
    if (std::abs(dv) < std::abs(dh)) {
        b.y = fConstraintOrigin.y;
    } else {
        b.x = fConstraintOrigin.x;
    }
    ViewToWorld(b);
    // Divides by w, so that the subtraction in TranslateSelection works on plain coordinates.
    b.Homogenize();
    TranslateSelection(b);
    fLastWorldPoint = b;
    fCurrentPoint = event.localPoint;
}
