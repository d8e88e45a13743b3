// DGetViewMatrixLoop: turns window points into 3D positions for the
// manipulators. The 3D system answers the frustum-to-window matrix only while
// a pass of the view runs, so the loop captures the view's matrices in one
// drawing pass (SetViewer runs it at once) and works on the captured copies
// afterwards: a point under the cursor at a given depth, the ray through the
// cursor, where it meets a sphere, which point of a line is nearest to it and
// how far it passes from a line.
//
// Points are row vectors (x, y, z, w); a vector with w = 0 is a direction and
// is not translated. Window points are pixels of the view's pane, x = h to the
// right, y = v down. Depths are view-space z values: the camera looks along
// -z, so a point 30 in front of the eye has depth -30. Before the first
// capture every matrix is the identity. Degenerate cameras, rays and matrices
// are not guarded against: they give non-finite results.
#pragma once

#include "framework/DSubmitLoop.h"
#include "framework/KMatrix4x4.h"
#include "framework/KVector3D.h"
#include "framework/WPoint.h"

class DGetViewMatrixLoop : public DSubmitLoop {
public:
    // Stores the viewer and captures its matrices (a full drawing pass).
    void SetViewer(DExtViewer* viewer) override;
    // The base submission (styles, scene), then the capture.
    void SubmitPass() override;

    // The view-space point under p at the depth (perspective and orthographic
    // cameras; for a view-plane camera out is left unchanged).
    virtual void MapWindowPointToView(WPoint p, KVector3D& out, float depth);
    // A fresh query of the camera's world-to-view matrix.
    virtual void GetWorldToView(TQ3Matrix4x4* out);
    virtual void ViewToWorld(KVector3D& p);
    // Called at the end of each capture.
    virtual void MatricesCaptured() {}
    virtual void WorldToView(KVector3D& p);
    // A world length as a view length.
    virtual void ScaleLengthToView(float& length);

    // Called inside the pass: reads the matrices and their inverses.
    void CaptureMatrices();

    // The world point under p at the depth.
    void WindowPointToWorld(WPoint p, KVector3D& out, float depth);
    // The view-space depth of a world point.
    float ViewDepth(const KVector3D& p) const;
    // A world point to window coordinates.
    void WorldToWindow(KVector3D& p) const;
    // The eye and the (not normalised) direction of the ray through p.
    void WindowPointToWorldRay(WPoint p, float depth, KVector3D& origin, KVector3D& direction);
    // The two other corners of the screen rectangle spanned by a and b, in
    // world space at the depth.
    void WindowRectCorners(WPoint a, WPoint b, KVector3D& c1, KVector3D& c2, float depth);
    // The two points where the ray through p meets the sphere (far first);
    // for a ray that misses it, twice the point where the ray bent towards
    // the sphere until it touches it meets it.
    void IntersectWindowRayWithSphere(WPoint p, KVector3D centre, float radius, KVector3D& far,
                                      KVector3D& near);
    // The point of the line nearest to the ray through p; false (out
    // untouched) when the line is parallel to the ray.
    bool ClosestPointOnLineToWindowRay(WPoint p, KVector3D linePoint, KVector3D lineDirection,
                                       KVector3D& out);
    // How far the ray through p passes from the line; infinity when the eye
    // lies on the line.
    float DistanceFromWindowRayToLine(WPoint p, KVector3D linePoint, KVector3D lineDirection);

    const KMatrix4x4& GetFrustumToWindow() const { return fFrustumToWindow; }
    const KMatrix4x4& GetWorldToViewMatrix() const { return fWorldToView; }
    const KMatrix4x4& GetViewToFrustum() const { return fViewToFrustum; }

protected:
    // length x the length of row 0 of world-to-view (x, y, z).
    void ScaleByWorldToView(float& length) const;

    KMatrix4x4 fFrustumToWindow;
    KMatrix4x4 fWorldToView;
    KMatrix4x4 fViewToFrustum;
    KMatrix4x4 fWindowToFrustum;
    KMatrix4x4 fViewToWorld;
};
