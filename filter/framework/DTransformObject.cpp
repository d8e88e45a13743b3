/*
 * Makes 3D system transforms and reads or changes them in place through the wrapper that owns
 * them. Each constructor fills the data for its kind and passes the new object to Adopt; setters
 * and getters then call the 3D system on fTransform. No values are cached, so Add and Multiply
 * read the current value, combine it and write it back. Most refused calls throw through
 * CheckStatus, but GetMatrix and the scale's Set and Get stay silent.
 */
#include "framework/DTransformObject.h"

#include "framework/DViewerObject.h"
#include "framework/FailureCodes.h"
#include "framework/Q3Matrix.h"

TQ3Axis DTransformObject::AxisOfCode(int code) {
    switch (code) {
    case 0:
        return kQ3AxisX;
    case 1:
        return kQ3AxisY;
    // Code 3 shares the Z axis, matching the letter 'W'.
    case 2:
    case 3:
        return kQ3AxisZ;
    default:
        ThrowFailure(kFailNil);
    }
}

TQ3Axis DTransformObject::AxisOfLetter(char letter, bool lowerCaseW) {
    switch (letter) {
    case 'X':
    case 'x':
        return kQ3AxisX;
    case 'Y':
    case 'y':
        return kQ3AxisY;
    case 'Z':
    case 'z':
    case 'W':
        return kQ3AxisZ;
    case 'w':
        // The caller decides whether 'w' counts: DRotateTransform passes true,
        // DRotateAboutTransform false.
        if (lowerCaseW) return kQ3AxisZ;
        ThrowFailure(kFailNil);
    default:
        ThrowFailure(kFailNil);
    }
}

DTransformObject::DTransformObject(const TQ3Matrix4x4& m) {
    Adopt(Q3MatrixTransform_New(&m));
}

DTransformObject::~DTransformObject() {
    // Null for a wrapper made by the default constructor, and also when a derived constructor
    // throws from Adopt, since the finished base is still destroyed.
    if (fTransform != nullptr) Q3Object_Dispose(fTransform);
}

// Meant for a wrapper that holds nothing yet, as a transform already held would not be disposed
// of. The check comes before the store, so a failed creation leaves fTransform null.
void DTransformObject::Adopt(TQ3TransformObject made) {
    CheckNil(made);
    fTransform = made;
}

void DTransformObject::Submit(DViewerObject* viewer) {
    CheckNil(viewer);
    CheckStatus(Q3Transform_Submit(fTransform, viewer->GetQ3Object()));
}

void DTransformObject::GetMatrix(TQ3Matrix4x4* out) const {
    Q3Transform_GetMatrix(fTransform, out);
}

void DTransformObject::GetMatrix(KMatrix4x4& out) const {
    // Starts from the caller's matrix so that a failed read converts the same values back instead
    // of uninitialised ones.
    TQ3Matrix4x4 m = ToQ3Matrix(out);
    GetMatrix(&m);
    out = ToKMatrix(m);
}

// --- rotation about an axis or a point --------------------------------------

DRotateAboutTransform::DRotateAboutTransform(const KVector3D& axis, float radians) {
    // The vector's w is ignored and its length is passed on as given.
    const TQ3RotateAboutAxisTransformData data{
        {0.0f, 0.0f, 0.0f}, {axis.x, axis.y, axis.z}, radians};
    Adopt(Q3RotateAboutAxisTransform_New(&data));
}

DRotateAboutTransform::DRotateAboutTransform(char axis, float radians) {
    const TQ3RotateAboutPointTransformData data{
        AxisOfLetter(axis, false), radians, {0.0f, 0.0f, 0.0f}};
    Adopt(Q3RotateAboutPointTransform_New(&data));
}

// The two constructors make different 3D system types, each with its own calls, so the methods
// below ask the object which set applies.
bool DRotateAboutTransform::AboutPoint() const {
    return Q3Transform_GetType(fTransform) == kQ3TransformTypeRotateAboutPoint;
}

