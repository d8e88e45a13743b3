/* 3D platform stand-in: transform objects, quaternions and matrix and
 * vector utilities.
 *
 * Row-vector form throughout: a point p maps to p x M, translation is in
 * row 3. Rotations are counter-clockwise seen from the positive end of the
 * axis; about X: [1][1] = c, [1][2] = s, [2][1] = -s, [2][2] = c (Y and Z
 * likewise). Q3Matrix4x4_SetRotate_XYZ and Q3Quaternion_SetRotate_XYZ
 * rotate about X first, then Y, then Z (M = Rx x Ry x Rz).
 * Q3Quaternion_Multiply(q1, q2) is the rotation q1 followed by q2.
 */
#ifndef QD3D_Q3_TRANSFORMS_H
#define QD3D_Q3_TRANSFORMS_H

#include "q3_types.h"

enum {
    kQ3TransformTypeMatrix = Q3_FOUR_CHAR('m', 't', 'r', 'x'),
    kQ3TransformTypeScale = Q3_FOUR_CHAR('s', 'c', 'a', 'l'),
    kQ3TransformTypeTranslate = Q3_FOUR_CHAR('t', 'r', 'n', 's'),
    kQ3TransformTypeRotate = Q3_FOUR_CHAR('r', 'o', 't', 't'),
    kQ3TransformTypeRotateAboutPoint = Q3_FOUR_CHAR('r', 't', 'a', 'p'),
    kQ3TransformTypeRotateAboutAxis = Q3_FOUR_CHAR('r', 't', 'a', 'a'),
    kQ3TransformTypeQuaternion = Q3_FOUR_CHAR('q', 't', 'r', 'n')
};

typedef struct TQ3RotateTransformData {
    TQ3Axis axis;
    float radians;
} TQ3RotateTransformData;

typedef struct TQ3RotateAboutPointTransformData {
    TQ3Axis axis;
    float radians;
    TQ3Point3D about;
} TQ3RotateAboutPointTransformData;

/* orientation need not be normalised. */
typedef struct TQ3RotateAboutAxisTransformData {
    TQ3Point3D origin;
    TQ3Vector3D orientation;
    float radians;
} TQ3RotateAboutAxisTransformData;

Q3_EXTERN_C_BEGIN

TQ3ObjectType Q3Transform_GetType(TQ3TransformObject transform);
TQ3Status Q3Transform_GetMatrix(TQ3TransformObject transform, TQ3Matrix4x4 *matrix);

TQ3TransformObject Q3MatrixTransform_New(const TQ3Matrix4x4 *matrix);
TQ3Status Q3MatrixTransform_Get(TQ3TransformObject transform, TQ3Matrix4x4 *matrix);
TQ3Status Q3MatrixTransform_Set(TQ3TransformObject transform, const TQ3Matrix4x4 *matrix);

TQ3TransformObject Q3TranslateTransform_New(const TQ3Vector3D *translate);
TQ3Status Q3TranslateTransform_Get(TQ3TransformObject transform, TQ3Vector3D *translate);
TQ3Status Q3TranslateTransform_Set(TQ3TransformObject transform, const TQ3Vector3D *translate);

TQ3TransformObject Q3ScaleTransform_New(const TQ3Vector3D *scale);
TQ3Status Q3ScaleTransform_Get(TQ3TransformObject transform, TQ3Vector3D *scale);
TQ3Status Q3ScaleTransform_Set(TQ3TransformObject transform, const TQ3Vector3D *scale);

TQ3TransformObject Q3RotateTransform_New(const TQ3RotateTransformData *data);
TQ3Status Q3RotateTransform_GetData(TQ3TransformObject transform, TQ3RotateTransformData *data);
TQ3Status Q3RotateTransform_SetData(TQ3TransformObject transform, const TQ3RotateTransformData *data);

TQ3TransformObject Q3RotateAboutPointTransform_New(const TQ3RotateAboutPointTransformData *data);
TQ3Status Q3RotateAboutPointTransform_GetData(TQ3TransformObject transform, TQ3RotateAboutPointTransformData *data);
TQ3Status Q3RotateAboutPointTransform_SetData(TQ3TransformObject transform, const TQ3RotateAboutPointTransformData *data);
TQ3Status Q3RotateAboutPointTransform_SetAboutPoint(TQ3TransformObject transform, const TQ3Point3D *about);
TQ3Status Q3RotateAboutPointTransform_GetAboutPoint(TQ3TransformObject transform, TQ3Point3D *about);
TQ3Status Q3RotateAboutPointTransform_SetAngle(TQ3TransformObject transform, float radians);
TQ3Status Q3RotateAboutPointTransform_GetAngle(TQ3TransformObject transform, float *radians);

