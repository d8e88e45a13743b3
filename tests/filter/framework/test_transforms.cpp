// Transform wrappers: angle recovery against KMatrix4x4::SetRotation and the
// 3D system's rotation order, and the typed operations of each kind.
#include <cmath>
#include <limits>

#include "Q3FrameworkTest.h"
#include "framework/DMatrixTransform.h"
#include "framework/DQuaternionTransform.h"
#include "framework/DTransformObject.h"
#include "framework/FailureCodes.h"
#include "framework/Q3Matrix.h"
#include "framework/RotationAngles.h"

namespace {

// At a turn of plus or minus this much about Y the cosine is practically zero. The turns about X
// and Z then act about the same line, so one matrix fits many pairs of them.
constexpr float kHalfPi = 1.5707963f;

using Transforms = Q3FrameworkTest;

void ExpectMatrixNear(const KMatrix4x4& a, const KMatrix4x4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << "element [" << r << "][" << c << "]";
}

KMatrix4x4 RotationOf(float x, float y, float z) {
    KMatrix4x4 m;
    m.SetRotation(x, y, z);
    return m;
}

struct AngleCase {
    float x, y, z;
};

// Covers turns about a single axis, both quarter turns about Y with and without a turn about X,
// mixed angles, angles about X and Z beyond a quarter turn, and no turn at all.
const AngleCase kAngleCases[] = {
    {0.3f, 0.0f, 0.0f},      {0.0f, kHalfPi, 0.0f}, {0.0f, -kHalfPi, 0.0f}, {0.4f, kHalfPi, 0.0f},
    {-0.7f, -kHalfPi, 0.0f}, {0.0f, 0.0f, -1.2f},   {0.3f, -0.5f, 1.1f},    {-2.5f, 1.2f, 3.0f},
    {1.0f, 0.2f, -0.4f},     {0.0f, 0.0f, 0.0f},
};

// Compares rotations and not angles, because the angles are not unique: (x, y, z) and (x + pi, pi
// - y, z + pi) describe the same rotation. Recovered angles may differ from the ones put in as
// long as they rebuild the same matrix.
TEST_F(Transforms, AnglesRecoveredGiveTheSameRotationBack) {
    DMatrixTransform matrixTransform;
    DQuaternionTransform quaternion(0, 0.0f);
    for (const AngleCase& c : kAngleCases) {
        SCOPED_TRACE(testing::Message() << "angles " << c.x << ", " << c.y << ", " << c.z);
        const KMatrix4x4 expected = RotationOf(c.x, c.y, c.z);

        matrixTransform.SetRotation(c.x, c.y, c.z);
        KMatrix4x4 stored;
        matrixTransform.GetMatrix(stored);
        ExpectMatrixNear(stored, expected);
        // Puts the matrix back through SetMatrix, so the angles are recovered from a transform
        // that was last set by matrix and not by angles.
        matrixTransform.SetMatrix(stored);
        float x = 0, y = 0, z = 0;
        matrixTransform.GetRotationAngles(x, y, z);
        ExpectMatrixNear(RotationOf(x, y, z), expected);

        // The 3D system builds the quaternion in the same order.
        quaternion.SetAngles(c.x, c.y, c.z);
        KMatrix4x4 fromQuaternion;
        quaternion.GetMatrix(fromQuaternion);
        ExpectMatrixNear(fromQuaternion, expected);
        // The nines must all be overwritten, while the 4 in w must survive: GetAngles writes x, y
        // and z and leaves w alone.
        KVector3D angles(9.0f, 9.0f, 9.0f, 4.0f);
        quaternion.GetAngles(angles);
        EXPECT_EQ(angles.w, 4.0f);
        ExpectMatrixNear(RotationOf(angles.x, angles.y, angles.z), expected);
    }
}

TEST_F(Transforms, SimpleAnglesComeBackExactly) {
    DMatrixTransform t;
    t.SetMatrix(kIdentityMatrix);
    // Starts away from zero, so the zeros below show that all three were written.
    float x = 1, y = 1, z = 1;
    t.GetRotationAngles(x, y, z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);

    t.SetMatrix(RotationOf(0.3f, 0.0f, 0.0f));
    t.GetRotationAngles(x, y, z);
    EXPECT_NEAR(x, 0.3f, 1e-6f);
    t.SetMatrix(RotationOf(-0.3f, 0.0f, 0.0f));
    t.GetRotationAngles(x, y, z);
    EXPECT_NEAR(x, -0.3f, 1e-6f) << "the sign comes from M[1][2]";

    // A quarter turn about Y: z is 0 and x carries the turn about X.
    const RotationAngles quarter = RotationAnglesOf(RotationOf(0.25f, kHalfPi, 0.0f));
    EXPECT_EQ(quarter.z, 0.0f);
    EXPECT_NEAR(quarter.y, kHalfPi, 1e-6f);
    EXPECT_NEAR(quarter.x, 0.25f, 1e-6f);
}

TEST_F(Transforms, ACosineJustPastOneGivesZeroNotANumber) {
    KMatrix4x4 m;
    // Rounding in a product of rotations can push an element slightly above 1. The arc cosine of
    // such a value is not a number, so it has to be held to the valid range; this literal becomes
    // the next float above 1.
    m.m[0][0] = 1.0000001f; // M[0][0] / cos(0) above 1
    m.m[2][2] = 1.0000001f;
    const RotationAngles a = RotationAnglesOf(m);
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.y, 0.0f);

