// Transform objects: each kind keeps its parameters and answers its matrix
// (row-vector form). Every number a transform is given is finite
// (q3_finite), so that no matrix it answers holds NaN.
#include "q3_core.h"

#include <cmath>

namespace {

// Holds the parameters of seven kinds of transform in one shared struct and turns them into
// matrices when asked. An object uses just the field that matches its class type; the others stay
// at their zeroed defaults. The constructors and setters check input before storing it, so
// Q3Transform_GetMatrix can switch on the type and build the matrix without checking the
// parameters again. No matrix is cached, so a change made by a setter shows in the next answer.
// q3_transform_compose is built on that same call to fold a transform into a running
// local-to-world matrix.
struct Q3Transform : Q3Shape {
    TQ3Matrix4x4 matrix{};
    TQ3Vector3D vector{};     // translate, scale
    TQ3RotateTransformData rotate{};
    TQ3RotateAboutPointTransformData aboutPoint{};
    TQ3RotateAboutAxisTransformData aboutAxis{};
    TQ3Quaternion quaternion{};
};

// Accessors of one kind pass their own type here and Q3Transform_GetMatrix passes the type shared
// by all transforms. Callers treat a null result as failure and must test it before touching a
// field.
Q3Transform *tf_get(TQ3TransformObject t, TQ3ObjectType type) { return q3_as<Q3Transform>(t, type); }

// Must pass before an axis is stored, because tf_axis_matrix takes whatever is neither X nor Y to
// be Z and would turn a bad value into a Z rotation.
bool tf_axis_ok(TQ3Axis axis) {
    if (axis == kQ3AxisX || axis == kQ3AxisY || axis == kQ3AxisZ)
        return true;
    q3_post(kQ3ErrorInvalidParameter);
    return false;
}

// Does no checking of its own; it relies on tf_axis_ok having accepted the axis when the data was
// stored.
void tf_axis_matrix(TQ3Axis axis, float radians, TQ3Matrix4x4 *m) {
    if (axis == kQ3AxisX)
        Q3Matrix4x4_SetRotate_X(m, radians);
    else if (axis == kQ3AxisY)
        Q3Matrix4x4_SetRotate_Y(m, radians);
    else
        Q3Matrix4x4_SetRotate_Z(m, radians);
}

// Shared tail of the constructors. The caller works out valid before the call, and fill runs only
// when valid is true and an object was made. That is why the fill lambdas may dereference the
// caller's pointer without a null test: a null pointer makes valid false and no object is created.
template <class Fill> TQ3TransformObject tf_new(TQ3ObjectType type, bool valid, Fill fill) {
    if (!valid)
        return nullptr;
    Q3Transform *t = q3_make<Q3Transform>(type);
    if (t)
        fill(*t);
    return t;
}

} // namespace

// The matrix is fetched into a local first, so when the transform yields none, localToWorld keeps
// its old value.
TQ3Status q3_transform_compose(TQ3TransformObject transform, TQ3Matrix4x4 *localToWorld) {
    TQ3Matrix4x4 m;
    if (!localToWorld || Q3Transform_GetMatrix(transform, &m) != kQ3Success)
        return kQ3Failure;
    // With row vectors the left operand acts first, so the new transform applies before what has
    // been gathered so far. For example, with a move of 10 along x in localToWorld and a scale by
    // 2 in m, x = 1 becomes 2 and then 12; the other order would give 22. The result overwrites
    // the right operand, so Q3Matrix4x4_Multiply has to allow its output to be one of its inputs.
    Q3Matrix4x4_Multiply(&m, localToWorld, localToWorld);
    return kQ3Success;
}

