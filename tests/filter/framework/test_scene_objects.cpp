// Scene objects: the harmless base of K3DObject, models (placement, bounds,
// recentring, turning) and lights (their 3D system light following widget
// and view transform), against hand-worked values.
#include <cmath>
#include <numbers>

#include "BoxContent.h"
#include "Q3FrameworkTest.h"
#include "SceneViewer.h"
#include "framework/K3DObject.h"
#include "framework/VCLight.h"
#include "framework/VCModel.h"

namespace {

constexpr float kTolerance = 1e-5f;

// Compares x, y and z only. Where w matters, a test checks it separately.
void ExpectPoint(const tuple_3d& p, float x, float y, float z, float tolerance = kTolerance) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

// The message of a failing element gives its row and column.
void ExpectMatrixNear(const KMatrix4x4& a, const KMatrix4x4& b, float tolerance) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
    }
}

// Overrides nothing, so calls on it run the base class's own methods.
class PlainObject : public K3DObject {};

// The getters of the base write nothing, so a caller must fill its variables beforehand.
// GetScaleFactors is the exception: it sets x, y and z to 1.
TEST(SceneObjectBase, LeavesTheCallersValuesAsTheyWere) {
    PlainObject object;
    KMatrix4x4 m;
    m.SetTranslation(1, 2, 3);
    const KMatrix4x4 kept = m;
    object.GetTransform(m, K3DObject::kTransformComplete);
    object.GetRotationMatrix(m);
    object.GetTranslationMatrix(m);
    // A tolerance of zero demands that the matrix is exactly as it was.
    ExpectMatrixNear(m, kept, 0.0f);
    KVector3D v(7, 8, 9);
    object.GetTranslation(v);
    object.GetCenter(v);
    ExpectPoint(v, 7, 8, 9, 0.0f);
    EXPECT_FALSE(object.PickPoint(true));
    EXPECT_FALSE(object.DeletePickedPoint(true));

    // The fourth value is w. It starts at 5 so that a write to it would show.
    KVector3D factors(0, 0, 0, 5);
    object.GetScaleFactors(factors);
    ExpectPoint(factors, 1, 1, 1, 0.0f);
    EXPECT_EQ(factors.w, 5.0f) << "w is not written";
}

class SceneObjects : public SceneViewerTest<100, 100> {};

// Scale factors must come out as 2, 3 and 4 though rotation and translation are set too, so they
// cannot simply be read off the diagonal of the whole matrix.
TEST_F(SceneObjects, AModelsScaleFactorsAreTheScaleWhateverItsRotation) {
    VCModel model(BoxContent({0, 0, 0}, 1), 3);
    model.SetScale(KVector3D(2, 3, 4));
    model.SetRotation(KVector3D(0.3f, -1.1f, 2.0f));
    model.Translate(KVector3D(5, 0, 0));
    KVector3D factors;
    model.GetScaleFactors(factors);
    ExpectPoint(factors, 2, 3, 4, 1e-5f);

    KMatrix4x4 withoutScale;
    // With the rotation back at zero, the transform without scale is the translation alone and can
    // be compared exactly.
    model.SetRotation(KVector3D(0, 0, 0));
    model.GetTransform(withoutScale, K3DObject::kTransformWithoutScale);
    KMatrix4x4 expected;
    expected.SetTranslation(5, 0, 0);
    ExpectMatrixNear(withoutScale, expected, 0.0f);
    KMatrix4x4 translation;
    model.GetTranslationMatrix(translation);
    ExpectMatrixNear(translation, expected, 0.0f);
}