    // The same overshoot at the quarter turn, where the recovery takes its other path: y must
    // still be recognised as a quarter turn, and x comes from the other elements.
    KMatrix4x4 quarter = RotationOf(0.0f, kHalfPi, 0.0f);
    quarter.m[0][2] = -1.0000001f; // sin ay just past 1
    quarter.m[1][1] = 1.0000001f;
    const RotationAngles q = RotationAnglesOf(quarter);
    EXPECT_NEAR(q.y, kHalfPi, 1e-6f) << "still a quarter turn";
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_FALSE(std::isnan(q.z));
}

TEST_F(Transforms, RotateAboutUsesThePointOrTheAxisCallByType) {
    // The constructor chosen decides the kind of object: a vector makes a turn about an axis, a
    // letter a turn about a point. The wrapper's later calls have to follow that type.
    DRotateAboutTransform aboutAxis(KVector3D(0.0f, 0.0f, 1.0f), 0.5f);
    DRotateAboutTransform aboutPoint('y', 0.5f);
    EXPECT_EQ(Q3Transform_GetType(aboutAxis.GetQ3Object()), kQ3TransformTypeRotateAboutAxis);
    EXPECT_EQ(Q3Transform_GetType(aboutPoint.GetQ3Object()), Q3_FOUR_CHAR('r', 't', 'a', 'p'));

    aboutAxis.SetAngle(1.25f);
    aboutPoint.SetAngle(-0.75f);
    EXPECT_EQ(aboutAxis.GetAngle(), 1.25f);
    EXPECT_EQ(aboutPoint.GetAngle(), -0.75f);
    // Read back through the library's own call for each type, so an angle stored by the wrong call
    // would show.
    TQ3RotateAboutAxisTransformData axisData{};
    Q3RotateAboutAxisTransform_GetData(aboutAxis.GetQ3Object(), &axisData);
    EXPECT_EQ(axisData.radians, 1.25f);
    TQ3RotateAboutPointTransformData pointData{};
    Q3RotateAboutPointTransform_GetData(aboutPoint.GetQ3Object(), &pointData);
    EXPECT_EQ(pointData.radians, -0.75f);
    EXPECT_EQ(pointData.axis, kQ3AxisY);

    // The same method fills a differently named field in each kind: origin for the axis, about for
    // the point.
    aboutAxis.SetCenter(1.0f, 2.0f, 3.0f);
    aboutPoint.SetCenter(4.0f, 5.0f, 6.0f);
    Q3RotateAboutAxisTransform_GetData(aboutAxis.GetQ3Object(), &axisData);
    Q3RotateAboutPointTransform_GetData(aboutPoint.GetQ3Object(), &pointData);
    EXPECT_EQ(axisData.origin.y, 2.0f);
    EXPECT_EQ(pointData.about.z, 6.0f);
}

