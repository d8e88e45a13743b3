/*
 * Copies a view's matrices during a drawing pass and answers geometric questions from the copies.
 * SetViewer starts the loop, SubmitPass ends in CaptureMatrices, and the queries then need no
 * running pass. Those that start from a window point go through MapWindowPointToView, which undoes
 * the window and camera mappings, and mostly carry the result on into world space. The copies do
 * not follow the camera, so a changed view needs another run before the next query.
 */
#include "framework/DGetViewMatrixLoop.h"

#include <cmath>
#include <limits>

#include "framework/DObject.h"
#include "framework/DViewerObject.h"
#include "framework/Q3Matrix.h"

namespace {

// x, y, z of a minus b as a point (w = 1).
vector_3d Minus(const tuple_3d& a, const tuple_3d& b) {
    return vector_3d(a.x - b.x, a.y - b.y, a.z - b.z, 1.0f);
}

} // namespace

void DGetViewMatrixLoop::SetViewer(DExtViewer* viewer) {
    // The viewer must be stored before Run, because the pass reads it from fViewer.
    DSubmitLoop::SetViewer(viewer);
    Run();
}

void DGetViewMatrixLoop::SubmitPass() {
    DSubmitLoop::SubmitPass();
    CaptureMatrices();
}

void DGetViewMatrixLoop::CaptureMatrices() {
    DViewerObject* viewer = fViewer->GetViewer();
    DObject::CheckNil(viewer);
    TQ3Matrix4x4 m;
    viewer->GetFrustumToWindowMatrix(&m);
    fFrustumToWindow = ToKMatrix(m);
    fFrustumToWindow.GetInverse(fWindowToFrustum);
    // Goes through the virtual method, so a derived class that overrides it also decides the
    // captured matrix. As m is reused, each result has to be converted before the next query
    // overwrites it.
    GetWorldToView(&m);
    fWorldToView = ToKMatrix(m);
    fWorldToView.GetInverse(fViewToWorld);
    viewer->GetViewToFrustumMatrix(&m);
    fViewToFrustum = ToKMatrix(m);
    MatricesCaptured();
}

void DGetViewMatrixLoop::GetWorldToView(TQ3Matrix4x4* out) {
    DViewerObject* viewer = fViewer != nullptr ? fViewer->GetViewer() : nullptr;
    DObject::CheckNil(viewer);
    viewer->GetWorldToViewMatrix(out);
}

void DGetViewMatrixLoop::ViewToWorld(KVector3D& p) {
    p.Transform(fViewToWorld);
}

void DGetViewMatrixLoop::WorldToView(KVector3D& p) {
    p.Transform(fWorldToView);
}

void DGetViewMatrixLoop::ScaleByWorldToView(float& length) const {
    // With row vectors, row 0 is the image of the world x axis, so its length is the scale along
    // that axis. It stands for all directions only when the scaling is uniform. A row of (0, 2, 0)
    // turns a length of 3 into 6.
    length *=
        vector_3d(fWorldToView.m[0][0], fWorldToView.m[0][1], fWorldToView.m[0][2], 1.0f).Length();
}

void DGetViewMatrixLoop::ScaleLengthToView(float& length) {
    ScaleByWorldToView(length);
}

// Only x, y and z of out are set before the transform, so out must arrive with w = 1; with w = 0
// the window offset would not be applied.
void DGetViewMatrixLoop::MapWindowPointToView(WPoint p, KVector3D& out, float depth) {
    DObject::CheckNil(fViewer);
    const KMatrix4x4& f = fViewToFrustum;
    switch (fViewer->GetCameraKind()) {
    case 1:
        out.x = p.h;
        out.y = p.v;
        out.z = 1.0f;
        out.Transform(fWindowToFrustum);
        // Projection gives frustum x = x * m[0][0] / (z * m[2][3]), so this recovers x / z, and
        // multiplying by the depth gives x. With m[0][0] = 2 and m[2][3] = -1, frustum x 0.5
        // becomes -0.25, and at depth -10 it becomes 2.5.
        out.x = out.x / f.m[0][0] * f.m[2][3];
        out.y = out.y / f.m[1][1] * f.m[2][3];
        out.x *= depth;
        out.y *= depth;
        out.z *= depth;
        break;
    case 2:
        out.x = p.h;
        out.y = p.v;
        out.z = 0.0f;
        out.Transform(fWindowToFrustum);
        // Without perspective x and y do not depend on the depth, so undoing the scale is enough
        // and z is simply set.
        out.x = out.x / f.m[0][0];
        out.y = out.y / f.m[1][1];
        out.z = depth;
        break;
    default:
        break;
    }
}