extern "C" {

TQ3ObjectType Q3Transform_GetType(TQ3TransformObject transform) { return q3_type_below(transform, kQ3ShapeTypeTransform); }

TQ3Status Q3Transform_GetMatrix(TQ3TransformObject transform, TQ3Matrix4x4 *m) {
    Q3Transform *t = tf_get(transform, kQ3ShapeTypeTransform);
    if (!t || !m) {
        // The null-parameter error is posted only when the object itself was found, so it is
        // reported just for a missing m.
        if (t)
            q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    // Picks the one field that is meaningful for this object. A new kind of transform needs a case
    // here as well as a constructor, or it ends in the default branch and fails with m left
    // unwritten.
    switch (t->cls->type) {
    case kQ3TransformTypeMatrix:
        *m = t->matrix;
        break;
    case kQ3TransformTypeTranslate:
        Q3Matrix4x4_SetTranslate(m, t->vector.x, t->vector.y, t->vector.z);
        break;
    case kQ3TransformTypeScale:
        Q3Matrix4x4_SetScale(m, t->vector.x, t->vector.y, t->vector.z);
        break;
    case kQ3TransformTypeRotate:
        tf_axis_matrix(t->rotate.axis, t->rotate.radians, m);
        break;
    case kQ3TransformTypeRotateAboutPoint: {
        // Moves the point to the origin, rotates there, then moves back. For a half turn about Z
        // around (1, 0, 0), the point (3, 0, 0) goes to (2, 0, 0), then (-2, 0, 0), then (-1, 0,
        // 0). The order of the two products matters, since the leftmost factor acts first.
        TQ3Matrix4x4 to, rot, back;
        const TQ3Point3D &p = t->aboutPoint.about;
        Q3Matrix4x4_SetTranslate(&to, -p.x, -p.y, -p.z);
        tf_axis_matrix(t->aboutPoint.axis, t->aboutPoint.radians, &rot);
        Q3Matrix4x4_SetTranslate(&back, p.x, p.y, p.z);
        Q3Matrix4x4_Multiply(&to, &rot, m);
        // Here m is both left operand and output, so this too depends on the multiply accepting an
        // aliased result.
        Q3Matrix4x4_Multiply(m, &back, m);
        break;
    }
    case kQ3TransformTypeRotateAboutAxis:
        // The orientation goes in as it was stored: the constructor and setters test that it is
        // finite but leave its length alone.
        Q3Matrix4x4_SetRotateAboutAxis(m, &t->aboutAxis.origin, &t->aboutAxis.orientation, t->aboutAxis.radians);
        break;
    case kQ3TransformTypeQuaternion:
        Q3Matrix4x4_SetQuaternion(m, &t->quaternion);
        break;
    default:
        q3_post(kQ3ErrorInvalidObject);
        return kQ3Failure;
    }
    return kQ3Success;
}

TQ3TransformObject Q3MatrixTransform_New(const TQ3Matrix4x4 *matrix) {
    if (!matrix)
        q3_post(kQ3ErrorNULLParameter);
    // The && stops at a null matrix, so q3_finite never dereferences it.
    return tf_new(kQ3TransformTypeMatrix, matrix && q3_finite(*matrix), [&](Q3Transform &t) { t.matrix = *matrix; });
}

TQ3Status Q3MatrixTransform_Get(TQ3TransformObject transform, TQ3Matrix4x4 *matrix) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeMatrix);
    if (!t || !q3_nonnull(matrix))
        return kQ3Failure;
    *matrix = t->matrix;
    return kQ3Success;
}

TQ3Status Q3MatrixTransform_Set(TQ3TransformObject transform, const TQ3Matrix4x4 *matrix) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeMatrix);
    // The tests run in this order so that the pointer is known to be non-null before q3_finite
    // reads through it. A refused matrix leaves the old one in place.
    if (!t || !q3_nonnull(matrix) || !q3_finite(*matrix))
        return kQ3Failure;
    t->matrix = *matrix;
    return kQ3Success;
}

// Generates the New, Get and Set functions for a kind whose whole state is one vector. Both uses
// share the vector field, and the type passed in keeps them apart: tf_get is asked for that exact
// kind, and Q3Transform_GetMatrix reads the vector as an offset or as scale factors accordingly.
#define Q3_VECTOR_TRANSFORM(Prefix, Type)                                                \
    TQ3TransformObject Prefix##_New(const TQ3Vector3D *v) {                              \
        if (!v)                                                                          \
            q3_post(kQ3ErrorNULLParameter);                                              \
        return tf_new(Type, v && q3_finite(*v), [&](Q3Transform &t) { t.vector = *v; }); \
    }                                                                                    \
    TQ3Status Prefix##_Get(TQ3TransformObject transform, TQ3Vector3D *v) {               \
        Q3Transform *t = tf_get(transform, Type);                                        \
        if (!t || !v)                                                                    \
            return kQ3Failure;                                                           \
        *v = t->vector;                                                                  \
        return kQ3Success;                                                               \
    }                                                                                    \
    TQ3Status Prefix##_Set(TQ3TransformObject transform, const TQ3Vector3D *v) {         \
        Q3Transform *t = tf_get(transform, Type);                                        \
        if (!t || !v || !q3_finite(*v))                                                  \
            return kQ3Failure;                                                           \
        t->vector = *v;                                                                  \
        return kQ3Success;                                                               \
    }

