// Cameras and their matrices, in the conventions written in q3_cameras.h:
// view space looks down -Z with +Y up; the frustum spans -1..1 in x and y
// over the viewport and 0 (hither) .. 1 (yon) in z.
#include "q3_core.h"
#include "q3_view.h"

#include <cmath>

namespace {

// Keeps a camera's settings and turns them into world-to-view and view-to-frustum matrices. The
// class type of a camera decides which one of the three kind records is in use, while the
// placement, range and viewport in force live in the common record. The copy of the common part
// inside a kind record can fall behind, so readers overwrite it with the current one. Changes are
// checked as a whole before they are kept, and the matrix code divides by ranges and sizes on the
// strength of those checks.
struct Q3Camera : Q3Shape {
    TQ3CameraData data{};
    TQ3OrthographicCameraData ortho{};
    TQ3ViewPlaneCameraData plane{};
    TQ3ViewAngleAspectCameraData angle{};
};

Q3Camera *cm_get(TQ3CameraObject camera, TQ3ObjectType type) { return q3_as<Q3Camera>(camera, type); }

// Posts the error and answers false in one step, so that a failed check can end in a single return
// or conditional expression.
bool cm_fail() {
    q3_post(kQ3ErrorInvalidData);
    return false;
}

bool cm_finite(const TQ3Point3D &p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Placement, range and viewport checks shared by every kind, every number
// finite; perspective cameras also need hither > 0.
bool cm_data_ok(const TQ3CameraData &d, bool perspective) {
    const TQ3CameraPlacement &p = d.placement;
    if (!cm_finite(p.cameraLocation) || !cm_finite(p.pointOfInterest) || !std::isfinite(p.upVector.x) ||
        !std::isfinite(p.upVector.y) || !std::isfinite(p.upVector.z) || !std::isfinite(d.range.hither) ||
        !std::isfinite(d.range.yon))
        return cm_fail();
    // Points from the point of interest back to the camera, the +Z axis of view space. It has no
    // length when the two coincide.
    TQ3Vector3D sight = {p.cameraLocation.x - p.pointOfInterest.x, p.cameraLocation.y - p.pointOfInterest.y,
                         p.cameraLocation.z - p.pointOfInterest.z};
    TQ3Vector3D side;
    // Has no length when the up vector is zero or parallel to the line of sight, and then no
    // sideways axis exists. With the camera at (0,0,5) looking at the origin, an up vector of
    // (0,0,1) is refused for this reason.
    Q3Vector3D_Cross(&p.upVector, &sight, &side);
    // Written as negated comparisons so that a NaN length is refused too.
    if (!(Q3Vector3D_Length(&sight) > 0.0f) || !(Q3Vector3D_Length(&side) > 0.0f))
        return cm_fail();
    // Yon strictly beyond hither keeps the divisor f - h of the frustum matrices above zero. An
    // orthographic camera may have a zero or negative hither.
    if (!(d.range.yon > d.range.hither) || (perspective && !(d.range.hither > 0.0f)))
        return cm_fail();
    // A viewport at a finite place, of a finite size.
    const TQ3CameraViewPort &v = d.viewPort;
    if (!std::isfinite(v.origin.x) || !std::isfinite(v.origin.y) || !(v.width > 0.0f) || !(v.height > 0.0f) ||
        !std::isfinite(v.width) || !std::isfinite(v.height))
        return cm_fail();
    return true;
}

// A finite value above 0.
bool cm_positive(float value) {
    return value > 0.0f && std::isfinite(value);
}

// An orthographic box has finite sides, each pair apart.
bool cm_ortho_sides_ok(const TQ3OrthographicCameraData &o) {
    return std::isfinite(o.left) && std::isfinite(o.right) && std::isfinite(o.top) && std::isfinite(o.bottom) &&
           o.right != o.left && o.top != o.bottom;
}

// Reads the kind's own fields from the camera but the common part from d. A candidate common part
// can thus be tested without touching the camera, whereas new kind fields must be stored in it
// first.
bool cm_kind_ok(const Q3Camera &c, const TQ3CameraData &d) {
    switch (c.cls->type) {
    // cm_data_ok posts its own error, and the && then stops the second check from posting another.
    case kQ3CameraTypeOrthographic: return cm_data_ok(d, false) && (cm_ortho_sides_ok(c.ortho) ? true : cm_fail());
    case kQ3CameraTypeViewPlane:
        return cm_data_ok(d, true) &&
               (cm_positive(c.plane.viewPlane) && cm_positive(c.plane.halfWidthAtViewPlane) &&
                        cm_positive(c.plane.halfHeightAtViewPlane) && std::isfinite(c.plane.centerXOnViewPlane) &&
                        std::isfinite(c.plane.centerYOnViewPlane)
                    ? true
                    : cm_fail());
    case kQ3CameraTypeViewAngleAspect:
        // The angle is in radians and lies between 0 and pi, both excluded, because the frustum
        // divides by tan(fov / 2), which is 0 at 0 and grows without bound towards pi.
        return cm_data_ok(d, true) &&
               (c.angle.fov > 0.0f && c.angle.fov < 3.1415927f && cm_positive(c.angle.aspectRatioXToY) ? true
                                                                                                       : cm_fail());
    default:
        return cm_fail();
    }
}

// Makes a camera of a kind after checking the kind's data (given as a
// filled record for the check).
template <class D> TQ3CameraObject cm_new(TQ3ObjectType type, const D *data, D Q3Camera::*member) {
    if (!data) {
        q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    Q3Camera *c = q3_make<Q3Camera>(type);
    if (!c)
        return nullptr;
    // Stored before the check because cm_kind_ok reads the kind's fields from the object; a
    // refused camera is disposed of again.
    c->*member = *data;
    c->data = data->cameraData;
    if (!cm_kind_ok(*c, c->data)) {
        Q3Object_Dispose(c);
        return nullptr;
    }
    return c;
}

template <class D> TQ3Status cm_set(TQ3CameraObject camera, TQ3ObjectType type, const D *data, D Q3Camera::*member) {
    Q3Camera *c = cm_get(camera, type);
    if (!c || !q3_nonnull(data))
        return kQ3Failure;
    // The new record has to be in the camera while it is checked, so the old one is kept to be put
    // back on failure. The common record is written only after success and needs no such copy.
    D saved = c->*member;
    c->*member = *data;
    if (!cm_kind_ok(*c, data->cameraData)) {
        c->*member = saved;
        return kQ3Failure;
    }
    c->data = data->cameraData;
    return kQ3Success;
}

template <class D> TQ3Status cm_get_data(TQ3CameraObject camera, TQ3ObjectType type, D *data, D Q3Camera::*member) {
    Q3Camera *c = cm_get(camera, type);
    if (!c || !q3_nonnull(data))
        return kQ3Failure;
    *data = c->*member;
    // cm_change updates only the common record, so the copy inside the kind record may be out of
    // date and is replaced here.
    data->cameraData = c->data;
    return kQ3Success;
}

// Changes part of the common data, keeping the old data when the result
// would not be a valid camera.
template <class F> TQ3Status cm_change(TQ3CameraObject camera, F change) {
    Q3Camera *c = cm_get(camera, kQ3ShapeTypeCamera);
    if (!c)
        return kQ3Failure;
    // The change is made to a copy, so a refused one leaves the camera as it was.
    TQ3CameraData d = c->data;
    change(d);
    if (!cm_kind_ok(*c, d))
        return kQ3Failure;
    c->data = d;
    return kQ3Success;
}

// The projection code fills in only the elements it needs and relies on all others being zero.
void cm_zero(TQ3Matrix4x4 &m) {
    for (auto &row : m.value)
        for (float &v : row)
            v = 0.0f;
}

} // namespace

extern "C" {

TQ3ObjectType Q3Camera_GetType(TQ3CameraObject camera) { return q3_type_below(camera, kQ3ShapeTypeCamera); }

TQ3Status Q3Camera_GetData(TQ3CameraObject camera, TQ3CameraData *cameraData) {
    Q3Camera *c = cm_get(camera, kQ3ShapeTypeCamera);
    if (!c || !q3_nonnull(cameraData))
        return kQ3Failure;
    *cameraData = c->data;
    return kQ3Success;
}

TQ3Status Q3Camera_SetData(TQ3CameraObject camera, const TQ3CameraData *cameraData) {
    // Tested here because the change function below dereferences the pointer. The same holds for
    // the placement, range and viewport setters.
    if (!cameraData)
        return kQ3Failure;
    return cm_change(camera, [&](TQ3CameraData &d) { d = *cameraData; });
}

TQ3Status Q3Camera_GetPlacement(TQ3CameraObject camera, TQ3CameraPlacement *placement) {
    Q3Camera *c = cm_get(camera, kQ3ShapeTypeCamera);
    if (!c || !q3_nonnull(placement))
        return kQ3Failure;
    *placement = c->data.placement;
    return kQ3Success;
}

TQ3Status Q3Camera_SetPlacement(TQ3CameraObject camera, const TQ3CameraPlacement *placement) {
    if (!placement)
        return kQ3Failure;
    return cm_change(camera, [&](TQ3CameraData &d) { d.placement = *placement; });
}

TQ3Status Q3Camera_GetRange(TQ3CameraObject camera, TQ3CameraRange *range) {
    Q3Camera *c = cm_get(camera, kQ3ShapeTypeCamera);
    if (!c || !q3_nonnull(range))
        return kQ3Failure;
    *range = c->data.range;
    return kQ3Success;
}

TQ3Status Q3Camera_SetRange(TQ3CameraObject camera, const TQ3CameraRange *range) {
    if (!range)
        return kQ3Failure;
    // The result depends on the kind of camera: a range of 0 to 10 is accepted for an orthographic
    // camera and refused for a perspective one.
    return cm_change(camera, [&](TQ3CameraData &d) { d.range = *range; });
}

TQ3Status Q3Camera_GetViewPort(TQ3CameraObject camera, TQ3CameraViewPort *viewPort) {
    Q3Camera *c = cm_get(camera, kQ3ShapeTypeCamera);
    if (!c || !q3_nonnull(viewPort))
        return kQ3Failure;
    *viewPort = c->data.viewPort;
    return kQ3Success;
}

TQ3Status Q3Camera_SetViewPort(TQ3CameraObject camera, const TQ3CameraViewPort *viewPort) {
    if (!viewPort)
        return kQ3Failure;
    return cm_change(camera, [&](TQ3CameraData &d) { d.viewPort = *viewPort; });
}

TQ3Status Q3Camera_GetWorldToView(TQ3CameraObject camera, TQ3Matrix4x4 *m) {
    Q3Camera *c = cm_get(camera, kQ3ShapeTypeCamera);
    if (!c || !q3_nonnull(m))
        return kQ3Failure;
    const TQ3CameraPlacement &p = c->data.placement;
    TQ3Vector3D z = {p.cameraLocation.x - p.pointOfInterest.x, p.cameraLocation.y - p.pointOfInterest.y,
                     p.cameraLocation.z - p.pointOfInterest.z};
    Q3Vector3D_Normalize(&z, &z);
    TQ3Vector3D x, y;
    // Up cross z, in this order, makes x point right. A camera at (0,0,5) looking at the origin
    // with up (0,1,0) gets z = (0,0,1), x = (1,0,0) and y = (0,1,0).
    Q3Vector3D_Cross(&p.upVector, &z, &x);
    Q3Vector3D_Normalize(&x, &x);
    // z and x are perpendicular unit vectors, so y needs no normalizing. The caller's up vector
    // may lean towards the line of sight, as only its perpendicular part counts.
    Q3Vector3D_Cross(&z, &x, &y);
    TQ3Vector3D location = {p.cameraLocation.x, p.cameraLocation.y, p.cameraLocation.z};
    const TQ3Vector3D axes[3] = {x, y, z};
    Q3Matrix4x4_SetIdentity(m);
    // With points as row vectors the axes form the columns. Row 3 moves the camera location to the
    // origin: for the camera at (0,0,5) above, [3][2] is -5, so the world origin lands at z = -5,
    // in front of the camera.
    for (int col = 0; col < 3; ++col) {
        m->value[0][col] = axes[col].x;
        m->value[1][col] = axes[col].y;
        m->value[2][col] = axes[col].z;
        m->value[3][col] = -Q3Vector3D_Dot(&location, &axes[col]);
    }
    return kQ3Success;
}

} // extern "C"

namespace {

// The orthographic frame as the kernel renderer converts it: the shorter
// side of the frame spans the shorter side of the picture the whole
// viewport square would make (pane width x 2 / viewport width, and the
// same for the height), at one scale both ways, centred on the line of
// sight. False when the pane or the frame is empty.
bool cm_ortho_on_pane(const Q3Camera *c, float paneWidth, float paneHeight, TQ3Matrix4x4 *m) {
    const TQ3OrthographicCameraData &o = c->ortho;
    const TQ3CameraViewPort &vp = c->data.viewPort;
    const float side = std::fmin(std::fabs(o.right - o.left), std::fabs(o.top - o.bottom));
    // A pane size of zero also ends up here, which is how a caller without a pane asks for the
    // frame's own sides.
    if (!(paneWidth > 0.0f && paneHeight > 0.0f && side > 0.0f && vp.width > 0.0f && vp.height > 0.0f))
        return false;
    const float wholeWidth = paneWidth * 2.0f / vp.width, wholeHeight = paneHeight * 2.0f / vp.height;
    const float shorter = std::fmin(wholeWidth, wholeHeight);
    // Both axes get shorter / side pixels per unit. For a shorter frame side of 4 on a 200 x 100
    // pane with the whole viewport, x scales by 0.25 and y by 0.5, which is 25 pixels per unit
    // each way. The offsets stay at the zeros the caller has filled in.
    m->value[0][0] = 2.0f / side * (shorter / wholeWidth);
    m->value[1][1] = 2.0f / side * (shorter / wholeHeight);
    return true;
}

} // namespace

TQ3Status q3_camera_view_to_pane_frustum(TQ3CameraObject camera, float paneWidth, float paneHeight, TQ3Matrix4x4 *m) {
    Q3Camera *c = cm_get(camera, kQ3ShapeTypeCamera);
    if (!c || !q3_nonnull(m))
        return kQ3Failure;
    const float h = c->data.range.hither, f = c->data.range.yon;
    // Must come before the switch, since cm_ortho_on_pane and the branches write single elements.
    cm_zero(*m);
    switch (c->cls->type) {
    case kQ3CameraTypeOrthographic: {
        const TQ3OrthographicCameraData &o = c->ortho;
        if (cm_ortho_on_pane(c, paneWidth, paneHeight, m)) {
            // Maps z = -hither to 0 and z = -yon to 1. With a range of 1 to 11 both terms are
            // -0.1, so z = -1 gives 0 and z = -11 gives 1.
            m->value[2][2] = -1.0f / (f - h);
            m->value[3][2] = -h / (f - h);
            m->value[3][3] = 1.0f;
            break;
        }
        // Without a pane, the four sides themselves land on -1 and 1. For left 0 and right 4 the
        // scale is 0.5 and the offset -1. An off-centre frame keeps its offset here, unlike in the
        // pane case.
        m->value[0][0] = 2.0f / (o.right - o.left);
        m->value[1][1] = 2.0f / (o.top - o.bottom);
        m->value[3][0] = -(o.right + o.left) / (o.right - o.left);
        m->value[3][1] = -(o.top + o.bottom) / (o.top - o.bottom);
        m->value[2][2] = -1.0f / (f - h);
        m->value[3][2] = -h / (f - h);
        m->value[3][3] = 1.0f;
        break;
    }
    case kQ3CameraTypeViewPlane: {
        const TQ3ViewPlaneCameraData &v = c->plane;
        m->value[0][0] = v.viewPlane / v.halfWidthAtViewPlane;
        m->value[1][1] = v.viewPlane / v.halfHeightAtViewPlane;
        // The centre terms sit in the z row, so the division by w = -z turns them into a constant
        // shift. With a view plane at 10, half width 5 and centre 5, the points x = 0 and x = 10
        // at z = -10 come out as -1 and 1.
        m->value[2][0] = v.centerXOnViewPlane / v.halfWidthAtViewPlane;
        m->value[2][1] = v.centerYOnViewPlane / v.halfHeightAtViewPlane;
        // Together with w = -z this gives depth 0 at hither and 1 at yon. For a range of 1 to 11
        // both terms are -1.1: z = -11 gives 12.1 - 1.1 = 11, divided by w = 11.
        m->value[2][2] = -f / (f - h);
        m->value[2][3] = -1.0f;
        m->value[3][2] = -h * f / (f - h);
        break;
    }
    case kQ3CameraTypeViewAngleAspect: {
        // The field of view spans the shorter side, as the kernel's pinhole
        // angle does.
        const float t = std::tan(c->angle.fov * 0.5f), aspect = c->angle.aspectRatioXToY;
        // The longer side reaches further by the aspect ratio. With fov at 90 degrees t is 1, so
        // an aspect of 2 gives scales of 0.5 and 1, and an aspect of 0.5 gives 1 and 0.5.
        if (aspect >= 1.0f) {
            m->value[0][0] = 1.0f / (aspect * t);
            m->value[1][1] = 1.0f / t;
        } else {
            m->value[0][0] = 1.0f / t;
            m->value[1][1] = aspect / t;
        }
        m->value[2][2] = -f / (f - h);
        m->value[2][3] = -1.0f;
        m->value[3][2] = -h * f / (f - h);
        break;
    }
    default:
        q3_post(kQ3ErrorInvalidObject);
        return kQ3Failure;
    }
    // A viewport other than the whole square maps its sub-rectangle onto
    // -1..1: x' = (x - cx) 2 / w, y' = (y - cy) 2 / h.
    const TQ3CameraViewPort &vp = c->data.viewPort;
    if (vp.origin.x != -1.0f || vp.origin.y != 1.0f || vp.width != 2.0f || vp.height != 2.0f) {
        // The origin is the upper left corner, so the centre lies to its right and below it.
        // Origin (0,1) with size 1 x 1 has its centre at (0.5,0.5), giving scale 2 and offset -1,
        // which takes x = 0 to -1 and x = 1 to 1.
        const float cx = vp.origin.x + vp.width * 0.5f, cy = vp.origin.y - vp.height * 0.5f;
        TQ3Matrix4x4 s;
        Q3Matrix4x4_SetIdentity(&s);
        s.value[0][0] = 2.0f / vp.width;
        s.value[1][1] = 2.0f / vp.height;
        s.value[3][0] = -cx * 2.0f / vp.width;
        s.value[3][1] = -cy * 2.0f / vp.height;
        // Applied after the projection. The offsets in row 3 are multiplied by w, so they still
        // hold after the perspective division.
        Q3Matrix4x4_Multiply(m, &s, m);
    }
    return kQ3Success;
}

extern "C" {

TQ3Status Q3Camera_GetViewToFrustum(TQ3CameraObject camera, TQ3Matrix4x4 *m) {
    // The zero pane makes an orthographic camera use its own four sides; the perspective kinds do
    // not look at the pane size.
    return q3_camera_view_to_pane_frustum(camera, 0.0f, 0.0f, m);
}

TQ3Status Q3Camera_GetWorldToFrustum(TQ3CameraObject camera, TQ3Matrix4x4 *m) {
    TQ3Matrix4x4 w2v, v2f;
    if (!m || Q3Camera_GetWorldToView(camera, &w2v) != kQ3Success || Q3Camera_GetViewToFrustum(camera, &v2f) != kQ3Success)
        return kQ3Failure;
    // Points are row vectors, so the matrix that acts first stands on the left. Nothing is written
    // to m unless both parts succeed.
    Q3Matrix4x4_Multiply(&w2v, &v2f, m);
    return kQ3Success;
}

TQ3CameraObject Q3OrthographicCamera_New(const TQ3OrthographicCameraData *data) {
    // Answers null when the data is missing or fails the checks.
    return cm_new(kQ3CameraTypeOrthographic, data, &Q3Camera::ortho);
}
TQ3Status Q3OrthographicCamera_GetData(TQ3CameraObject camera, TQ3OrthographicCameraData *data) {
    return cm_get_data(camera, kQ3CameraTypeOrthographic, data, &Q3Camera::ortho);
}
TQ3Status Q3OrthographicCamera_SetData(TQ3CameraObject camera, const TQ3OrthographicCameraData *data) {
    // Replaces the common part along with the sides, so placement, range and viewport must be
    // filled in as well.
    return cm_set(camera, kQ3CameraTypeOrthographic, data, &Q3Camera::ortho);
}

TQ3CameraObject Q3ViewPlaneCamera_New(const TQ3ViewPlaneCameraData *data) {
    return cm_new(kQ3CameraTypeViewPlane, data, &Q3Camera::plane);
}
TQ3Status Q3ViewPlaneCamera_GetData(TQ3CameraObject camera, TQ3ViewPlaneCameraData *data) {
    return cm_get_data(camera, kQ3CameraTypeViewPlane, data, &Q3Camera::plane);
}
TQ3Status Q3ViewPlaneCamera_SetData(TQ3CameraObject camera, const TQ3ViewPlaneCameraData *data) {
    return cm_set(camera, kQ3CameraTypeViewPlane, data, &Q3Camera::plane);
}

TQ3CameraObject Q3ViewAngleAspectCamera_New(const TQ3ViewAngleAspectCameraData *data) {
    return cm_new(kQ3CameraTypeViewAngleAspect, data, &Q3Camera::angle);
}
TQ3Status Q3ViewAngleAspectCamera_GetData(TQ3CameraObject camera, TQ3ViewAngleAspectCameraData *data) {
    return cm_get_data(camera, kQ3CameraTypeViewAngleAspect, data, &Q3Camera::angle);
}
TQ3Status Q3ViewAngleAspectCamera_SetData(TQ3CameraObject camera, const TQ3ViewAngleAspectCameraData *data) {
    return cm_set(camera, kQ3CameraTypeViewAngleAspect, data, &Q3Camera::angle);
}

TQ3Status Q3ViewAngleAspectCamera_GetFOV(TQ3CameraObject camera, float *fov) {
    Q3Camera *c = cm_get(camera, kQ3CameraTypeViewAngleAspect);
    if (!c || !q3_nonnull(fov))
        return kQ3Failure;
    *fov = c->angle.fov;
    return kQ3Success;
}

TQ3Status Q3ViewAngleAspectCamera_SetFOV(TQ3CameraObject camera, float fov) {
    Q3Camera *c = cm_get(camera, kQ3CameraTypeViewAngleAspect);
    if (!c)
        return kQ3Failure;
    TQ3ViewAngleAspectCameraData d = c->angle;
    // cm_set writes the record's common part back to the camera. Without this refresh, setting the
    // angle would undo a placement, range or viewport changed since the record was stored.
    d.cameraData = c->data;
    d.fov = fov;
    // Goes through the full check, so an angle of 0 fails and the old one stays.
    return cm_set(camera, kQ3CameraTypeViewAngleAspect, &d, &Q3Camera::angle);
}

TQ3Status Q3ViewAngleAspectCamera_GetAspectRatio(TQ3CameraObject camera, float *aspectRatioXToY) {
    Q3Camera *c = cm_get(camera, kQ3CameraTypeViewAngleAspect);
    if (!c || !q3_nonnull(aspectRatioXToY))
        return kQ3Failure;
    *aspectRatioXToY = c->angle.aspectRatioXToY;
    return kQ3Success;
}

TQ3Status Q3ViewAngleAspectCamera_SetAspectRatio(TQ3CameraObject camera, float aspectRatioXToY) {
    Q3Camera *c = cm_get(camera, kQ3CameraTypeViewAngleAspect);
    if (!c)
        return kQ3Failure;
    TQ3ViewAngleAspectCameraData d = c->angle;
    // Brings the common part up to date before cm_set stores it, as in the angle setter.
    d.cameraData = c->data;
    d.aspectRatioXToY = aspectRatioXToY;
    // Crossing 1 changes which side the field of view spans: going from 2 to 0.5 moves it from the
    // height to the width.
    return cm_set(camera, kQ3CameraTypeViewAngleAspect, &d, &Q3Camera::angle);
}

} // extern "C"
