/*
 * Turns the successive mouse points of a drag into small rotations or translations and hands them
 * to the view's adorner. MouseDown records the reference that the first Track measures from, and
 * each Track then moves it on, so a step covers only the motion since the one before. Roll reuses
 * orbit's start and turning, and truck reuses pan's start and step.
 */
#include "framework/KViewManipulators.h"

#include <numbers>

#include "framework/DArea.h"
#include "framework/K3DView.h"
#include "framework/K3DViewAdorner.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

K3DViewAdorner* AdornerOf(WView* view) {
    // Null when the view is null or no adorner; the callers then drop the step.
    return dynamic_cast<K3DViewAdorner*>(view);
}

} // namespace

void KOrbitViewManipulator::Start(const KToolEvent& event) {
    fLast = event.localPoint;
    // Zeroed first, so a view that is no K3DView leaves HasArea false.
    fWidth = fHeight = 0.0f;
    if (auto* view = dynamic_cast<K3DView*>(fView)) {
        DArea bounds;
        view->GetBounds(bounds);
        fWidth = bounds.GetWidth();
        fHeight = bounds.GetHeight();
    }
}

void KOrbitViewManipulator::MouseDown(const KToolEvent& event) {
    Start(event);
}

void KOrbitViewManipulator::TurnBy(float aboutX, float aboutY, float aboutZ) {
    K3DViewAdorner* adorner = AdornerOf(fView);
    // A step dropped here is not made up later, since Track moves fLast on regardless.
    if (adorner == nullptr || !KSystem::StillDown()) return;
    KMatrix4x4 m;
    m.SetRotation(aboutX, aboutY, aboutZ);
    adorner->ApplyTransform(K3DViewAdorner::kOrbit, K3DViewAdorner::kConcatenate, m, true);
}

void KOrbitViewManipulator::Track(const KToolEvent& event, bool* changed) {
    *changed = HasArea();
    if (HasArea()) {
        const int dv = event.localPoint.v - fLast.v;
        const int dh = event.localPoint.h - fLast.h;
        // A dv of 50 with an fWidth of 200 turns by 50 * pi / 200, or pi / 4, about X.
        TurnBy(static_cast<float>(dv) * kPi / fWidth, static_cast<float>(dh) * kPi / fHeight, 0.0f);
    }
    fLast = event.localPoint;
}

void KRollViewManipulator::Track(const KToolEvent& event, bool* changed) {
    *changed = HasArea();
    if (HasArea())
        TurnBy(0.0f, 0.0f, static_cast<float>(fLast.h - event.localPoint.h) * kPi / fWidth);
    fLast = event.localPoint;
}

void KPanViewManipulator::MouseDown(const KToolEvent& event) {
    // The depth comes first because the start point is taken at that depth.
    SetDepthFromCamera();
    WindowPointToWorldPlain(event.localPoint, fStart);
}

KVector3D KPanViewManipulator::StepMotion(const KToolEvent& event) {
    KVector3D p;
    WindowPointToWorldPlain(event.localPoint, p);
    KVector3D d = p - fStart;
    fStart = p;
    return d;
}

void KPanViewManipulator::Move(const KVector3D& by) {
    K3DViewAdorner* adorner = AdornerOf(fView);
    if (adorner == nullptr || !KSystem::StillDown()) return;
    KMatrix4x4 m;
    m.Translate(by.x, by.y, by.z);
    adorner->ApplyTransform(K3DViewAdorner::kPan, K3DViewAdorner::kConcatenate, m, true);
}

void KPanViewManipulator::Track(const KToolEvent& event, bool* changed) {
    *changed = true;
    Move(StepMotion(event));
}

void KTruckViewManipulator::Track(const KToolEvent& event, bool* changed) {
    *changed = true;
    const KVector3D d = StepMotion(event);
    // A world step of (3, 2, 0) becomes (0, 0, 2).
    Move(KVector3D(0.0f, 0.0f, d.y));
}
