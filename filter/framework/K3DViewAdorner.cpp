/*
 * Holds the user's pan, orbit and scale of a 3D view in three attached adorners and publishes
 * their product. A change goes into the adorners first; NotifyChanged then rebuilds fCombined from
 * them and broadcasts it, and a requested redraw comes last. Code that alters an adorner obtained
 * from GetAdorner has to call NotifyChanged itself, or fCombined goes stale.
 */
#include "framework/K3DViewAdorner.h"

#include "framework/K3DView.h"

K3DViewAdorner::K3DViewAdorner(K3DView* view) : fView(view) {
    // Attached in the order they run each pass: pan, orbit, scale.
    fAdorners[kPan] = new KPanAdorner();
    fView->AddAttachment(fAdorners[kPan], false);
    fAdorners[kOrbit] = new KOrbitAdorner();
    fView->AddAttachment(fAdorners[kOrbit], false);
    fAdorners[kScale] = new KScaleAdorner();
    fView->AddAttachment(fAdorners[kScale], false);
}

K3DViewAdorner::~K3DViewAdorner() {
    // Each adorner leaves the view before it is deleted, so the view keeps no dangling pointer.
    // The view must therefore outlive this object.
    for (KAdorner* adorner : fAdorners) {
        fView->RemoveAttachment(adorner);
        delete adorner;
    }
}

template <class Value>
void K3DViewAdorner::Apply(std::int16_t index, std::int16_t mode, const Value& value, bool redraw) {
    // kOrbit to kScale is 0 to 2, exactly the bounds of fAdorners. Another index changes no
    // adorner but is still broadcast.
    if (index >= kOrbit && index <= kScale) {
        if (mode == kConcatenate) fAdorners[index]->Concatenate(value);
        if (mode == kReset) fAdorners[index]->Reset();
    }
    NotifyChanged();
    if (redraw) {
        fView->FocusDraw();
        fView->Refresh(false);
    }
}

void K3DViewAdorner::ApplyTransform(std::int16_t index, std::int16_t mode, const KMatrix4x4& value,
                                    bool redraw) {
    Apply(index, mode, value, redraw);
}

void K3DViewAdorner::ApplyTransform(std::int16_t index, std::int16_t mode, const KVector3D& value,
                                    bool redraw) {
    Apply(index, mode, value, redraw);
}

void K3DViewAdorner::SetTransforms(const KMatrix4x4* scale, const KMatrix4x4* orbit,
                                   const KMatrix4x4* pan) {
    // Resetting first makes a null argument mean identity instead of the previous value.
    fAdorners[kScale]->Reset();
    fAdorners[kOrbit]->Reset();
    fAdorners[kPan]->Reset();
    if (scale != nullptr) fAdorners[kScale]->Set(*scale);
    if (orbit != nullptr) fAdorners[kOrbit]->Set(*orbit);
    if (pan != nullptr) fAdorners[kPan]->Set(*pan);
    NotifyChanged();
}

void K3DViewAdorner::ResetAll() {
    fAdorners[kScale]->Reset();
    fAdorners[kOrbit]->Reset();
    fAdorners[kPan]->Reset();
    NotifyChanged();
}

void K3DViewAdorner::GetTransforms(KMatrix4x4& scale, KMatrix4x4& orbit, KMatrix4x4& pan) const {
    scale.SetIdentity();
    fAdorners[kScale]->AppendTo(scale);
    orbit.SetIdentity();
    fAdorners[kOrbit]->AppendTo(orbit);
    pan.SetIdentity();
    fAdorners[kPan]->AppendTo(pan);
}

// With row vectors the leftmost factor acts first: scale 2 and pan 5 along x take x = 1 to 2, then
// 7.
void K3DViewAdorner::GetViewTransform(KMatrix4x4& out) const {
    out.SetIdentity();
    fAdorners[kScale]->AppendTo(out);
    fAdorners[kOrbit]->AppendTo(out);
    fAdorners[kPan]->AppendTo(out);
}

void K3DViewAdorner::NotifyChanged() {
    GetViewTransform(fCombined);
    // Listeners receive the address of the member, which the next change overwrites.
    BroadcastMessage(kMessageViewTransformChanged, &fCombined);
}
