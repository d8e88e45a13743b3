/*
 * Keeps placement, range and view port in fCurrent and writes the whole record to the camera after
 * each change. A subclass must hand its camera to Adopt before these setters are used. Rotate and
 * Translate both invert their matrix and leave the work to TurnInView, which applies it along the
 * camera's own axes. Save and Restore go through the camera itself, so they deal in what it really
 * holds.
 */
#include "framework/DCameraObject.h"

#include "framework/DTransformObject.h"
#include "framework/Q3Matrix.h"

namespace {

void Copy3(const TQ3Point3D& p, KVector3D& out) {
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
}

TQ3Point3D Point3(const KVector3D& v) {
    return {v.x, v.y, v.z};
}

// (x, y, z, 1) x m.
KVector3D Through(const TQ3Point3D& p, const KMatrix4x4& m) {
    KVector3D v(p.x, p.y, p.z);
    v.Transform(m);
    return v;
}

void ClearTranslation(KMatrix4x4& m) {
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
}

} // namespace

DCameraObject::DCameraObject() : fCurrent{}, fSaved{} {
    fCurrent.placement = {{0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    fCurrent.range = {0.001f, 1000.0f};
    // The view port starts at its upper left corner (-1, 1) and spans 2 by 2, down to (1, -1).
    fCurrent.viewPort = {{-1.0f, 1.0f}, 2.0f, 2.0f};
}

DCameraObject::~DCameraObject() {
    if (fCamera != nullptr) Q3Object_Dispose(fCamera);
}

void DCameraObject::Adopt(TQ3CameraObject made) {
    CheckNil(made);
    // Stored before Save, so that the destructor still disposes of the camera when Save throws.
    fCamera = made;
    Save();
}

void DCameraObject::WriteCurrent() {
    Q3Camera_SetData(fCamera, &fCurrent);
}

float DCameraObject::GetFieldOfView() {
    return 45.0f;
}

float DCameraObject::GetAspectRatio() {
    return 1.0f;
}

// The base ignores this and the frame, zoom and aspect calls below, so callers can make them
// without asking for the kind first.
void DCameraObject::SetFieldOfView(float) {}

void DCameraObject::SetFrame(const DArea&) {}

void DCameraObject::ScaleZoom(float, float) {}

void DCameraObject::SetZoom(float, float) {}

void DCameraObject::FitZoom(float, float) {}

void DCameraObject::SetAspectRatio(float) {}

void DCameraObject::Scale(const KVector3D& factors) {
    KMatrix4x4 inverse;
    {
        const DScaleTransform scale(factors.x, factors.y, factors.z);
        scale.GetMatrix(inverse);
    }
    // Scaling the world up brings the camera closer: a factor of 2 in x takes a location at x = 10
    // to x = 5.
    inverse.Invert();
    // A zero factor cannot be divided out: the camera stays where it is.
    if (!inverse.IsFinite()) return;
    SetLocation(Through(fCurrent.placement.cameraLocation, inverse));
    SetPointOfInterest(Through(fCurrent.placement.pointOfInterest, inverse));
}

void DCameraObject::TurnInView(const KMatrix4x4& r, bool withUpVector) {
    KMatrix4x4 w;
    GetWorldToView(w);
    // Without the translation only the view's orientation is left, so turns pivot about the world
    // origin and not about the camera.
    ClearTranslation(w);
    KMatrix4x4 wInverse;
    w.GetInverse(wInverse);
    ClearTranslation(wInverse);
    KMatrix4x4 m;
    w.Multiply(m, r);
    m *= wInverse;
    // The matrix must be complete before this call, because each setter changes the camera and
    // with it the world-to-view matrix. With the starting camera W is the identity, so a half turn
    // about y takes (0, 0, 30) to (0, 0, -30).
    SetLocation(Through(fCurrent.placement.cameraLocation, m));
    SetPointOfInterest(Through(fCurrent.placement.pointOfInterest, m));
    if (withUpVector) {
        const TQ3Vector3D& up = fCurrent.placement.upVector;
        // The up vector goes through as a point with w = 1, which keeps it a direction only while
        // the matrix carries no translation.
        SetUpVector(Through({up.x, up.y, up.z}, m));
    }
}

void DCameraObject::Rotate(const KMatrix4x4& m) {
    KMatrix4x4 r;
    m.GetInverse(r);
    fRotation *= r;
    TurnInView(r, true);
}

void DCameraObject::Translate(KMatrix4x4 m) {
    KMatrix4x4 r;
    m.GetInverse(r);
    // The inverse moves the camera against m, so the scene seems to move with m: a shift of 5
    // along x takes the starting camera to (-5, 0, 30). A shift leaves the up vector alone.
    TurnInView(r, false);
}

void DCameraObject::Save() {
    CheckStatus(Q3Camera_GetData(fCamera, &fSaved));
}

void DCameraObject::Restore() {
    CheckStatus(Q3Camera_SetData(fCamera, &fSaved));
    // Read back so that fCurrent matches the camera, dropping any placement it had refused. The
    // rotation is not part of the saved data and starts again from the identity.
    CheckStatus(Q3Camera_GetData(fCamera, &fCurrent));
    fRotation.SetIdentity();
}

void DCameraObject::GetLocation(KVector3D& out) const {
    Copy3(fCurrent.placement.cameraLocation, out);
}

void DCameraObject::GetPointOfInterest(KVector3D& out) const {
    Copy3(fCurrent.placement.pointOfInterest, out);
}

void DCameraObject::GetUpVector(KVector3D& out) const {
    const TQ3Vector3D& up = fCurrent.placement.upVector;
    out.x = up.x;
    out.y = up.y;
    out.z = up.z;
}

KVector3D DCameraObject::GetLocationPoint() const {
    const TQ3Point3D& p = fCurrent.placement.cameraLocation;
    return KVector3D(p.x, p.y, p.z);
}

void DCameraObject::SetLocation(const KVector3D& v) {
    fCurrent.placement.cameraLocation = Point3(v);
    WriteCurrent();
}

void DCameraObject::SetPointOfInterest(const KVector3D& v) {
    fCurrent.placement.pointOfInterest = Point3(v);
    WriteCurrent();
}

void DCameraObject::SetUpVector(const KVector3D& v) {
    fCurrent.placement.upVector = {v.x, v.y, v.z};
    WriteCurrent();
}

void DCameraObject::SetRange(float hither, float yon) {
    fCurrent.range = {hither, yon};
    WriteCurrent();
}

void DCameraObject::GetWorldToView(KMatrix4x4& out) const {
    TQ3Matrix4x4 m;
    CheckStatus(Q3Camera_GetWorldToView(fCamera, &m));
    out = ToKMatrix(m);
}
