// Bounding passes: a group or one geometry through the submit loop.
#include <cmath>

#include "Q3FrameworkTest.h"
#include "SceneViewer.h"
#include "framework/DBounds.h"
#include "framework/DBoundingCalc.h"
#include "framework/DDisplayGroup.h"
#include "framework/DSimpleGeometries.h"
#include "framework/FailureCodes.h"

namespace {

// Runs box and sphere calculators over a display group or a single geometry and checks both the
// resulting bounds and how the viewer was driven. The fixture's viewer counts its draw begins,
// draw ends and pass hooks, which shows whether each calculation closed what it opened. A
// calculator writes into the bounds record it was constructed with, so that record must outlive
// it. The later tests make a pass fail at its start or during submission, then run another one to
// show that the view can still be used.
class BoundingLoops : public SceneViewerTest<16, 16> {};

TEST_F(BoundingLoops, ThePointLightsBodyBoundsToHalfAUnit) {
    DDisplayGroup group;
    // The three half axes are 0.5, so the box should run from -0.5 to 0.5 on each axis and the
    // sphere should have radius 0.5.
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
    // Starting away from the expected answer shows that GetCenterRadius really writes the centre.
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
    // This calculator was never given a group, so it bounds the geometry. The result of 7 is the
    // contrast to the 1 expected below from the same call.
    alone.CalcGeometry(&large, viewer_.get());
    EXPECT_EQ(box.max.x, 7.0f) << "a geometry of its own is bounded";
    // Once a group has been set, the later CalcGeometry on the same calculator bounds the group
    // again and ignores the geometry passed in. Use a separate calculator to bound a geometry by
    // itself.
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
    // The box is still in the group, but a hidden group submits nothing, so the result stays
    // empty.
    group.SetVisible(false);
    DBoundingBox box;
    DBoundingBoxCalc calc(&box, kQ3ComputeBoundsApproximate);
    calc.CalcGroup(&group, viewer_.get());
    EXPECT_FALSE(box.IsNotEmpty());
}

// The bounds of the unit box from the origin, (0, 0, 0) - (1, 1, 1), as a
// later pass must find them.
void ExpectUnitBox(const DBoundingBox& box) {
    // A fatal assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(box.IsNotEmpty());
    EXPECT_EQ(box.min.x, 0.0f);
    EXPECT_EQ(box.min.y, 0.0f);
    EXPECT_EQ(box.max.x, 1.0f);
    EXPECT_EQ(box.max.z, 1.0f);
}

TEST_F(BoundingLoops, AStartThatFailsLeavesTheResultEmptyAndTheViewerUsable) {
    DDisplayGroup group;
    group.Add(DBoxGeometry(1.0f, 1.0f, 1.0f));
    // The view is inside a drawing pass: no bounding pass can start there.
    const TQ3ViewObject view = viewer_->GetViewer()->GetQ3Object();
    ASSERT_EQ(Q3View_StartRendering(view), kQ3Success);
    DBoundingBox box;
    DBoundingBoxCalc calc(&box, kQ3ComputeBoundsApproximate);
    // The refused start is not reported by an exception; the caller can tell only from the empty
    // result.
    calc.CalcGroup(&group, viewer_.get());
    EXPECT_FALSE(box.IsNotEmpty());
    // The viewer's begin and end stay paired even though no pass ran between them.
    EXPECT_EQ(viewer_->begins, 1);
    EXPECT_EQ(viewer_->ends, 1);
    DBoundingSphere sphere;
    DBoundingSphereCalc sphereCalc(&sphere, kQ3ComputeBoundsApproximate);
    sphereCalc.CalcGroup(&group, viewer_.get());
    EXPECT_FALSE(sphere.IsNotEmpty());
    EXPECT_EQ(viewer_->ends, 2);
    // Cancelling first lets EndRendering close the pass without asking for the scene to be
    // submitted again.
    Q3View_Cancel(view);
    Q3View_EndRendering(view);

    // Out of the pass, the same loops bound the box.
    calc.CalcGroup(&group, viewer_.get());
    ExpectUnitBox(box);
    sphereCalc.CalcGroup(&group, viewer_.get());
    ASSERT_TRUE(sphere.IsNotEmpty());
    // The sphere around the unit box has half its diagonal as radius, about 0.866, and its centre
    // at 0.5 on each axis.
    EXPECT_NEAR(sphere.radius, std::sqrt(3.0f) / 2.0f, 1e-5f);
    EXPECT_NEAR(sphere.origin.x, 0.5f, 1e-5f);
}

TEST_F(BoundingLoops, ASubmitThatThrowsEndsThePassAndTheDrawAndPassesTheCodeOn) {
    DBoundingBox box;
    DBoundingBoxCalc calc(&box, kQ3ComputeBoundsApproximate);
    // No geometry to bound: the submit throws.
    EXPECT_EQ(ThrownCode([&] { calc.CalcGeometry(nullptr, viewer_.get()); }), kFailNil);
    EXPECT_FALSE(box.IsNotEmpty());
    EXPECT_EQ(viewer_->begins, 1);
    EXPECT_EQ(viewer_->ends, 1) << "the viewer's draw was ended";
    // The view is out of the pass: a new pass of any kind starts.
    DBoxGeometry unit(1.0f, 1.0f, 1.0f);
    // A new calculator writes into the same box, so the values checked next come from this pass.
    DBoundingBoxCalc again(&box, kQ3ComputeBoundsApproximate);
    again.CalcGeometry(&unit, viewer_.get());
    ExpectUnitBox(box);
    const TQ3ViewObject view = viewer_->GetViewer()->GetQ3Object();
    // Starting and finishing an ordinary drawing pass shows that the failed submit did not leave
    // the view inside its own pass.
    ASSERT_EQ(Q3View_StartRendering(view), kQ3Success);
    EXPECT_EQ(Q3View_EndRendering(view), kQ3ViewStatusDone);
}

} // namespace
