// Control-point sets: flags, Cartesian read-out, translation keeping the
// weights, ranges, and the refusals of bad counts and indices.
#include <gtest/gtest.h>

#include "curve_test_support.h"
#include "model/curves/VCurveCtrlPoints.h"

namespace {

// Exercises a set of homogeneous points together with its dimension and rational flags. The flags
// are shared state: the Update calls recompute them, SetPoint may raise them, and GetPoints relies
// on rational to decide whether to divide by the weight. The remaining tests cover ranges,
// translation and the codes for empty sets or bad indices.
TEST(CtrlPointsTest, FlagsFollowThePoints) {
  KVector3D src[2] = {KVector3D(1, 2, 0, 1), KVector3D(3, 4, 0, 1)};
  int32_t error = -1;
  VCurveCtrlPoints set(error, 2, src);
  ASSERT_EQ(error, kCurveOk);
  // A new set starts with the cautious values 3 and true, although these points are flat and
  // unweighted; the two Update calls bring them down.
  EXPECT_EQ(set.dimension, 3);
  EXPECT_TRUE(set.rational);
  set.UpdateDimension();
  set.UpdateRational();
  EXPECT_EQ(set.dimension, 2);
  EXPECT_FALSE(set.rational);
  // z = 2 and w = 2 raise both flags in one call.
  ASSERT_EQ(set.SetPoint(0, KVector3D(2, 2, 2, 2)), kCurveOk);
  EXPECT_TRUE(set.rational);
  EXPECT_EQ(set.dimension, 3);
  ASSERT_EQ(set.SetPoint(1, KVector3D(1, 1, 0, 1)), kCurveOk);
  EXPECT_TRUE(set.rational);  // setters never lower the flags
  EXPECT_EQ(set.dimension, 3);
  EXPECT_EQ(set.SetPoint(2, KVector3D(9, 9, 9, 1)), kCurveBadCount);
  EXPECT_POINT4(set.points[1], 1, 1, 0, 1, 0);
}

TEST(CtrlPointsTest, ReadOutTranslateAndRanges) {
  KVector3D src[2] = {KVector3D(0, 0, 0, 1), KVector3D(6, 8, 0, 2)};
  int32_t error = -1;
  VCurveCtrlPoints set(error, 2, src);
  KVector3D out[2] = {KVector3D(0, 0, 0, 7), KVector3D(0, 0, 0, 7)};
  ASSERT_EQ(set.GetPoints(1, 1, out), kCurveOk);
  EXPECT_POINT4(out[0], 3, 4, 0, 7, 0);  // Cartesian, caller's w kept
  // The flag decides, not the weights: with it cleared, the stored x, y, z and w are copied
  // undivided.
  set.rational = false;
  ASSERT_EQ(set.GetPoints(1, 1, out), kCurveOk);
  EXPECT_POINT4(out[0], 6, 8, 0, 2, 0);
  // A range whose last index lies before its first is refused.
  EXPECT_EQ(set.GetPoints(1, 0, out), kCurveBadCount);

  double wmin, wmax, dmin, dmax;
  set.rational = true;
  // Distances are taken from the origin after division: (6,8,0,2) is (3,4,0), at distance 5.
  set.GetRanges(wmin, wmax, dmin, dmax);
  EXPECT_EQ(wmin, 1.0);
  EXPECT_EQ(wmax, 2.0);
  EXPECT_EQ(dmin, 0.0);
  EXPECT_EQ(dmax, 5.0);

  set.Translate(vector_3d(1, 0, 0, 1));
  EXPECT_POINT4(set.points[1], 8, 8, 0, 2, 0);  // (3,4,0)+(1,0,0) times weight 2
  EXPECT_POINT4(set.points[0], 1, 0, 0, 1, 0);
}

TEST(CtrlPointsTest, EmptySetsAreRefused) {
  int32_t error = -1;
  VCurveCtrlPoints empty(error, 0);
  EXPECT_EQ(error, kCurveBadCount);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(CheckCtrlPoints(&empty), kCurveBadCount);
  EXPECT_EQ(CheckCtrlPoints(nullptr), kCurvePointsMissing);
  KVector3D p;
  EXPECT_EQ(empty.GetPoint(0, p), kCurveBadCount);
  // Three rows of two points lie in one block, so row 1 starts two points after row 0, and one
  // call frees the table.
  KVector3D** table = AllocKVectorTable(3, 2);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[1], table[0] + 2);
  EXPECT_POINT4(table[2][1], 0, 0, 0, 1, 0);
  FreeKVectorTable(table);
}

}  // namespace