TQ3TransformObject Q3RotateAboutAxisTransform_New(const TQ3RotateAboutAxisTransformData *data);
TQ3Status Q3RotateAboutAxisTransform_GetData(TQ3TransformObject transform, TQ3RotateAboutAxisTransformData *data);
TQ3Status Q3RotateAboutAxisTransform_SetData(TQ3TransformObject transform, const TQ3RotateAboutAxisTransformData *data);
TQ3Status Q3RotateAboutAxisTransform_SetOrigin(TQ3TransformObject transform, const TQ3Point3D *origin);
TQ3Status Q3RotateAboutAxisTransform_GetOrigin(TQ3TransformObject transform, TQ3Point3D *origin);
TQ3Status Q3RotateAboutAxisTransform_SetOrientation(TQ3TransformObject transform, const TQ3Vector3D *orientation);
TQ3Status Q3RotateAboutAxisTransform_GetOrientation(TQ3TransformObject transform, TQ3Vector3D *orientation);
TQ3Status Q3RotateAboutAxisTransform_SetAngle(TQ3TransformObject transform, float radians);
TQ3Status Q3RotateAboutAxisTransform_GetAngle(TQ3TransformObject transform, float *radians);

TQ3TransformObject Q3QuaternionTransform_New(const TQ3Quaternion *quaternion);
TQ3Status Q3QuaternionTransform_Get(TQ3TransformObject transform, TQ3Quaternion *quaternion);
TQ3Status Q3QuaternionTransform_Set(TQ3TransformObject transform, const TQ3Quaternion *quaternion);

/* Value helpers; each answers its result pointer. */
TQ3Point2D *Q3Point2D_Set(TQ3Point2D *point2D, float x, float y);
TQ3Param2D *Q3Param2D_Set(TQ3Param2D *param2D, float u, float v);
TQ3Point3D *Q3Point3D_Set(TQ3Point3D *point3D, float x, float y, float z);
TQ3Vector3D *Q3Vector3D_Set(TQ3Vector3D *vector3D, float x, float y, float z);
TQ3RationalPoint4D *Q3RationalPoint4D_Set(TQ3RationalPoint4D *point4D, float x, float y, float z, float w);
TQ3ColorRGB *Q3ColorRGB_Set(TQ3ColorRGB *color, float r, float g, float b);
TQ3ColorARGB *Q3ColorARGB_Set(TQ3ColorARGB *color, float a, float r, float g, float b);
/* (r, theta radians) -> (r cos theta, r sin theta). */
TQ3Point2D *Q3PolarPoint_ToPoint2D(const TQ3PolarPoint *polarPoint, TQ3Point2D *result);

TQ3Vector3D *Q3Vector3D_Cross(const TQ3Vector3D *v1, const TQ3Vector3D *v2, TQ3Vector3D *result);
float Q3Vector3D_Dot(const TQ3Vector3D *v1, const TQ3Vector3D *v2);
float Q3Vector3D_Length(const TQ3Vector3D *vector3D);
TQ3Vector3D *Q3Vector3D_Normalize(const TQ3Vector3D *vector3D, TQ3Vector3D *result);
/* v x M without translation. */
TQ3Vector3D *Q3Vector3D_Transform(const TQ3Vector3D *vector3D, const TQ3Matrix4x4 *matrix4x4, TQ3Vector3D *result);
/* (p, 1) x M divided by w; result may be the input. */
TQ3Point3D *Q3Point3D_Transform(const TQ3Point3D *point3D, const TQ3Matrix4x4 *matrix4x4, TQ3Point3D *result);
/* (p, 1) x M for count points, not divided; strides in bytes. */
TQ3Status Q3Point3D_To4DTransformArray(const TQ3Point3D *inPoint3D, const TQ3Matrix4x4 *matrix, TQ3RationalPoint4D *outPoint4D, TQ3Uns32 numPoints, TQ3Uns32 inStructSize, TQ3Uns32 outStructSize);

