// Matrix, quaternion and transform conventions (row vectors, rotations
// counter-clockwise seen from the positive axis, X then Y then Z).
#include "q3_test_support.h"

#include <cmath>

namespace {

using TransformsTest = Q3Test;
// Rounded to float, so the cosine is tiny but not zero; results of quarter turns are therefore
// compared with a tolerance.
const float kHalfPi = 1.5707963f;

// The point is passed by value and serves as both source and destination, which leaves the
// caller's point untouched.
TQ3Point3D Apply(const TQ3Matrix4x4 &m, TQ3Point3D p) {
    Q3Point3D_Transform(&p, &m, &p);
    return p;
}

TEST(MatrixTest, AxisRotationsTurnCounterClockwiseSeenFromThePositiveEnd) {
    // Each row names a rotation and the axis it carries onto another: X takes Y to Z, Y takes Z to
    // X, and Z takes X to Y.
    struct Case {
        TQ3Matrix4x4 *(*set)(TQ3Matrix4x4 *, float);
        TQ3Point3D in, out;
    } cases[] = {
        {Q3Matrix4x4_SetRotate_X, {0, 1, 0}, {0, 0, 1}},
        {Q3Matrix4x4_SetRotate_Y, {0, 0, 1}, {1, 0, 0}},
        {Q3Matrix4x4_SetRotate_Z, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto &c : cases) {
        TQ3Matrix4x4 m;
        c.set(&m, kHalfPi);
        ExpectPointNear(Apply(m, c.in), c.out.x, c.out.y, c.out.z);
    }
    // With row vectors, row 1 is the image of the Y axis, (0, cos, sin), and row 2 that of Z, (0,
    // -sin, cos). Transposing the matrix would swap the two signs.
    TQ3Matrix4x4 x;
    Q3Matrix4x4_SetRotate_X(&x, 0.3f);
    EXPECT_FLOAT_EQ(x.value[1][2], std::sin(0.3f));
    EXPECT_FLOAT_EQ(x.value[2][1], -std::sin(0.3f));
}

TEST(MatrixTest, EulerRotationsApplyXThenYThenZ) {
    TQ3Matrix4x4 m;
    Q3Matrix4x4_SetRotate_XYZ(&m, kHalfPi, kHalfPi, 0.0f);
    // X leaves (1,0,0) alone, then Y takes it to (0,0,-1); Y first and X
    // second would give (0,1,0).
    ExpectPointNear(Apply(m, {1, 0, 0}), 0, 0, -1);
}

TEST(MatrixTest, QuaternionsMatchTheMatrixConventions) {
    const float angles[][3] = {{0.3f, -1.1f, 2.0f}, {kHalfPi, kHalfPi, 0}, {-0.7f, 0.2f, -2.9f}};
    // Matrices are compared instead of quaternion components because q and -q describe the same
    // rotation.
    for (const auto &a : angles) {
        TQ3Quaternion q;
        TQ3Matrix4x4 fromQ, direct;
        Q3Quaternion_SetRotate_XYZ(&q, a[0], a[1], a[2]);
        Q3Matrix4x4_SetQuaternion(&fromQ, &q);
        Q3Matrix4x4_SetRotate_XYZ(&direct, a[0], a[1], a[2]);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(fromQ.value[i][j], direct.value[i][j], 1e-5f) << i << "," << j;
    }
    // Multiply(r, q): r first, q second.
    TQ3Quaternion r, q, both;
    Q3Quaternion_SetRotate_X(&r, kHalfPi);
    Q3Quaternion_SetRotate_Y(&q, kHalfPi);
    Q3Quaternion_Multiply(&r, &q, &both);
    TQ3Matrix4x4 m;
    Q3Matrix4x4_SetQuaternion(&m, &both);
    ExpectPointNear(Apply(m, {0, 1, 0}), 1, 0, 0); // X: (0,1,0)->(0,0,1); Y: ->(1,0,0)
    // The axis has length 2, yet a plain quarter turn about Z is expected, so its length must not
    // leak into the rotation.
    TQ3Vector3D axis = {0, 0, 2};
    Q3Quaternion_SetRotateAboutAxis(&q, &axis, kHalfPi);
    Q3Matrix4x4_SetQuaternion(&m, &q);
    ExpectPointNear(Apply(m, {1, 0, 0}), 0, 1, 0);
}

TEST(MatrixTest, RotateVectorToVectorCarriesTheFirstOntoTheSecond) {
    // The last two pairs are the special cases: equal and opposite vectors have a zero cross
    // product, which gives no rotation axis. All vectors have unit length, so the result can equal
    // the target itself.
    const TQ3Vector3D pairs[][2] = {
        {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0.6f, 0, 0.8f}}, {{0, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, -1, 0}}};
    for (const auto &pair : pairs) {
        TQ3Matrix4x4 m;
        Q3Matrix4x4_SetRotateVectorToVector(&m, &pair[0], &pair[1]);
        TQ3Vector3D out;
        Q3Vector3D_Transform(&pair[0], &m, &out);
        EXPECT_NEAR(out.x, pair[1].x, 1e-5f);
        EXPECT_NEAR(out.y, pair[1].y, 1e-5f);
        EXPECT_NEAR(out.z, pair[1].z, 1e-5f);
        // a rotation keeps lengths
        TQ3Vector3D probe = {0.3f, -0.4f, 1.2f};
        // The probe has length 1.3. This catches a matrix that hits the target vector but scales
        // or skews other directions.
        Q3Vector3D_Transform(&probe, &m, &out);
        EXPECT_NEAR(Q3Vector3D_Length(&out), Q3Vector3D_Length(&probe), 1e-5f);
    }
}

TEST(MatrixTest, PointsDivideByWVectorsIgnoreTranslationArraysDoNotDivide) {
    TQ3Matrix4x4 m;
    Q3Matrix4x4_SetTranslate(&m, 1, 2, 3);
    // The point (1,1,1) moves to (2,3,4) with w = 2, and dividing gives (1, 1.5, 2).
    m.value[3][3] = 2.0f;
    ExpectPointNear(Apply(m, {1, 1, 1}), 1, 1.5f, 2);
    TQ3Vector3D v = {1, 1, 1}, out;
    Q3Vector3D_Transform(&v, &m, &out);
    EXPECT_EQ(out.x, 1.0f);

    // The padding makes the input stride 16 bytes instead of the 12 of a bare point, so the
    // strides passed below are not the point size.
    struct Padded {
        TQ3Point3D p;
        float pad;
    } in[2] = {{{1, 1, 1}, 0}, {{0, 0, 0}, 0}};
    TQ3RationalPoint4D result[2];
    ASSERT_EQ(Q3Point3D_To4DTransformArray(&in[0].p, &m, result, 2, sizeof(Padded), sizeof(TQ3RationalPoint4D)), kQ3Success);
    EXPECT_EQ(result[0].x, 2.0f);
    EXPECT_EQ(result[0].w, 2.0f) << "no division";
    // The second point is the origin, so its result is the translation alone, undivided.
    EXPECT_EQ(result[1].z, 3.0f);

    TQ3Matrix4x4 r, inverse, product;
    Q3Matrix4x4_SetRotate_XYZ(&r, 0.4f, 1.0f, -0.3f);
    // Row 3 holds the translation for row vectors, so the inverse has to undo a move as well as a
    // turn.
    r.value[3][0] = 5;
    ASSERT_NE(Q3Matrix4x4_Invert(&r, &inverse), nullptr);
    Q3Matrix4x4_Multiply(&r, &inverse, &product);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product.value[i][j], i == j ? 1.0f : 0.0f, 1e-5f);

