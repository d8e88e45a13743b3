// K3DManipulator: the base of the mouse tools that work in 3D. At every
// button down it is bound to the 3D view under the mouse: that view becomes
// the view-matrix loop's viewer (which captures the view's matrices at once)
// and the current view. Window points are mapped into the scene's world at a
// working depth, a view-space z (points in front of the camera have negative
// depth), through the 3D system's view-matrix loop.
//
// K3DLightManipulator is the simplest subclass: a click adds a point light to
// the scene at the clicked place, at 70 % of the camera's distance to its
// point of interest.
#pragma once

#include <cstdint>

#include "framework/KTool.h"
#include "framework/KVector3D.h"

class K3DView;
class K3DViewMatrix;

class K3DManipulator : public KManipulator {
public:
    // Takes the view-matrix loop of the 3D system, which must exist.
    K3DManipulator();

    // The 3D view of the window view becomes the loop's viewer (which
    // captures its matrices) and the current view; a view that is not a 3D
    // view leaves no current view and the loop as it was.
    void SetView(WView* view) override;

    // The scene point under the window point at the working depth.
    void WindowToWorld(KVector3D& out, WPoint point);
    // Working depth = the view-space z of a world point (in the camera's
    // world, as picks report them).
    void SetDepthFromPoint(const KVector3D& world);
    // Working depth = -(distance from the camera to its point of interest).
    void SetDepthFromCamera();
    void SetDepth(float depth) { fDepth = depth; }
    float GetDepth() const { return fDepth; }

    // In place, between the scene's world and view space.
    void WorldToView(KVector3D& p);
    void ViewToWorld(KVector3D& p);

    // The axis (x, y, z) and angle (w, radians) that turn the direction from
    // into the direction to; both are normalised in place. False, with the
    // result untouched, when there is no such rotation: an angle below 1e-5,
    // a zero or non-finite direction, or opposite directions (no axis
    // follows from their cross product).
    static bool ComputeRotation(KVector3D& from, KVector3D& to, const KVector3D& origin,
                                KVector3D& axisAngle);

    // Forwards to the view-matrix loop (at the working depth where it takes
    // one).
    void IntersectWindowRayWithSphere(WPoint point, const KVector3D& centre, float radius,
                                      KVector3D& far, KVector3D& near);
    bool ClosestPointOnLineToWindowRay(WPoint point, const KVector3D& linePoint,
                                       const KVector3D& lineDirection, KVector3D& out);
    void WindowRectCorners(WPoint a, WPoint b, KVector3D& corner1, KVector3D& corner2);
    float DistanceFromWindowRayToLine(WPoint point, const KVector3D& linePoint,
                                      const KVector3D& lineDirection);
    void WorldToViewPlain(KVector3D& p);
    void ScaleLengthToViewPlain(float& length);
    void WindowPointToWorldPlain(WPoint point, KVector3D& out);

    // The bound view as a 3D view, or null.
    K3DView* GetTracked3DView() const;
    K3DViewMatrix* GetViewMatrix() const { return fViewMatrix; }

protected:
    K3DViewMatrix* fViewMatrix;
    float fDepth = 0.0f;
};

class K3DLightManipulator : public K3DManipulator {
public:
    static constexpr std::int32_t kCursorId = 10004;
    // The light lands at this fraction of the camera's distance.
    static constexpr float kDepthFraction = 0.7f;

    K3DLightManipulator() : fCursor(kCursorId) {}

    // Asks the view's scene manager for a new light (command 100001), moves
    // it under the click, and tells the scene manager the action is done,
    // whether or not a light was made.
    void MouseDown(const KToolEvent& event) override;
    void Track(const KToolEvent&, bool* changed) override { *changed = true; }
    void AdjustCursor(std::int32_t) override { fCursor.Set(); }

private:
    KCursor fCursor;
};