void DGetViewMatrixLoop::WindowPointToWorld(WPoint p, KVector3D& out, float depth) {
    MapWindowPointToView(p, out, depth);
    ViewToWorld(out);
    out.Homogenize();
}

float DGetViewMatrixLoop::ViewDepth(const KVector3D& p) const {
    KVector3D q = p;
    q.Transform(fWorldToView).Homogenize();
    return q.z;
}

void DGetViewMatrixLoop::WorldToWindow(KVector3D& p) const {
    p.Transform(fWorldToView).Homogenize();
    p.Transform(fViewToFrustum).Homogenize();
    p.Transform(fFrustumToWindow).Homogenize();
}

void DGetViewMatrixLoop::WindowPointToWorldRay(WPoint p, float depth, KVector3D& origin,
                                               KVector3D& direction) {
    MapWindowPointToView(p, direction, depth);
    // The eye is the view origin, so the point under p doubles as the direction from it. With w =
    // 0 the camera's translation stays out of the direction, while the origin, with w = 1,
    // receives it. A negative depth makes the direction point forwards.
    direction.w = 0.0f;
    ViewToWorld(direction);
    origin.Set(0.0f, 0.0f, 0.0f, 1.0f);
    ViewToWorld(origin);
    origin.Homogenize();
}

void DGetViewMatrixLoop::WindowRectCorners(WPoint a, WPoint b, KVector3D& c1, KVector3D& c2,
                                           float depth) {
    KVector3D va;
    KVector3D vb;
    MapWindowPointToView(a, va, depth);
    MapWindowPointToView(b, vb, depth);
    // The rectangle is parallel to the axes only in view space, so the coordinates are exchanged
    // before going to the world. View points (1, 2) and (5, 7) give (1, 7) and (5, 2).
    c1.Set(va.x, vb.y, va.z, 1.0f);
    c2.Set(vb.x, va.y, vb.z, 1.0f);
    ViewToWorld(c1);
    c1.Homogenize();
    ViewToWorld(c2);
    c2.Homogenize();
}

void DGetViewMatrixLoop::IntersectWindowRayWithSphere(WPoint p, KVector3D centre, float radius,
                                                      KVector3D& far, KVector3D& near) {
    float r = radius;
    ScaleLengthToView(r);
    KVector3D c = centre;
    WorldToView(c);
    // The eye ray t D from the view origin.
    KVector3D d;
    MapWindowPointToView(p, d, -1.0f);
    d.w = 0.0f;
    const float rx = -c.x;
    const float ry = -c.y;
    const float rz = -c.z;
    // Coefficients of a t^2 + b t + cc = 0, the condition that t D lies on the sphere. For a
    // centre at (0, 0, -10), radius 2 and D = (0, 0, -1) they are 1, -20 and 96, so t is 12 and 8.
    float a = d.x * d.x + d.y * d.y + d.z * d.z;
    float b = 2.0f * rx * d.x + 2.0f * ry * d.y + 2.0f * rz * d.z;
    const float cc = rx * rx + ry * ry + rz * rz - r * r;
    float disc = b * b - 4.0f * a * cc;
    if (disc >= 0.0f) {
        disc = std::sqrt(disc);
    } else {
        // A miss: scale D's x and y by the factor nearest to 1 at which the
        // ray touches the sphere.
        disc = 0.0f;
        const float u = rx * d.x + ry * d.y;
        const float qa = u * u - (d.x * d.x + d.y * d.y) * cc;
        const float qb = u * 2.0f * rz * d.z;
        const float qc = (rz * d.z) * (rz * d.z) - (d.z * d.z) * cc;
        float e = qb * qb - 4.0f * qa * qc;
        // Rounding can push e just below zero, where the root would not be a number.
        e = e < 0.0f ? 0.0f : std::sqrt(e);
        const float s1 = (-qb - e) / 2.0f / qa;
        const float s2 = (-qb + e) / 2.0f / qa;
        // The other root bends the ray further. For a centre at (0, 0, -10), radius 6 and D =
        // (1.5, 0, -1) the roots are 0.5 and -0.5; 0.5 is taken, and the touch is at t = 6.4.
        const float s = (s2 - 1.0f) * (s2 - 1.0f) > (s1 - 1.0f) * (s1 - 1.0f) ? s1 : s2;
        d.x *= s;
        d.y *= s;
        a = d.x * d.x + d.y * d.y + d.z * d.z;
        b = 2.0f * rx * d.x + 2.0f * ry * d.y + 2.0f * rz * d.z;
    }
    const float t1 = (-b + disc) / 2.0f / a;
    // D was taken at depth -1, so t is the negated view depth. After a miss only this depth comes
    // from the bent ray; the point itself is taken under p.
    WindowPointToWorld(p, far, -t1);
    const float t2 = (-b - disc) / 2.0f / a;
    WindowPointToWorld(p, near, -t2);
}