void DRotateAboutTransform::SetCenter(float x, float y, float z) {
    const TQ3Point3D centre{x, y, z};
    CheckStatus(AboutPoint() ? Q3RotateAboutPointTransform_SetAboutPoint(fTransform, &centre)
                             : Q3RotateAboutAxisTransform_SetOrigin(fTransform, &centre));
}

void DRotateAboutTransform::SetAngle(float radians) {
    CheckStatus(AboutPoint() ? Q3RotateAboutPointTransform_SetAngle(fTransform, radians)
                             : Q3RotateAboutAxisTransform_SetAngle(fTransform, radians));
}

float DRotateAboutTransform::GetAngle() const {
    float radians = 0.0f;
    CheckStatus(AboutPoint() ? Q3RotateAboutPointTransform_GetAngle(fTransform, &radians)
                             : Q3RotateAboutAxisTransform_GetAngle(fTransform, &radians));
    return radians;
}

// --- translation --------------------------------------------------------------

DTranslateTransform::DTranslateTransform(float x, float y, float z) {
    const TQ3Vector3D v{x, y, z};
    Adopt(Q3TranslateTransform_New(&v));
}

void DTranslateTransform::Set(const KVector3D& v) {
    Set(v.x, v.y, v.z);
}

void DTranslateTransform::Set(float x, float y, float z) {
    const TQ3Vector3D v{x, y, z};
    CheckStatus(Q3TranslateTransform_Set(fTransform, &v));
}

void DTranslateTransform::Get(KVector3D& out) const {
    Get(&out.x, &out.y, &out.z);
}

void DTranslateTransform::Get(float* x, float* y, float* z) const {
    TQ3Vector3D v;
    // A refused read throws before anything is written, so the caller's values stay intact.
    CheckStatus(Q3TranslateTransform_Get(fTransform, &v));
    if (x != nullptr) *x = v.x;
    if (y != nullptr) *y = v.y;
    if (z != nullptr) *z = v.z;
}

// With a translation of (1, 2, 3), adding (4, 0, -1) gives (5, 2, 2). If the read fails, the throw
// comes before Set and the translation is unchanged.
void DTranslateTransform::Add(const KVector3D& v) {
    KVector3D t;
    Get(t);
    Set(t.x + v.x, t.y + v.y, t.z + v.z);
}

// --- scale --------------------------------------------------------------------

DScaleTransform::DScaleTransform() : DScaleTransform(1.0f, 1.0f, 1.0f) {}

DScaleTransform::DScaleTransform(float x, float y, float z) {
    const TQ3Vector3D v{x, y, z};
    Adopt(Q3ScaleTransform_New(&v));
}

void DScaleTransform::Set(const KVector3D& v) {
    const TQ3Vector3D s{v.x, v.y, v.z};
    Q3ScaleTransform_Set(fTransform, &s);
}

void DScaleTransform::Get(KVector3D& out) const {
    TQ3Vector3D s;
    // Returns early so that the unfilled s never reaches the caller.
    if (Q3ScaleTransform_Get(fTransform, &s) != kQ3Success) return;
    out.x = s.x;
    out.y = s.y;
    out.z = s.z;
}

void DScaleTransform::Multiply(const KVector3D& v) {
    TQ3Vector3D s;
    // Reads directly rather than through Get, whose silent failure would leave nothing valid to
    // multiply. A scale of (2, 2, 2) times (1, 3, 0.5) becomes (2, 6, 1).
    CheckStatus(Q3ScaleTransform_Get(fTransform, &s));
    s = {s.x * v.x, s.y * v.y, s.z * v.z};
    CheckStatus(Q3ScaleTransform_Set(fTransform, &s));
}

// --- rotation about a coordinate axis ---------------------------------------

DRotateTransform::DRotateTransform(int axis, float radians) {
    // A bad code throws while the data is being built, before any 3D system object exists that
    // would need disposing of.
    const TQ3RotateTransformData data{AxisOfCode(axis), radians};
    Adopt(Q3RotateTransform_New(&data));
}

DRotateTransform::DRotateTransform(char axis, float radians) {
    const TQ3RotateTransformData data{AxisOfLetter(axis, true), radians};
    Adopt(Q3RotateTransform_New(&data));
}
