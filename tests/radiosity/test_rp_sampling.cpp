// Sample patterns and form factors against the exact form factor of a
// square.
#include <cmath>
#include <cstring>

#include "radiosity_fixture.h"

namespace radtest {
namespace {

using Sampling = RadiosityTest;

TEST_F(Sampling, PatternChoiceAndRows) {
  const struct {
    float wanted;
    CtNat32 count;
  } cases[] = {{0, 1},      {2.49f, 1},  {2.5f, 3}, {18.9f, 16},
               {19.0f, 21}, {59.9f, 55}, {60, 64},  {1000, 64}};
  for (const auto &c : cases) {
    CtNat32 count = 0;
    rp_pattern_choose(c.wanted, &count);
    EXPECT_EQ(count, c.count) << c.wanted;
  }
  const CtNat32 rows[16] = {1, 3, 4, 6, 9, 10, 15, 16, 21, 25, 28, 36, 45, 49, 55, 64};
  for (CtNat32 r = 0; r < 16; r++) {
    CtNat32 count = 0;
    const CtFloat(*points)[3] = rp_pattern(r, &count);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(count, rows[r]) << r;
    double centroid[3] = {0, 0, 0};
    for (CtNat32 k = 0; k < count; k++) {
      EXPECT_NEAR(points[k][0] + points[k][1] + points[k][2], 1.0f, 1e-6f) << r << " " << k;
      for (int j = 0; j < 3; j++) {
        EXPECT_GT(points[k][j], 0.0f) << r << " " << k;
        centroid[j] += points[k][j] / count;
      }
    }
    // Every pattern is symmetric enough to keep the triangle's centroid.
    for (double c : centroid) EXPECT_NEAR(c, 1.0 / 3, 1e-5) << r;
  }
}

class SquareFormFactor : public RadiosityTest {
 protected:
  // A unit square at z = 1 facing down, as two triangle patches, seen from
  // the origin facing up.
  void SetUp() override {
    RadiosityTest::SetUp();
    const V3 pts[4] = {{-0.5f, -0.5f, 1}, {-0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}, {0.5f, -0.5f, 1}};
    CtProp props[1] = {CV_PROP_VERT_WORLD};
    CtData values[1];
    CvDataSetGenericPtr(&values[0], (void *)pts);
    CtNat32 nverts[2] = {3, 3}, indices[6] = {0, 1, 2, 0, 2, 3};
    prim = CvPrimitiveCreateMesh(2, nullptr, nverts, indices, 1, props, values);
    ASSERT_NE(prim, nullptr);
    rp_props_offsets(prim);
    CtData d;
    CvPrimitiveGetProperty(prim, CV_PROP_PRIM_VERTS, &d);
    CtVert v[4];
    v[0] = *(CtVert *)d.value.ptr;
    for (int k = 1; k < 4; k++) v[k] = rp_vnext(v[k - 1]);
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int j = 0; j < 2; j++) {
      patches[j] = RpPatch{};
      patches[j].area = 0.5f;
      patches[j].plane = plane;
      for (int k = 0; k < 3; k++) {
        patches[j].vertex[k] = v[corners[j][k]];
        std::memcpy(patches[j].corner[k], rp_world(v[corners[j][k]]), sizeof patches[j].corner[k]);
      }
    }
    rp_state->shadows = CV_FALSE;
  }
  // Each patch's share is its area times the sampled factor.
  float sum(CtNat32 row) {
    return 0.5f * (rp_sampled_ff(&patches[0], origin, up, row) +
                   rp_sampled_ff(&patches[1], origin, up, row));
  }
  CtPrim prim = nullptr;
  CtFloat plane[4] = {0, 0, -1, 1};
  RpPatch patches[2];
  const CtFloat origin[3] = {0, 0, 0};
  const CtFloat up[4] = {0, 0, 1, 0};
};

TEST_F(SquareFormFactor, AnalyticSumsToTheExactValue) {
  // The form factor of a unit square from a point 1 below its centre.
  const float exact = 0.2395f;
  const float f = rp_analytic_ff(&patches[0], origin, up) + rp_analytic_ff(&patches[1], origin, up);
  EXPECT_NEAR(f, exact, 1e-4f);
  // Half a patch behind the receiver's plane counts for nothing of it.
  const CtFloat tilted[4] = {1, 0, 0, 0};
  const float half =
      rp_analytic_ff(&patches[0], origin, tilted) + rp_analytic_ff(&patches[1], origin, tilted);
  EXPECT_GE(half, 0.0f);
  EXPECT_LT(half, exact);
}

TEST_F(SquareFormFactor, SampledApproachesTheAnalyticValue) {
  const float exact =
      rp_analytic_ff(&patches[0], origin, up) + rp_analytic_ff(&patches[1], origin, up);
  const float coarse = std::fabs(sum(0) - exact), fine = std::fabs(sum(15) - exact);
  EXPECT_LT(fine, coarse);
  EXPECT_LT(fine, 0.01f);
}

} // namespace
} // namespace radtest