bool DGetViewMatrixLoop::ClosestPointOnLineToWindowRay(WPoint p, KVector3D linePoint,
                                                       KVector3D lineDirection, KVector3D& out) {
    KVector3D origin;
    KVector3D ray;
    WindowPointToWorldRay(p, -1.0f, origin, ray);
    const vector_3d k = ray.Cross(lineDirection);
    if (KVector3D(k).IsZero()) return false;
    const vector_3d n = Minus(linePoint, origin).Cross(ray);
    // k is perpendicular to both lines, and this solves for the foot of their common perpendicular
    // on the given line. An eye at the origin looking along (0, 0, -1) and a line through (3, 2,
    // -5) along (1, 0, 0) give t = -3, the point (0, 2, -5). The w of out is not written.
    const float t = n.Dot(k) / k.Dot(k);
    out.x = linePoint.x + t * lineDirection.x;
    out.y = linePoint.y + t * lineDirection.y;
    out.z = linePoint.z + t * lineDirection.z;
    return true;
}

float DGetViewMatrixLoop::DistanceFromWindowRayToLine(WPoint p, KVector3D linePoint,
                                                      KVector3D lineDirection) {
    KVector3D origin;
    KVector3D ray;
    WindowPointToWorldRay(p, -1.0f, origin, ray);
    // Tested first, because such a line would otherwise come out at distance 0, nearer than any
    // line that the ray merely passes.
    if (KVector3D(Minus(origin, linePoint).Cross(lineDirection)).IsZero()) {
        return std::numeric_limits<float>::infinity();
    }
    const vector_3d k = ray.Cross(lineDirection);
    const vector_3d m = Minus(linePoint, origin);
    if (KVector3D(k).IsZero()) {
        // Parallel: the distance of the line's point from the ray's line.
        const float q = m.Dot(ray) / ray.Dot(ray);
        const vector_3d foot(origin.x + q * ray.x, origin.y + q * ray.y, origin.z + q * ray.z,
                             1.0f);
        return Minus(foot, linePoint).Length();
    }
    const float kk = k.Dot(k);
    // t runs along the line and s along the ray to their nearest points. Neither is clamped, so a
    // nearest point behind the eye counts too.
    const float t = m.Cross(ray).Dot(k) / kk;
    const float s = m.Cross(lineDirection).Dot(k) / kk;
    const vector_3d onLine(linePoint.x + t * lineDirection.x, linePoint.y + t * lineDirection.y,
                           linePoint.z + t * lineDirection.z, 1.0f);
    const vector_3d onRay(origin.x + s * ray.x, origin.y + s * ray.y, origin.z + s * ray.z, 1.0f);
    return Minus(onLine, onRay).Length();
}
