// Bounding passes: a group or one geometry through the submit loop.
#include "Q3FrameworkTest.h"
#include "SceneViewer.h"
#include "framework/DBounds.h"
#include "framework/DBoundingCalc.h"
#include "framework/DDisplayGroup.h"
#include "framework/DSimpleGeometries.h"

namespace {

class BoundingLoops : public SceneViewerTest<16, 16> {};

TEST_F(BoundingLoops, ThePointLightsBodyBoundsToHalfAUnit) {
    DDisplayGroup group;
    group.Add(DEllipsoidGeometry(0.5f, 0.5f, 0.5f));
    DBoundingBox box;
    DBoundingBoxCalc calc(&box, kQ3ComputeBoundsApproximate);
    calc.CalcGroup(&group, viewer_.get());
    ASSERT_TRUE(box.IsNotEmpty());
    KVector3D low;
    KVector3D high;
    box.GetCorners(low, high);
    EXPECT_NEAR(low.x, -0.5f, 1e-6f);
    EXPECT_NEAR(low.y, -0.5f, 1e-6f);
    EXPECT_NEAR(low.z, -0.5f, 1e-6f);
    EXPECT_NEAR(high.x, 0.5f, 1e-6f);
    EXPECT_NEAR(high.y, 0.5f, 1e-6f);
    EXPECT_NEAR(high.z, 0.5f, 1e-6f);
    EXPECT_EQ(viewer_->passHooks, 0) << "a bounding pass runs no pass hook";
    EXPECT_EQ(viewer_->begins, 1);
    EXPECT_EQ(viewer_->ends, 1);

    DBoundingSphere sphere;
    DBoundingSphereCalc sphereCalc(&sphere, kQ3ComputeBoundsApproximate);
    sphereCalc.CalcGroup(&group, viewer_.get());
    ASSERT_TRUE(sphere.IsNotEmpty());
    KVector3D centre(9.0f, 9.0f, 9.0f);
    float radius = 0.0f;
    sphere.GetCenterRadius(centre, radius);
    EXPECT_NEAR(radius, 0.5f, 1e-6f);
    EXPECT_NEAR(centre.Length(), 0.0f, 1e-6f);
    EXPECT_EQ(viewer_->passHooks, 0);
}

TEST_F(BoundingLoops, AGroupSetBeforeTakesPrecedenceOverAGeometry) {
    DDisplayGroup group;
    group.Add(DBoxGeometry(1.0f, 1.0f, 1.0f));
    DBoxGeometry large(5.0f, 6.0f, 7.0f);
    DBoundingBox box;
    DBoundingBoxCalc calc(&box, kQ3ComputeBoundsApproximate);
    DBoundingBoxCalc alone(&box, kQ3ComputeBoundsApproximate);
    alone.CalcGeometry(&large, viewer_.get());
    EXPECT_EQ(box.max.x, 7.0f) << "a geometry of its own is bounded";
    calc.CalcGroup(&group, viewer_.get());
    calc.CalcGeometry(&large, viewer_.get());
    ASSERT_TRUE(box.IsNotEmpty());
    EXPECT_EQ(box.max.x, 1.0f);
    EXPECT_EQ(box.max.y, 1.0f);
    EXPECT_EQ(box.max.z, 1.0f);
}

TEST_F(BoundingLoops, AnUndrawnGroupBoundsToNothing) {
    DDisplayGroup group;
    group.Add(DBoxGeometry(1.0f, 1.0f, 1.0f));
    group.SetVisible(false);
    DBoundingBox box;
    DBoundingBoxCalc calc(&box, kQ3ComputeBoundsApproximate);
    calc.CalcGroup(&group, viewer_.get());
    EXPECT_FALSE(box.IsNotEmpty());
}

} // namespace
