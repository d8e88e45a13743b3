// Planar shapes as NURBS curves: polygon, star, rectangle, ellipse arcs and
// the line intersection they use, with control points worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "curve_test_support.h"
#include "model/curves/VCArc.h"
#include "model/curves/VCLine.h"
#include "model/curves/VCNgon.h"
#include "model/curves/VCRect.h"
#include "model/curves/VCStar.h"

namespace {

using curvetest::At;
using curvetest::Dist;

// Defines planar shapes, takes their curves and compares control points, weights and knots with
// values from plain trigonometry. ExpectOutline holds the rules shared by polygon, star and
// rectangle: degree 1, closed, the first corner repeated at the end, and knots spaced evenly over
// [0, 1]. The arc tests check rational quadratics and the cubic pieces of the same ellipse. Each
// curve from TakeCurve belongs to the caller, hence the unique_ptr around it. Setters that fail
// must leave the shape as it was.
void ExpectOutline(VCNurbsCurve* c, const std::vector<std::pair<double, double>>& corners,
                   double tol) {
  // A failed ASSERT leaves only this helper; the calling test goes on with its next shape.
  ASSERT_NE(c, nullptr);
  const int32_t n = static_cast<int32_t>(corners.size());
  EXPECT_EQ(c->degree, 1);
  EXPECT_EQ(c->closed, 1);
  ASSERT_EQ(c->GetControlPointCount(), n + 1);
  for (int32_t i = 0; i <= n; ++i) {
    const auto& k = corners[i % n];
    SCOPED_TRACE(i);
    EXPECT_POINT4(c->GetControlPointValue(i), k.first, k.second, 0, 1, tol);
  }
  // n + 1 points of degree 1 take n + 3 knots. For the square they are 0, 0, 0.25, 0.5, 0.75, 1,
  // 1, so corner i lies at parameter i / n.
  ASSERT_EQ(c->knots->count, n + 3);
  EXPECT_EQ(c->knots->values[1], 0.0);
  for (int32_t i = 1; i < n; ++i) EXPECT_NEAR(c->knots->values[1 + i], double(i) / n, 1e-12);
  EXPECT_EQ(c->knots->values[n + 1], 1.0);
}

TEST(ShapesTest, PolygonStarAndRectangleCorners) {
  VCNgon square;
  ASSERT_EQ(square.Define(4, 1, 1), kCurveOk);
  std::unique_ptr<VCNurbsCurve> c(square.TakeCurve());
  ExpectOutline(c.get(), {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, 1e-6);

  VCStar star;
  ASSERT_EQ(star.Define(5, 1, 0.32), kCurveOk);
  c.reset(star.TakeCurve());
  std::vector<std::pair<double, double>> corners;
  // Ten corners 36 degrees apart, starting on the x axis: the even ones lie on the radius 1, the
  // odd ones on 0.32.
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 ? 0.32 : 1.0, a = i * M_PI / 5;
    corners.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  ExpectOutline(c.get(), corners, 1e-6);

  VCRect rect;
  ASSERT_EQ(rect.Define(4, 2), kCurveOk);
  c.reset(rect.TakeCurve());
  // Half of 4 and half of 2 are exact in floating point, so no tolerance is needed.
  ExpectOutline(c.get(), {{2, 1}, {-2, 1}, {-2, -1}, {2, -1}}, 0);
}

TEST(ShapesTest, BadParametersAreRefusedAndChangeNothing) {
  VCNgon n;
  EXPECT_EQ(n.Define(2, 1, 1), kCurveTooFewSides);
  EXPECT_EQ(n.Define(5, 0.0001, 1), kCurveSizeTooSmall);
  EXPECT_EQ(n.SetSides(2), kCurveTooFewSides);
  // 4 is what a new polygon starts with; the refused SetSides must not have stored its 2.
  EXPECT_EQ(n.sides, 4);
  VCStar s;
  EXPECT_EQ(s.Define(5, 1, 1, 1, 0.00005), kCurveSizeTooSmall);
  VCRect r;
  EXPECT_EQ(r.SetSize(0.0001, 3), kCurveSizeTooSmall);
  EXPECT_EQ(r.width, 1.0);

  // Axes are refused when either is zero or when they are parallel, also in opposite directions:
  // (-2, -4, -6) is -2 times (1, 2, 3). They need not be perpendicular, as the accepted pair at 45
  // degrees shows.
  struct Case {
    tuple_3d x, y;
    int32_t code;
  } axes[] = {
      {tuple_3d(1, 0, 0, 1), tuple_3d(2, 0, 0, 1), kCurveBadAxes},
      {tuple_3d(1, 0, 0, 1), tuple_3d(0, 0, 0, 1), kCurveBadAxes},
      {tuple_3d(0, 0, 0, 1), tuple_3d(0, 1, 0, 1), kCurveBadAxes},
      {tuple_3d(1, 2, 3, 1), tuple_3d(-2, -4, -6, 1), kCurveBadAxes},
      {tuple_3d(1, 1, 0, 1), tuple_3d(1, 0, 0, 1), kCurveOk},
      {tuple_3d(0, 0, 1, 1), tuple_3d(0, 1, 0, 1), kCurveOk},  // a shape in the y-z plane
  };
  for (const auto& a : axes) {
    VCNgon shape;
    EXPECT_EQ(shape.SetFrame(tuple_3d(5, 0, 0, 1), a.x, a.y), a.code);
    if (a.code) {
      // The call also passed an origin with x = 5, so a 0 here shows that the axes are checked
      // before anything is stored.
      EXPECT_EQ(shape.origin.x, 0.0f);  // the old frame stays
    }
  }
}

TEST(ShapesTest, CurvesAreHandedOverAndFollowTheOrigin) {
  VCNgon n;
  // Axes of length 2 and 3 are scaled to unit length; otherwise the first corner would lie at z =
  // 2 instead of 1.
  ASSERT_EQ(n.SetFrame(tuple_3d(0, 0, 0, 1), tuple_3d(0, 0, 2, 1), tuple_3d(0, 3, 0, 1)),
            kCurveOk);
  // Each call hands over a separate curve. Were the same pointer returned twice, both owners would
  // delete it.
  std::unique_ptr<VCNurbsCurve> first(n.TakeCurve()), second(n.TakeCurve());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_POINT4(first->GetControlPointValue(0), 0, 0, 1, 1, 1e-6);  // along the unit x axis
  EXPECT_POINT4(second->GetControlPointValue(1), 0, 1, 0, 1, 1e-6);
  // Define changes the size but keeps the frame set above, and SetOrigin shows in the next curve
  // taken: (0, 0, 1) becomes (1, 0, 1).
  ASSERT_EQ(n.Define(4, 1, 1), kCurveOk);
  n.SetOrigin(tuple_3d(1, 0, 0, 1));
  std::unique_ptr<VCNurbsCurve> moved(n.TakeCurve());
  EXPECT_POINT4(moved->GetControlPointValue(0), 1, 0, 1, 1, 1e-6);
  int32_t count = -1, order = -1;
  KVector3D** table = nullptr;
  // A polygon has no Bezier pieces to give. The table stays null, so there is nothing to free.
  EXPECT_EQ(n.TakePieces(count, order, table), kCurveNotProvided);
  EXPECT_EQ(table, nullptr);
}

TEST(ShapesTest, ArcSweepsAndSegments) {
  // Equal angles, more than a full turn, and an end below the start all give a full circle: 90 to
  // 0 sweeps 360 degrees, not 270. Each started 90 degrees takes one segment, so 180 needs 2 and
  // 180.5 needs 3.
  struct Case {
    double start, end, sweep;
    int32_t segments;
  } cases[] = {{30, 30, 360, 4}, {0, 450, 360, 4}, {0, 90, 90, 1},
               {0, 180, 180, 2}, {0, 180.5, 180.5, 3}, {90, 0, 360, 4},
               {-90, 0, 90, 1},  {10, 280.5, 270.5, 4}};
  for (const auto& c : cases) {
    VCArc arc;
    arc.startAngle = c.start;
    arc.endAngle = c.end;
    double sweep;
    int32_t n;
    arc.GetSweep(sweep, n);
    EXPECT_DOUBLE_EQ(sweep, c.sweep);
    EXPECT_EQ(n, c.segments);
  }
}

TEST(ShapesTest, ArcControlPointsAndCircleRadius) {
  const tuple_3d o(0, 0, 0, 1), x(1, 0, 0, 1), y(0, 1, 0, 1);
  const double w = std::cos(M_PI / 4);
  VCArc quarter;
  ASSERT_EQ(quarter.Define(2, 1, 0, 90, o, x, y), kCurveOk);
  std::unique_ptr<VCNurbsCurve> c(quarter.TakeCurve());
  ASSERT_EQ(c->GetControlPointCount(), 3);
  EXPECT_POINT4(c->GetControlPointValue(0), 2, 0, 0, 1, 1e-6);
  // The middle point is the corner (2, 1), where the tangents at both ends of the quarter ellipse
  // meet, multiplied by its weight w.
  EXPECT_POINT4(c->GetControlPointValue(1), 2 * w, w, 0, w, 1e-6);
  EXPECT_POINT4(c->GetControlPointValue(2), 0, 1, 0, 1, 1e-6);
  EXPECT_EQ(c->closed, 0);
  EXPECT_EQ(std::vector<double>(c->knots->values, c->knots->values + 6),
            (std::vector<double>{0, 0, 0, 1, 1, 1}));

  VCArc circle;
  ASSERT_EQ(circle.Define(1, 0, 360, o, x, y), kCurveOk);
  c.reset(circle.TakeCurve());
  // Four quarters share their end points: 4 * 2 + 1 = 9 points, and 9 + 2 + 1 = 12 knots. The
  // weights alternate between 1 on the circle and w at the corners.
  ASSERT_EQ(c->GetControlPointCount(), 9);
  EXPECT_EQ(c->closed, 1);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(c->GetControlPointValue(i).w, i % 2 ? w : 1.0, 1e-6);
  const double knots[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(c->knots->values[i], knots[i]);
  for (int k = 0; k <= 100; ++k) EXPECT_NEAR(Dist(At(*c, k / 100.0), 0, 0, 0), 1.0, 2e-6);

  VCArc open;
  ASSERT_EQ(open.Define(1, 0, 270, o, x, y), kCurveOk);
  c.reset(open.TakeCurve());
  // Three quarters of a turn end away from the start, so the curve is not closed.
  EXPECT_EQ(c->closed, 0);

  // The cubic pieces of the ellipse trace the same circle.
  int32_t count = 0, order = 0;
  KVector3D** pieces = nullptr;
  ASSERT_EQ(circle.TakePieces(count, order, pieces), kCurveOk);
  ASSERT_EQ(count, 4);
  ASSERT_EQ(order, 4);
  for (int k = 0; k < 4; ++k) {
    const KVector3D* P = pieces[k];
    for (double t : {0.0, 0.3, 0.5, 1.0}) {
      // The Bernstein weights are worked out here and the sums divided by W, so the pieces are
      // checked without the curve's own evaluation.
      const double s = 1 - t, b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
      double X = 0, Y = 0, W = 0;
      for (int i = 0; i < 4; ++i) X += b[i] * P[i].x, Y += b[i] * P[i].y, W += b[i] * P[i].w;
      EXPECT_NEAR(std::hypot(X / W, Y / W), 1.0, 2e-6);
    }
  }
  // The table and its pieces are released together by this call, not one by one.
  FreeKVectorTable(pieces);

  VCArc bad;
  EXPECT_EQ(bad.Define(-0.5, 0, 90, o, x, y), kCurveNegativeRadius);
  EXPECT_EQ(bad.Define(1, 0, 90, o, x, tuple_3d(0, 0, 0, 1)), kCurveBadAxes);
  // A negative radius is an error but zero is allowed: all three points fall on the origin, and
  // the middle one then has weight 1 rather than w.
  ASSERT_EQ(bad.Define(0, 0, 90, o, x, y), kCurveOk);
  c.reset(bad.TakeCurve());
  for (int i = 0; i < 3; ++i) EXPECT_POINT4(c->GetControlPointValue(i), 0, 0, 0, 1, 0);
}

TEST(ShapesTest, IntersectLines) {
  // The 9s make it visible below whether a call without a result has written to p.
  tuple_3d p(9, 9, 9, 1);
  double s = 0, t = 0;
  bool found = false;
  VCLine a(tuple_3d(0, 0, 0, 1), KVector3D(1, 0, 0, 1), false);
  // This line starts at (1, 1) with direction (0, 2), so it reaches y = 0 at t = -0.5. The other
  // line gets there at s = 1.
  VCLine b(tuple_3d(1, 1, 0, 1), KVector3D(0, 2, 0, 1), false);
  ASSERT_EQ(IntersectLines(a, b, p, s, t, found), kCurveOk);
  EXPECT_TRUE(found);
  EXPECT_POINT4(p, 1, 0, 0, 1, 1e-6);
  EXPECT_NEAR(s, 1.0, 1e-6);
  EXPECT_NEAR(t, -0.5, 1e-6);
  // As a segment the line no longer extends backwards, and t = -0.5 lies before its start. The
  // call still returns kCurveOk, so callers have to look at found.
  b.segment = true;
  ASSERT_EQ(IntersectLines(a, b, p, s, t, found), kCurveOk);
  EXPECT_FALSE(found);
  // Skew lines: the midpoint of the closest points.
  VCLine c(tuple_3d(0, 0, 2, 1), KVector3D(0, 1, 0, 1), false);
  // The closest points are (0, 0, 0) and (0, 0, 2). Their midpoint counts as found although the
  // lines never meet.
  ASSERT_EQ(IntersectLines(a, c, p, s, t, found), kCurveOk);
  EXPECT_TRUE(found);
  EXPECT_POINT4(p, 0, 0, 1, 1, 1e-6);
  VCLine parallel(tuple_3d(0, 1, 0, 1), KVector3D(3, 0, 0, 1), false);
  VCLine pointOnly(tuple_3d(0, 1, 0, 1), KVector3D(0, 0, 0, 1), false);
  for (const VCLine* other : {&parallel, &pointOnly}) {
    // Both are set again for each line, so that a value left from the previous call cannot pass
    // for a result. A direction of length zero is treated like a parallel line: no error, nothing
    // found, and p untouched.
    found = true;
    p = tuple_3d(9, 9, 9, 1);
    ASSERT_EQ(IntersectLines(a, *other, p, s, t, found), kCurveOk);
    EXPECT_FALSE(found);
    EXPECT_EQ(p.x, 9.0f);
  }
}

}  // namespace
