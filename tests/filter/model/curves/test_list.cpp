// Curve lists: linking and unlinking, run marks, and joining runs of Bezier
// pieces into one curve that keeps only the knots its shape needs.
#include <gtest/gtest.h>

#include "curve_test_support.h"
#include "model/curves/BezierRoutines.h"
#include "model/curves/VBezierCurveList.h"

namespace {

using curvetest::At;
using curvetest::Dist;

// Builds curve lists by hand and checks their links, the marks that bound a run of Bezier pieces,
// and the curves made by joining such runs. Plain and Piece allocate curves that go into a list by
// pointer, and the tests never delete them afterwards. A run opens with a piece marked kRunFirst
// and closes with one marked kRunLast. ScanRun reports a mark that is missing, and JoinRuns
// appends one curve to the output list for each complete run.
VCNurbsCurve* Plain() { return new VCNurbsCurve(); }

// A cubic Bezier piece over the knot range [a, b].
VBezierCurve* Piece(const KVector3D* P, double a, double b, int32_t mark) {
  auto* c = new VBezierCurve();
  int32_t error = 0;
  EXPECT_EQ(c->SetBezier(3, new VCurveCtrlPoints(error, 4, P), 0), kCurveOk);
  // The knots are rescaled after SetBezier so that consecutive pieces can share a parameter: a run
  // over [0, 1] and [1, 2] meets at 1. The control points are not touched by this.
  EXPECT_EQ(c->knots->Rescale(3, a, b), kCurveOk);
  c->runMark = mark;
  return c;
}

TEST(CurveListTest, InsertRemoveAndFind) {
  VNURBSCurveList list;
  VCNurbsCurve *c1 = Plain(), *c2 = Plain(), *c3 = Plain(), *c4 = Plain();
  ASSERT_TRUE(list.Insert(nullptr, c1));
  // A null position means the front of the list, so c2 ends up before c1 and c1 stays the tail.
  ASSERT_TRUE(list.Insert(nullptr, c2));
  EXPECT_EQ(list.head->curve, c2);
  EXPECT_EQ(list.tail->curve, c1);
  EXPECT_EQ(list.current->curve, c2);
  // With a node given, the curve goes in behind it. Inserting behind the tail therefore has to
  // move the tail as well.
  ASSERT_TRUE(list.Insert(list.tail, c3));
  EXPECT_EQ(list.tail->curve, c3);
  ASSERT_TRUE(list.Insert(list.head, c4));  // c2, c4, c1, c3
  EXPECT_EQ(list.head->next->curve, c4);
  EXPECT_EQ(list.count, 4);
  EXPECT_FALSE(list.Insert(nullptr, nullptr));
  VCNurbsCurve stranger;
  EXPECT_EQ(list.Find(&stranger), nullptr);
  EXPECT_EQ(list.Find(c1)->prev->curve, c4);

  // RemoveFrom drops the given node and all that follow it: c4, c1 and c3 go, and c2 is left as
  // both head and tail.
  ASSERT_TRUE(list.RemoveFrom(list.head->next));
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.tail, list.head);
  EXPECT_EQ(list.head->next, nullptr);
  ASSERT_TRUE(list.Remove(list.head));
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(list.current, nullptr);
  EXPECT_FALSE(list.Remove(nullptr));
}

TEST(CurveListTest, RunMarksAreChecked) {
  VBezierCurveList list;
  EXPECT_EQ(list.MarkRunStart(), kCurveNotProvided);
  list.Insert(nullptr, Plain());
  EXPECT_EQ(list.MarkRunEnd(), kCurveNotProvided);  // not a Bezier piece
  const KVector3D P[4] = {KVector3D(0, 0, 0, 1), KVector3D(1, 1, 0, 1), KVector3D(2, 1, 0, 1),
                          KVector3D(3, 0, 0, 1)};
  list.Insert(list.tail, Piece(P, 0, 1, kRunUnmarked));
  int32_t p, n, closed;
  VNURBSCurveList::ListNode* end = nullptr;
  // ScanRun must begin on a piece marked as the start. Once that mark is set, it runs off the end
  // of the list without meeting a last piece, which is a different error.
  EXPECT_EQ(list.ScanRun(list.tail, p, n, end, closed), kCurveRunStartUnmarked);
  ASSERT_EQ(list.MarkRunStart(), kCurveOk);
  EXPECT_EQ(list.ScanRun(list.tail, p, n, end, closed), kCurveRunEndMissing);
  VNURBSCurveList out;
  EXPECT_EQ(list.JoinRuns(out), kCurveRunEndMissing);
  EXPECT_EQ(out.count, 0);
}