Q3_VECTOR_TRANSFORM(Q3TranslateTransform, kQ3TransformTypeTranslate)
Q3_VECTOR_TRANSFORM(Q3ScaleTransform, kQ3TransformTypeScale)

TQ3TransformObject Q3RotateTransform_New(const TQ3RotateTransformData *data) {
    if (!data)
        q3_post(kQ3ErrorNULLParameter);
    // A null data skips both later tests, and a bad axis is reported by tf_axis_ok before the
    // angle is looked at.
    return tf_new(kQ3TransformTypeRotate, data && tf_axis_ok(data->axis) && q3_finite(data->radians),
                  [&](Q3Transform &t) { t.rotate = *data; });
}

TQ3Status Q3RotateTransform_GetData(TQ3TransformObject transform, TQ3RotateTransformData *data) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotate);
    if (!t || !q3_nonnull(data))
        return kQ3Failure;
    *data = t->rotate;
    return kQ3Success;
}

TQ3Status Q3RotateTransform_SetData(TQ3TransformObject transform, const TQ3RotateTransformData *data) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotate);
    // The whole struct is tested before any of it is stored, so a bad axis or angle leaves the
    // earlier rotation complete.
    if (!t || !data || !tf_axis_ok(data->axis) || !q3_finite(data->radians))
        return kQ3Failure;
    t->rotate = *data;
    return kQ3Success;
}

TQ3TransformObject Q3RotateAboutPointTransform_New(const TQ3RotateAboutPointTransformData *data) {
    if (!data)
        q3_post(kQ3ErrorNULLParameter);
    // Axis, angle and point must all pass, since Q3Transform_GetMatrix later uses the three
    // together unchecked.
    return tf_new(kQ3TransformTypeRotateAboutPoint,
                  data && tf_axis_ok(data->axis) && q3_finite(data->radians, data->about),
                  [&](Q3Transform &t) { t.aboutPoint = *data; });
}

TQ3Status Q3RotateAboutPointTransform_GetData(TQ3TransformObject transform, TQ3RotateAboutPointTransformData *data) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutPoint);
    if (!t || !q3_nonnull(data))
        return kQ3Failure;
    *data = t->aboutPoint;
    return kQ3Success;
}

TQ3Status Q3RotateAboutPointTransform_SetData(TQ3TransformObject transform, const TQ3RotateAboutPointTransformData *data) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutPoint);
    if (!t || !data || !tf_axis_ok(data->axis) || !q3_finite(data->radians, data->about))
        return kQ3Failure;
    t->aboutPoint = *data;
    return kQ3Success;
}

// Replaces only the centre of rotation; axis and angle stay, so the next matrix turns by the same
// amount around the new point.
TQ3Status Q3RotateAboutPointTransform_SetAboutPoint(TQ3TransformObject transform, const TQ3Point3D *about) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutPoint);
    if (!t || !q3_nonnull(about) || !q3_finite(*about))
        return kQ3Failure;
    t->aboutPoint.about = *about;
    return kQ3Success;
}

TQ3Status Q3RotateAboutPointTransform_GetAboutPoint(TQ3TransformObject transform, TQ3Point3D *about) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutPoint);
    if (!t || !q3_nonnull(about))
        return kQ3Failure;
    *about = t->aboutPoint.about;
    return kQ3Success;
}

// The angle is kept as given, in radians, with no wrapping into one turn, so
// Q3RotateAboutPointTransform_GetAngle answers the same number.
TQ3Status Q3RotateAboutPointTransform_SetAngle(TQ3TransformObject transform, float radians) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutPoint);
    if (!t || !q3_finite(radians))
        return kQ3Failure;
    t->aboutPoint.radians = radians;
    return kQ3Success;
}

TQ3Status Q3RotateAboutPointTransform_GetAngle(TQ3TransformObject transform, float *radians) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutPoint);
    if (!t || !q3_nonnull(radians))
        return kQ3Failure;
    *radians = t->aboutPoint.radians;
    return kQ3Success;
}

