/*
 * Turns window points into scene positions for the 3D mouse tools, and drops a new light where the
 * user clicks. Nearly all geometry is passed to the shared view-matrix loop, so SetView has to
 * bind a 3D view before the results mean anything for that view. The conversions at a depth also
 * read fDepth, which one of the depth setters fills beforehand. ComputeRotation stands apart: it
 * is pure arithmetic on its arguments.
 */
#include "framework/K3DManipulator.h"

#include <algorithm>
#include <cmath>

#include "framework/DAngleAspectCamera.h"
#include "framework/K3DSceneManager.h"
#include "framework/K3DSystem.h"
#include "framework/K3DView.h"
#include "framework/K3DViewMatrix.h"
#include "framework/VCLight.h"
#include "framework/VCSceneManager.h"

namespace {

// Below this an angle, or the length of the cross product of two unit
// directions, is taken as no rotation.
constexpr float kRotationEpsilon = 1e-5f;

} // namespace

K3DManipulator::K3DManipulator() : fViewMatrix(K3DSystem::GetInstance()->GetViewMatrix()) {}

void K3DManipulator::SetView(WView* view) {
    auto* view3D = dynamic_cast<K3DView*>(view);
    if (view3D != nullptr) fViewMatrix->SetViewer(view3D);
    K3DView::SetCurrent(view3D);
}

K3DView* K3DManipulator::GetTracked3DView() const {
    return dynamic_cast<K3DView*>(fView);
}

// The result depends on fDepth, which starts at 0, so a tool sets its depth before it calls this.
void K3DManipulator::WindowToWorld(KVector3D& out, WPoint point) {
    fViewMatrix->WindowPointToWorld(point, out, fDepth);
}

void K3DManipulator::SetDepthFromPoint(const KVector3D& world) {
    fDepth = fViewMatrix->ViewDepth(world);
}

// With the camera at (0, 0, 10) looking at the origin the depth becomes -10. Without a 3D view or
// a camera the previous depth stays.
void K3DManipulator::SetDepthFromCamera() {
    K3DView* view = GetTracked3DView();
    if (view == nullptr || view->GetCamera() == nullptr) return;
    KVector3D location, interest;
    view->GetCamera()->GetLocation(location);
    view->GetCamera()->GetPointOfInterest(interest);
    fDepth = -(interest - location).Length();
}

void K3DManipulator::WorldToView(KVector3D& p) {
    fViewMatrix->WorldToView(p);
}

void K3DManipulator::ViewToWorld(KVector3D& p) {
    fViewMatrix->ViewToWorld(p);
}

bool K3DManipulator::ComputeRotation(KVector3D& from, KVector3D& to, const KVector3D&,
                                     KVector3D& axisAngle) {
    from.Normalize();
    to.Normalize();
    const float cosine = from.Dot(to);
    // A zero direction is refused here if normalising made it NaN. If it stayed zero, the cosine
    // is 0 and the length test on the cross product refuses it instead.
    if (!std::isfinite(cosine)) return false;
    // Rounding can carry the dot product of two unit vectors just past 1, where acos would give
    // NaN. As an example of the whole path, (1, 0, 0) to (0, 1, 0) has cosine 0 and yields axis
    // (0, 0, 1) with angle 1.5708.
    const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
    if (angle <= kRotationEpsilon) return false;
    vector_3d axis = from.Cross(to);
    if (axis.Length() < kRotationEpsilon) return false;
    axis.Normalize();
    axisAngle.Set(axis.x, axis.y, axis.z, angle);
    return true;
}

// The far point comes before the near one in the argument list; both have the same type, so a swap
// would compile unnoticed.
void K3DManipulator::IntersectWindowRayWithSphere(WPoint point, const KVector3D& centre,
                                                  float radius, KVector3D& far, KVector3D& near) {
    fViewMatrix->IntersectWindowRayWithSphere(point, centre, radius, far, near);
}

bool K3DManipulator::ClosestPointOnLineToWindowRay(WPoint point, const KVector3D& linePoint,
                                                   const KVector3D& lineDirection, KVector3D& out) {
    return fViewMatrix->ClosestPointOnLineToWindowRay(point, linePoint, lineDirection, out);
}

void K3DManipulator::WindowRectCorners(WPoint a, WPoint b, KVector3D& corner1, KVector3D& corner2) {
    fViewMatrix->WindowRectCorners(a, b, corner1, corner2, fDepth);
}

float K3DManipulator::DistanceFromWindowRayToLine(WPoint point, const KVector3D& linePoint,
                                                  const KVector3D& lineDirection) {
    return fViewMatrix->DistanceFromWindowRayToLine(point, linePoint, lineDirection);
}

void K3DManipulator::WorldToViewPlain(KVector3D& p) {
    fViewMatrix->WorldToViewPlain(p);
}

void K3DManipulator::ScaleLengthToViewPlain(float& length) {
    fViewMatrix->ScaleLengthToViewPlain(length);
}

void K3DManipulator::WindowPointToWorldPlain(WPoint point, KVector3D& out) {
    fViewMatrix->WindowPointToWorldPlain(point, out, fDepth);
}

void K3DLightManipulator::MouseDown(const KToolEvent& event) {
    SetDepthFromCamera();
    // The depth must be scaled before WindowToWorld reads it: a camera 10 units from its point of
    // interest gives -10, then -7.
    fDepth *= kDepthFraction;
    KVector3D p;
    WindowToWorld(p, event.localPoint);
    K3DView* view = GetTracked3DView();
    K3DSceneManager* scene = view != nullptr ? view->GetSceneManager() : nullptr;
    if (scene == nullptr) return;
    // The command receives the record by address, so the light it makes can come back in it; a
    // light that is still null afterwards is not moved.
    VCAddLightRecord record{view, nullptr};
    scene->HandleCommand(VCSceneManager::kCommandAddLight, &record);
    if (record.light != nullptr) record.light->Translate(p);
    scene->ActionDone(view);
}