TEST(CurveListTest, SmoothJointsGoAndCornersStay) {
  // A cubic split at its middle: the halves meet with C2 continuity.
  const KVector3D whole[4] = {KVector3D(0, 0, 0, 1), KVector3D(1, 3, 0, 1), KVector3D(4, 3, 0, 1),
                              KVector3D(5, 0, 0, 1)};
  KVector3D left[4], right[4];
  // The halves meet at (2.5, 2.25). Their knot ranges below are equally long, which keeps the
  // derivatives equal on both sides of the joint; unequal ranges would break that.
  ASSERT_EQ(SplitBezier(3, whole, 0.5, left, right), kCurveOk);
  // A corner: the second piece leaves the joint in another direction.
  const KVector3D turn[4] = {KVector3D(5, 0, 0, 1), KVector3D(5, -2, 0, 1),
                             KVector3D(6, -3, 0, 1), KVector3D(8, -3, 0, 1)};

  VBezierCurveList list;
  list.Insert(list.tail, Piece(left, 0, 1, kRunFirst));
  list.Insert(list.tail, Piece(right, 1, 2, kRunLast));
  list.Insert(list.tail, Plain());  // not part of any run
  list.Insert(list.tail, Piece(right, 0, 1, kRunFirst));
  list.Insert(list.tail, Piece(turn, 1, 2, kRunLast));
  VNURBSCurveList out;
  ASSERT_EQ(list.JoinRuns(out), kCurveOk);
  ASSERT_EQ(out.count, 2);

  const VCNurbsCurve* smooth = out.head->curve;
  // All the knots at 1 are gone, so the 4 + 4 points of the halves shrink back to the 4 of the
  // unsplit cubic, now over [0, 2].
  ASSERT_EQ(smooth->GetControlPointCount(), 4);
  EXPECT_EQ(std::vector<double>(smooth->knots->values, smooth->knots->values + 8),
            (std::vector<double>{0, 0, 0, 0, 2, 2, 2, 2}));
  for (int i = 0; i < 4; ++i)
    EXPECT_POINT4(smooth->GetControlPointValue(i), whole[i].x, whole[i].y, 0, 1, 1e-4);

  const VCNurbsCurve* corner = out.tail->curve;
  ASSERT_EQ(corner->GetControlPointCount(), 7);  // only the doubled joint point went
  // Seven points of degree 3 need 7 + 3 + 1 = 11 knots. The knot 1 stays three times, which lets
  // the direction change there.
  EXPECT_EQ(std::vector<double>(corner->knots->values, corner->knots->values + 11),
            (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_NEAR(Dist(At(*corner, 1.0), 5, 0, 0), 0.0, 1e-5);
  EXPECT_NEAR(Dist(At(*corner, 2.0), 8, -3, 0), 0.0, 1e-5);
}

TEST(CurveListTest, PiecesThatDoNotFollowOnAreRefused) {
  const KVector3D P[4] = {KVector3D(0, 0, 0, 1), KVector3D(1, 1, 0, 1), KVector3D(2, 1, 0, 1),
                          KVector3D(3, 0, 0, 1)};
  VBezierCurveList list;
  list.Insert(list.tail, Piece(P, 0, 1, kRunFirst));
  list.Insert(list.tail, Piece(P, 0, 1, kRunLast));
  VNURBSCurveList out;
  // The second piece follows on neither in space, (3, 0, 0) against (0, 0, 0), nor in its knots, 1
  // against 0. The output list must stay empty.
  EXPECT_EQ(list.JoinRuns(out), kCurveBadParameter);
  EXPECT_EQ(out.count, 0);
}

}  // namespace
