// The shape tools: the rubber-band box and its Shift square, the polygon,
// rectangle, star and oval shapes, and the one preview model.
#include <gtest/gtest.h>

#include <cmath>

#include "PathEditRig.h"
#include "model/curves/VCNurbsCurve.h"

namespace pathedit_test {
namespace {

// Plays mouse gestures on the polygon, star and oval tools and checks the box, the preview model
// and the curve they leave. Gestures run in window points, so expected positions are taken from
// those points mapped back to the world. A test selects a tool, presses, drags and releases, and
// must fetch the preview model before the release, when the tool lets go of it.
class ShapeTools : public PathEditTest {
 protected:
  // The settings are static and outlive a test, so a side count changed by one test would
  // otherwise alter the shapes of the next.
  void TearDown() override {
    ShapeToolSettings::polygonSides = 4;
    ShapeToolSettings::starPoints = 5;
    PathEditTest::TearDown();
  }
  // Drags from the window point of `from` to that of `to` (world points in
  // z = 0) with the tool; answers the preview's curve.
  const VCNurbsCurve* DragOut(Tool tool, const KVector3D& from, const KVector3D& to) {
    view().SelectTool(tool);
    const WPoint a = WindowOf(from), b = WindowOf(to);
    Down(a);
    Drag(b);
    // Read before Up, after which the tool answers null. The curve is then reached through this
    // saved pointer, so callers finish with it before they call DeleteAllModels.
    VCNURBSCurveModel* preview = ManipulatorOf<k3dNurbsCurPrimManipulator>(tool).GetPreviewModel();
    Up(b);
    return preview != nullptr ? preview->GetCurve() : nullptr;
  }
};

TEST_F(ShapeTools, ABoxNeedsMoreThanThreePixelsEachWay) {
  view().SelectTool(kPolygonTool);
  auto& tool = ManipulatorOf<k3dNurbsCurPrimManipulator>(kPolygonTool);
  const WPoint at = WindowOf(KVector3D(0, 0, 0));
  Down(at);
  // Each of these two drags is long one way but only 3 pixels the other, so one large extent is
  // not enough; 4 by 4 passes.
  Drag(Offset(at, 3, 30));
  Drag(Offset(at, 30, 3));
  EXPECT_EQ(tool.GetPreviewModel(), nullptr);
  EXPECT_EQ(scene().GetModelCount(), 0u);
  Drag(Offset(at, 4, 4));
  EXPECT_NE(tool.GetPreviewModel(), nullptr);
  EXPECT_TRUE(tool.IsShapeBuilt());
  // Dragging on replaces the preview's curve in the same model.
  VCNURBSCurveModel* preview = tool.GetPreviewModel();
  for (int d = 10; d <= 50; d += 10) Drag(Offset(at, d, d));
  EXPECT_EQ(tool.GetPreviewModel(), preview);
  Up(Offset(at, 50, 50));
  EXPECT_EQ(tool.GetPreviewModel(), nullptr); // let go on release
  // Several drags rebuilt the shape, yet the whole gesture adds one model.
  EXPECT_EQ(scene().GetModelCount(), 1u);
}

TEST_F(ShapeTools, ShiftMakesASquareOfTheSmallerExtent) {
  view().SelectTool(kPolygonTool);
  auto& tool = ManipulatorOf<k3dNurbsCurPrimManipulator>(kPolygonTool);
  const WPoint at = WindowOf(KVector3D(0, 0, 0));
  Hold(kModifierShift);
  Down(at);
  // The extents are 40 and 10, so the smaller, 10, sets both sides and the far corner falls at
  // offset (10, -10), keeping the direction of each drag axis.
  Drag(Offset(at, 40, -10));
  const PrimBox& box = tool.GetBox();
  const KVector3D s = WorldOf(at), far = WorldOf(Offset(at, 10, -10));
  EXPECT_NEAR(box.width, far.x - s.x, 1e-4);
  EXPECT_NEAR(box.height, far.y - s.y, 1e-4);
  ExpectPoint(box.corner, s.x, s.y, 0);
  EXPECT_NEAR(box.xAxis.x, 1.0f, 1e-5f);
  EXPECT_NEAR(box.xAxis.y, 0.0f, 1e-5f);
  EXPECT_NEAR(box.yAxis.x, 0.0f, 1e-5f);
  EXPECT_NEAR(box.yAxis.y, 1.0f, 1e-5f);
  Up(Offset(at, 40, -10));
  Hold(0);
}

TEST_F(ShapeTools, PolygonsFillTheBoxFromTheirStartAngle) {
  const KVector3D from(-5, -4, 0), to(5, 4, 0);
  const float rx = 5.0f, ry = 4.0f;
  // The tool sees window points, so the exact expectations use the corners after the round trip;
  // the loose 0.1 only checks that they stay near the requested box.
  const KVector3D S = WorldOf(WindowOf(from)), F = WorldOf(WindowOf(to));
  const float cx = (S.x + F.x) / 2, cy = (S.y + F.y) / 2;
  const float ax = (F.x - S.x) / 2, ay = (F.y - S.y) / 2;
  EXPECT_NEAR(ax, rx, 0.1f);
  EXPECT_NEAR(ay, ry, 0.1f);

  const VCNurbsCurve* rect = DragOut(kPolygonTool, from, to);
  ASSERT_NE(rect, nullptr);
  ASSERT_EQ(rect->GetControlPointCount(), 5);
  for (int i = 0; i < 5; ++i) {
    const KVector3D p = rect->GetControlPointValue(i);
    // Control points are homogeneous, so x and y are divided by w. The absolute distance from the
    // centre accepts the corners in any order.
    EXPECT_NEAR(std::fabs(p.x / p.w - cx), ax, 1e-3f) << i;
    EXPECT_NEAR(std::fabs(p.y / p.w - cy), ay, 1e-3f) << i;
  }
  scene().DeleteAllModels();

  struct Case {
    int sides;
    float degrees;
  };
  // Six sides start at 30 degrees, about (cx + 0.866 ax, cy + 0.5 ay); three and five start at
  // -90, which is (cx, cy - ay).
  for (const Case& c : {Case{6, 30.0f}, Case{3, -90.0f}, Case{5, -90.0f}}) {
    SCOPED_TRACE(c.sides);
    ShapeToolSettings::polygonSides = c.sides;
    const VCNurbsCurve* ngon = DragOut(kPolygonTool, from, to);
    ASSERT_NE(ngon, nullptr);
    EXPECT_EQ(ngon->GetControlPointCount(), c.sides + 1);
    const KVector3D first = ngon->GetControlPointValue(0);
    const float a = c.degrees * 3.14159265f / 180.0f;
    EXPECT_NEAR(first.x / first.w, cx + ax * std::cos(a), 1e-3f);
    EXPECT_NEAR(first.y / first.w, cy + ay * std::sin(a), 1e-3f);
    scene().DeleteAllModels();
  }
}

TEST_F(ShapeTools, AStarHasInnerCornersAtAThirdOfTheOuterRadius) {
  const VCNurbsCurve* star = DragOut(kStarTool, KVector3D(-5, -5, 0), KVector3D(5, 5, 0));
  ASSERT_NE(star, nullptr);
  // Five star points give ten corners, and one more control point makes 11.
  ASSERT_EQ(star->GetControlPointCount(), 11);
  const KVector3D c = star->GetControlPointValue(0), d = star->GetControlPointValue(1);
  const KVector3D S = WorldOf(WindowOf(KVector3D(-5, -5, 0))),
                  F = WorldOf(WindowOf(KVector3D(5, 5, 0)));
  const float cx = (S.x + F.x) / 2, cy = (S.y + F.y) / 2, r = (F.x - S.x) / 2;
  EXPECT_NEAR(std::hypot(c.x / c.w - cx, c.y / c.w - cy), r, 1e-3f);
  // Outer and inner corners alternate from index 0. The factor is 0.32, so a radius of 5 puts the
  // inner corner 1.6 from the centre.
  EXPECT_NEAR(std::hypot(d.x / d.w - cx, d.y / d.w - cy), 0.32f * r, 1e-3f);
}

TEST_F(ShapeTools, TheOvalIsAClosedRationalQuadratic) {
  const VCNurbsCurve* oval = DragOut(kOvalTool, KVector3D(-6, -3, 0), KVector3D(6, 3, 0));
  ASSERT_NE(oval, nullptr);
  EXPECT_EQ(oval->degree, 2);
  // Four quarter arcs of degree 2 share their end points: 4 * 2 + 1 = 9.
  EXPECT_EQ(oval->GetControlPointCount(), 9);
  EXPECT_EQ(oval->closed, 1);
  // The middle point of a quarter arc has weight cos 45 degrees = sqrt(0.5), about 0.7071, which
  // makes the quadratic an exact ellipse.
  EXPECT_NEAR(oval->GetControlPointValue(1).w, std::sqrt(0.5f), 1e-5f);
  ExpectPoint(oval->GetControlPointValue(0), oval->GetControlPointValue(8).x,
              oval->GetControlPointValue(8).y, 0);
}

} // namespace
} // namespace pathedit_test