TEST_F(Transforms, AxisCodesAndLetters) {
    const struct {
        int code;
        char letter;
        TQ3Axis axis;
    } cases[] = {{0, 'X', kQ3AxisX}, {1, 'y', kQ3AxisY}, {2, 'Z', kQ3AxisZ}, {3, 'W', kQ3AxisZ}};
    for (const auto& c : cases) {
        DRotateTransform byCode(c.code, 0.5f);
        DRotateTransform byLetter(c.letter, 0.5f);
        TQ3RotateTransformData data{};
        Q3RotateTransform_GetData(byCode.GetQ3Object(), &data);
        EXPECT_EQ(data.axis, c.axis) << "code " << c.code;
        Q3RotateTransform_GetData(byLetter.GetQ3Object(), &data);
        EXPECT_EQ(data.axis, c.axis) << "letter " << c.letter;
    }
    // Must simply not throw: the plain rotation takes a w, which the rotation about a point
    // refuses on the next line.
    DRotateTransform lowerW('w', 0.5f);
    EXPECT_EQ(ThrownCode([] { DRotateAboutTransform('w', 0.5f); }), kFailNil) << "not an axis here";
    EXPECT_EQ(ThrownCode([] { DRotateTransform(4, 0.5f); }), kFailNil);
    EXPECT_EQ(ThrownCode([] { DRotateTransform('Q', 0.5f); }), kFailNil);

    // Code 3 turns about Z; at angle 0 it is the identity.
    DQuaternionTransform identity(3, 0.0f);
    KMatrix4x4 m;
    identity.GetMatrix(m);
    ExpectMatrixNear(m, kIdentityMatrix);
    // At angle 0 every axis gives the identity, so the check above can't tell which one code 3
    // picked. This one, with a real turn, can.
    DQuaternionTransform aboutZ(3, 0.6f);
    aboutZ.GetMatrix(m);
    ExpectMatrixNear(m, RotationOf(0.0f, 0.0f, 0.6f));
}

TEST_F(Transforms, QuaternionTurnsFurtherWithTheNewTurnFirst) {
    DQuaternionTransform t(0, 0.5f); // about X
    t.RotateAboutAxis(KVector3D(0.0f, 1.0f, 0.0f), 0.25f);
    KMatrix4x4 m;
    t.GetMatrix(m);
    KMatrix4x4 expected;
    // Rotations don't commute, so the order of the factors matters: the new turn about Y is the
    // left one and the earlier turn about X the right one.
    RotationOf(0.0f, 0.25f, 0.0f).Multiply(expected, RotationOf(0.5f, 0.0f, 0.0f));
    ExpectMatrixNear(m, expected);
    EXPECT_EQ(ThrownCode([&] {
                  float x = 0;
                  // A null pointer for one of the three angles is refused with a throw, unlike the
                  // translation's Get below, which skips null outputs.
                  t.GetAngles(&x, nullptr, &x);
              }),
              kFailNil);
}

TEST_F(Transforms, TranslateAndScale) {
    DTranslateTransform translate(1.0f, 2.0f, 3.0f);
    float x = 0.0f;
    float y = -1.0f;
    translate.Get(&x, nullptr, nullptr);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, -1.0f);
    translate.Add(KVector3D(1.0f, 1.0f, 1.0f));
    // The 5 in w must still be there after Get: (1, 2, 3) moved by (1, 1, 1) gives (2, 3, 4), and
    // w is not written.
    KVector3D t(0.0f, 0.0f, 0.0f, 5.0f);
    translate.Get(t);
    EXPECT_EQ(t, KVector3D(2.0f, 3.0f, 4.0f, 5.0f));
    translate.Set(KVector3D(-1.0f, 0.0f, 0.0f));
    translate.Get(t);
    EXPECT_EQ(t.x, -1.0f);

    DScaleTransform scale;
    // A new scale starts at 1 on each axis, so multiplying by (2, 3, 1) gives exactly those
    // factors.
    scale.Multiply(KVector3D(2.0f, 3.0f, 1.0f));
    KVector3D s;
    scale.Get(s);
    EXPECT_EQ(s, KVector3D(2.0f, 3.0f, 1.0f));
    // Set replaces the factors and does not multiply them: the Y element becomes 0.5, where
    // multiplying would give 3 x 0.5 = 1.5.
    scale.Set(KVector3D(0.5f, 0.5f, 0.5f));
    KMatrix4x4 m;
    scale.GetMatrix(m);
    EXPECT_EQ(m.m[1][1], 0.5f);

    // Goes through the library's matrix type and back, so a conversion that swapped rows and
    // columns in one direction would turn the wrong way and fail the comparison.
    TQ3Matrix4x4 q = ToQ3Matrix(RotationOf(0.0f, 0.0f, 0.5f));
    DTransformObject plain(q);
    KMatrix4x4 back;
    plain.GetMatrix(back);
    ExpectMatrixNear(back, RotationOf(0.0f, 0.0f, 0.5f));
}

} // namespace