    // Radius 2 at a quarter turn gives (2 cos, 2 sin), which is (0, 2).
    TQ3PolarPoint polar = {2, kHalfPi};
    TQ3Point2D flat;
    Q3PolarPoint_ToPoint2D(&polar, &flat);
    EXPECT_NEAR(flat.x, 0, 1e-6f);
    EXPECT_NEAR(flat.y, 2, 1e-6f);
}

TEST_F(TransformsTest, TransformObjectsAnswerTheirMatrices) {
    // Both records describe the same turn about the vertical line through (1,1,0), one by axis
    // name and one by a vector of length 5, so one set of expectations serves both.
    TQ3RotateAboutPointTransformData aboutPoint = {kQ3AxisZ, kHalfPi, {1, 1, 0}};
    TQ3RotateAboutAxisTransformData aboutAxis = {{1, 1, 0}, {0, 0, 5}, kHalfPi};
    Q3Hold rtap(Q3RotateAboutPointTransform_New(&aboutPoint));
    Q3Hold rtaa(Q3RotateAboutAxisTransform_New(&aboutAxis));
    EXPECT_EQ(Q3Transform_GetType(rtap), kQ3TransformTypeRotateAboutPoint);
    EXPECT_EQ(Q3Transform_GetType(rtaa), kQ3TransformTypeRotateAboutAxis);
    for (TQ3Object t : {rtap.object, rtaa.object}) {
        TQ3Matrix4x4 m;
        ASSERT_EQ(Q3Transform_GetMatrix(t, &m), kQ3Success);
        ExpectPointNear(Apply(m, {1, 1, 0}), 1, 1, 0);  // the centre stays
        ExpectPointNear(Apply(m, {2, 1, 0}), 1, 2, 0);  // a quarter turn about it
    }
    float angle = 0;
    Q3RotateAboutPointTransform_SetAngle(rtap, 0.25f);
    Q3RotateAboutPointTransform_GetAngle(rtap, &angle);
    EXPECT_EQ(angle, 0.25f);

    TQ3Quaternion q;
    Q3Quaternion_SetRotate_Z(&q, kHalfPi);
    Q3Hold quaternion(Q3QuaternionTransform_New(&q));
    TQ3Matrix4x4 m;
    ASSERT_EQ(Q3Transform_GetMatrix(quaternion, &m), kQ3Success);
    ExpectPointNear(Apply(m, {1, 0, 0}), 0, 1, 0);
    // The cast gives an axis beyond X, Y and Z; creation has to answer null.
    TQ3RotateTransformData badAxis = {TQ3Axis(3), 1};
    EXPECT_EQ(Q3RotateTransform_New(&badAxis), nullptr);
    Q3Error_Get(nullptr);
}

} // namespace