TQ3Matrix3x3 *Q3Matrix3x3_SetIdentity(TQ3Matrix3x3 *matrix3x3);
TQ3Matrix4x4 *Q3Matrix4x4_SetIdentity(TQ3Matrix4x4 *matrix4x4);
TQ3Matrix4x4 *Q3Matrix4x4_Copy(const TQ3Matrix4x4 *matrix4x4, TQ3Matrix4x4 *result);
TQ3Matrix4x4 *Q3Matrix4x4_Transpose(const TQ3Matrix4x4 *matrix4x4, TQ3Matrix4x4 *result);
/* result = m1 x m2 (m1 acts first); result may be either input. */
TQ3Matrix4x4 *Q3Matrix4x4_Multiply(const TQ3Matrix4x4 *m1, const TQ3Matrix4x4 *m2, TQ3Matrix4x4 *result);
/* Null (result untouched) for a singular matrix. */
TQ3Matrix4x4 *Q3Matrix4x4_Invert(const TQ3Matrix4x4 *matrix4x4, TQ3Matrix4x4 *result);
TQ3Matrix4x4 *Q3Matrix4x4_SetTranslate(TQ3Matrix4x4 *matrix4x4, float xTrans, float yTrans, float zTrans);
TQ3Matrix4x4 *Q3Matrix4x4_SetScale(TQ3Matrix4x4 *matrix4x4, float xScale, float yScale, float zScale);
TQ3Matrix4x4 *Q3Matrix4x4_SetRotate_X(TQ3Matrix4x4 *matrix4x4, float angle);
TQ3Matrix4x4 *Q3Matrix4x4_SetRotate_Y(TQ3Matrix4x4 *matrix4x4, float angle);
TQ3Matrix4x4 *Q3Matrix4x4_SetRotate_Z(TQ3Matrix4x4 *matrix4x4, float angle);
TQ3Matrix4x4 *Q3Matrix4x4_SetRotate_XYZ(TQ3Matrix4x4 *matrix4x4, float xAngle, float yAngle, float zAngle);
/* Rotation about a line through origin along orientation (normalised here). */
TQ3Matrix4x4 *Q3Matrix4x4_SetRotateAboutAxis(TQ3Matrix4x4 *matrix4x4, const TQ3Point3D *origin, const TQ3Vector3D *orientation, float angle);
TQ3Matrix4x4 *Q3Matrix4x4_SetRotateAboutPoint(TQ3Matrix4x4 *matrix4x4, const TQ3Point3D *origin, float xAngle, float yAngle, float zAngle);
/* The rotation carrying unit v1 onto unit v2 about their common
   perpendicular (the identity when they are equal, a half turn about some
   perpendicular when they are opposite). */
TQ3Matrix4x4 *Q3Matrix4x4_SetRotateVectorToVector(TQ3Matrix4x4 *matrix4x4, const TQ3Vector3D *v1, const TQ3Vector3D *v2);
TQ3Matrix4x4 *Q3Matrix4x4_SetQuaternion(TQ3Matrix4x4 *matrix, const TQ3Quaternion *quaternion);

TQ3Quaternion *Q3Quaternion_Set(TQ3Quaternion *quaternion, float w, float x, float y, float z);
TQ3Quaternion *Q3Quaternion_SetIdentity(TQ3Quaternion *quaternion);
TQ3Quaternion *Q3Quaternion_Normalize(const TQ3Quaternion *quaternion, TQ3Quaternion *result);
TQ3Quaternion *Q3Quaternion_Multiply(const TQ3Quaternion *q1, const TQ3Quaternion *q2, TQ3Quaternion *result);
TQ3Quaternion *Q3Quaternion_SetRotate_X(TQ3Quaternion *quaternion, float angle);
TQ3Quaternion *Q3Quaternion_SetRotate_Y(TQ3Quaternion *quaternion, float angle);
TQ3Quaternion *Q3Quaternion_SetRotate_Z(TQ3Quaternion *quaternion, float angle);
TQ3Quaternion *Q3Quaternion_SetRotate_XYZ(TQ3Quaternion *quaternion, float xAngle, float yAngle, float zAngle);
TQ3Quaternion *Q3Quaternion_SetRotateAboutAxis(TQ3Quaternion *quaternion, const TQ3Vector3D *axis, float angle);

Q3_EXTERN_C_END

#endif