// Recentring sets the centring to minus the centre and the pivot to plus the centre. The two
// cancel out, so the position and the bounding box in the scene must stay the same.
TEST_F(SceneObjects, RecentringAModelKeepsItsPlacement) {
    // A box of side 2 centred at c = (2, 3, 4).
    VCModel model(BoxContent({1, 2, 3}, 2), 1);
    model.Translate(KVector3D(10, 0, 0));
    model.ComputeBoundingBox(viewer_.get());
    TQ3BoundingBox before{};
    model.GetBoundingBox(before);

    model.Recentre(viewer_.get());
    KVector3D centring;
    KVector3D pivot;
    model.GetCentring(centring);
    model.GetPivot(pivot);
    ExpectPoint(centring, -2, -3, -4, 1e-4f);
    ExpectPoint(pivot, 2, 3, 4, 1e-4f);
    KVector3D centre;
    model.GetCenter(centre);
    ExpectPoint(centre, 2, 3, 4, 1e-4f);
    // The centre is a point, so its w is 1.
    EXPECT_EQ(centre.w, 1.0f);
    KVector3D position;
    model.GetTranslation(position);
    ExpectPoint(position, 10, 0, 0, 0.0f);

    // The box is computed again so that it reflects the placement after Recentre and not the
    // stored earlier result.
    model.ComputeBoundingBox(viewer_.get());
    TQ3BoundingBox after{};
    model.GetBoundingBox(after);
    ExpectPoint(KVector3D(after.min), before.min.x, before.min.y, before.min.z, 1e-4f);
    ExpectPoint(KVector3D(after.max), before.max.x, before.max.y, before.max.z, 1e-4f);
    // The box starts at x = 1 and the model stands at x = 10, which gives 11.
    EXPECT_NEAR(after.min.x, 11.0f, 1e-4f) << "the box includes the position";
}

// Ten steps of 9 degrees give 90. Each step is compared with the previous rotation times one turn,
// so a jump in the middle fails even when the end result is right.
TEST_F(SceneObjects, TenSmallTurnsAboutYMakeAQuarterTurnWithoutJumps) {
    VCModel model(BoxContent({0, 0, 0}, 1), 1);
    const float step = 9.0f * std::numbers::pi_v<float> / 180.0f;
    KMatrix4x4 previous;
    for (int i = 1; i <= 10; ++i) {
        model.RotateAboutAxis(KVector3D(0, 1, 0, 0), step);
        KMatrix4x4 now;
        model.GetRotationMatrix(now);
        KMatrix4x4 turn;
        turn.SetAxisRotation(1, step);
        KMatrix4x4 expected;
        // The product is written to the first argument. All turns share one axis, so the order of
        // the factors makes no difference here.
        previous.Multiply(expected, turn);
        ExpectMatrixNear(now, expected, 1e-4f);
        previous = now;
    }
    KMatrix4x4 quarter;
    quarter.SetAxisRotation(1, std::numbers::pi_v<float> / 2);
    ExpectMatrixNear(previous, quarter, 1e-4f);
}

TEST_F(SceneObjects, ALightSitsAtItsPositionUnderTheViewTransform) {
    KMatrix4x4 turn;
    // Axis 1 is y. A quarter turn about it takes the light's position (1, 0, 0) to (0, 0, -1),
    // which the first check expects.
    turn.SetAxisRotation(1, std::numbers::pi_v<float> / 2);
    VCPointLight light(2, turn);
    light.Translate(KVector3D(1, 0, 0));
    TQ3Point3D location{};
    Q3PointLight_GetLocation(light.GetLight()->GetQ3Object(), &location);
    ExpectPoint(KVector3D(location), 0, 0, -1, 1e-6f);

    // A default matrix is the identity, so the light's location is its own position again, without
    // rounding.
    light.SetViewTransform(KMatrix4x4());
    Q3PointLight_GetLocation(light.GetLight()->GetQ3Object(), &location);
    ExpectPoint(KVector3D(location), 1, 0, 0, 0.0f);

    // The bounds of a light are taken around the origin: half a unit each way although it stands
    // at x = 1. A model's box, in contrast, includes its position.
    light.ComputeBounds(viewer_.get());
    TQ3BoundingBox box{};
    light.GetBoundingBox(box);
    ExpectPoint(KVector3D(box.min), -0.5f, -0.5f, -0.5f, 1e-3f);
    ExpectPoint(KVector3D(box.max), 0.5f, 0.5f, 0.5f, 1e-3f);
    // Starts away from zero so that the zeros expected below must have been written.
    KVector3D centre(9, 9, 9);
    light.GetCenter(centre);
    ExpectPoint(centre, 0, 0, 0, 1e-3f);
    KVector3D position;
    light.GetTranslation(position);
    // The position is back after the bounds.
    ExpectPoint(position, 1, 0, 0, 0.0f);

    // The colour has to reach both the light's own getter and the 3D system's light object, which
    // are read in turn.
    light.SetColor(1.0f, 0.5f, 0.25f);
    float r = 0, g = 0, b = 0;
    light.GetColor(r, g, b);
    EXPECT_EQ(g, 0.5f);
    TQ3ColorRGB colour{};
    Q3Light_GetColor(light.GetLight()->GetQ3Object(), &colour);
    EXPECT_EQ(colour.b, 0.25f);
}

} // namespace