TQ3TransformObject Q3RotateAboutAxisTransform_New(const TQ3RotateAboutAxisTransformData *data) {
    if (!data)
        q3_post(kQ3ErrorNULLParameter);
    // There is no tf_axis_ok here because the axis is a free vector with its own origin, not one
    // of the three coordinate axes; being finite is the only condition on the data.
    return tf_new(kQ3TransformTypeRotateAboutAxis, data && q3_finite(*data),
                  [&](Q3Transform &t) { t.aboutAxis = *data; });
}

TQ3Status Q3RotateAboutAxisTransform_GetData(TQ3TransformObject transform, TQ3RotateAboutAxisTransformData *data) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutAxis);
    if (!t || !q3_nonnull(data))
        return kQ3Failure;
    *data = t->aboutAxis;
    return kQ3Success;
}

// Replaces origin, orientation and angle in one step, while the single-part setters below change
// one and keep the other two.
TQ3Status Q3RotateAboutAxisTransform_SetData(TQ3TransformObject transform, const TQ3RotateAboutAxisTransformData *data) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutAxis);
    if (!t || !q3_nonnull(data) || !q3_finite(*data))
        return kQ3Failure;
    t->aboutAxis = *data;
    return kQ3Success;
}

TQ3Status Q3RotateAboutAxisTransform_SetOrigin(TQ3TransformObject transform, const TQ3Point3D *origin) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutAxis);
    if (!t || !q3_nonnull(origin) || !q3_finite(*origin))
        return kQ3Failure;
    t->aboutAxis.origin = *origin;
    return kQ3Success;
}

TQ3Status Q3RotateAboutAxisTransform_GetOrigin(TQ3TransformObject transform, TQ3Point3D *origin) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutAxis);
    if (!t || !q3_nonnull(origin))
        return kQ3Failure;
    *origin = t->aboutAxis.origin;
    return kQ3Success;
}

// Takes a direction of any finite length and stores it unchanged, so
// Q3RotateAboutAxisTransform_GetOrientation returns exactly these components.
TQ3Status Q3RotateAboutAxisTransform_SetOrientation(TQ3TransformObject transform, const TQ3Vector3D *orientation) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutAxis);
    if (!t || !q3_nonnull(orientation) || !q3_finite(*orientation))
        return kQ3Failure;
    t->aboutAxis.orientation = *orientation;
    return kQ3Success;
}

TQ3Status Q3RotateAboutAxisTransform_GetOrientation(TQ3TransformObject transform, TQ3Vector3D *orientation) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutAxis);
    if (!t || !q3_nonnull(orientation))
        return kQ3Failure;
    *orientation = t->aboutAxis.orientation;
    return kQ3Success;
}

TQ3Status Q3RotateAboutAxisTransform_SetAngle(TQ3TransformObject transform, float radians) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutAxis);
    if (!t || !q3_finite(radians))
        return kQ3Failure;
    t->aboutAxis.radians = radians;
    return kQ3Success;
}

TQ3Status Q3RotateAboutAxisTransform_GetAngle(TQ3TransformObject transform, float *radians) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeRotateAboutAxis);
    if (!t || !q3_nonnull(radians))
        return kQ3Failure;
    *radians = t->aboutAxis.radians;
    return kQ3Success;
}

// Stores the four components as given once they are finite; the conversion to a matrix waits until
// Q3Transform_GetMatrix.
TQ3TransformObject Q3QuaternionTransform_New(const TQ3Quaternion *quaternion) {
    if (!quaternion)
        q3_post(kQ3ErrorNULLParameter);
    return tf_new(kQ3TransformTypeQuaternion, quaternion && q3_finite(*quaternion),
                  [&](Q3Transform &t) { t.quaternion = *quaternion; });
}

TQ3Status Q3QuaternionTransform_Get(TQ3TransformObject transform, TQ3Quaternion *quaternion) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeQuaternion);
    if (!t || !q3_nonnull(quaternion))
        return kQ3Failure;
    *quaternion = t->quaternion;
    return kQ3Success;
}

TQ3Status Q3QuaternionTransform_Set(TQ3TransformObject transform, const TQ3Quaternion *quaternion) {
    Q3Transform *t = tf_get(transform, kQ3TransformTypeQuaternion);
    // On failure the stored quaternion is untouched, so the object goes on answering its previous
    // matrix.
    if (!t || !q3_nonnull(quaternion) || !q3_finite(*quaternion))
        return kQ3Failure;
    t->quaternion = *quaternion;
    return kQ3Success;
}

} // extern "C"
