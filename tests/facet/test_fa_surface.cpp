// The per-surface record of a faceting run: mode selection, refusals,
// default splits, and vertex evaluation with its normal fallbacks.
#include <cmath>

#include "facet_fixture.h"
#include "fa_surface.h"

namespace {

using cvtest::SurfaceFacetTest;

// Checks the record that a faceting run keeps for one surface: the flags and splits chosen when it
// is made, and the points and normals of vertices evaluated through it. SetUp obtains a record and
// begins the vertex unit on it, which the tests need before they make surfaces or vertices. The
// make helper releases the record's contents and fills it again, so one record serves several
// surfaces in a test. TearDown releases the record before it ends the vertex unit.
class FacetSurface : public SurfaceFacetTest {
 protected:
  void SetUp() override {
    SurfaceFacetTest::SetUp();
    record = fa_surface_record();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(fa_vertex_unit_begin(record), 0u);
  }
  void TearDown() override {
    fa_release_surface_record(record, CV_TRUE);
    fa_vertex_unit_end();
    SurfaceFacetTest::TearDown();
  }
  CtBoolean make(CtPrim prim, CtNat32 mode, CtNat32 share = 0, CtNat16 criteria = 0) {
    FaRefinement r = {};
    r.flags = criteria;
    // The maximum angle is stored as one minus its cosine: 0.3 radians gives 1 - 0.9553 = 0.0447.
    // It is filled in even when criteria does not ask for it.
    r.values[CV_FACET_CRIT_MAX_ANGLE] = 1 - std::cos(0.3);
    // Lets go of what the previous call left in the record before it is filled again.
    fa_release_surface_record(record, CV_TRUE);
    return fa_make_surface_record(record, evaluated(prim), nullptr, &r, mode, share, 1, nullptr);
  }
  FaSurface *record = nullptr;
};

TEST_F(FacetSurface, ModeSelection) {
  const double unit[4] = {0, 1, 0, 1};
  CtPrim planar = surface(IM_DISK, {0.0, 1.0}, unit, CV_SURF_FLAG_PLANAR);
  CtPrim uv_planar = surface(IM_DISK, {0.0, 1.0}, unit, CV_SURF_FLAG_UV_PLANAR);
  CtPrim curved = sphere();
  // Only these bits are compared, since the record's flags also hold closed directions, sharing
  // and the evaluators available.
  const CtNat32 kModeBits =
      FA_SURF_TRIANGLES | FA_SURF_RECTANGLES | FA_SURF_REFINE | FA_SURF_PLANAR;
  // With the default mode the surface's own flags choose: planar, rectangles for uv-planar,
  // otherwise triangles. Ignoring refinement clears FA_SURF_REFINE, and on the curved surface in
  // default mode the triangles go with it. An explicit mode overrides the surface, so asking for
  // polygons on the planar one leaves FA_SURF_PLANAR clear.
  struct Case {
    CtPrim prim;
    CtNat32 mode, expected;
  } cases[] = {
      {planar, CV_FACET_MODE_DEFAULT, FA_SURF_PLANAR | FA_SURF_REFINE},
      {uv_planar, CV_FACET_MODE_DEFAULT, FA_SURF_RECTANGLES | FA_SURF_REFINE},
      {curved, CV_FACET_MODE_DEFAULT, FA_SURF_TRIANGLES | FA_SURF_REFINE},
      {curved, CV_FACET_MODE_IGNORE_REFINEMENT, 0},
      {curved, CV_FACET_MODE_TRIANGLES, FA_SURF_TRIANGLES | FA_SURF_REFINE},
      {curved, CV_FACET_MODE_TRIANGLES | CV_FACET_MODE_IGNORE_REFINEMENT, FA_SURF_TRIANGLES},
      {curved, CV_FACET_MODE_RECTANGLES, FA_SURF_RECTANGLES | FA_SURF_REFINE},
      {curved, CV_FACET_MODE_RECTANGLES | CV_FACET_MODE_IGNORE_REFINEMENT, FA_SURF_RECTANGLES},
      {planar, CV_FACET_MODE_POLYGONS, FA_SURF_REFINE},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(make(c.prim, c.mode)) << c.mode;
    EXPECT_EQ(record->flags & kModeBits, c.expected) << std::hex << c.mode;
  }
  for (CtPrim p : {planar, uv_planar, curved}) CvPrimitiveDestroy(p);
}

TEST_F(FacetSurface, DirectionsAndDefaultSplits) {
  const double unit[4] = {0, 1, 0, 1};
  // Linear in both directions gives 16 only when the surface is also planar; without that it gets
  // 31, the same as a surface linear in neither.
  struct Case {
    CtNat32 flags;
    CtNat8 split;
  } cases[] = {
      {CV_SURF_FLAG_PLANAR | CV_SURF_FLAG_U_LINEAR | CV_SURF_FLAG_V_LINEAR, 16},
      {CV_SURF_FLAG_U_LINEAR | CV_SURF_FLAG_V_LINEAR, 31},
      {CV_SURF_FLAG_U_LINEAR, 26},
      {CV_SURF_FLAG_V_LINEAR, 21},
      {0, 31},
      // A closed direction is never linear.
      {CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_U_LINEAR, 31},
  };
  for (const Case &c : cases) {
    CtPrim prim = surface(IM_CYLINDER, {1.0}, unit, c.flags);
    ASSERT_TRUE(make(prim, 0)) << c.flags;
    EXPECT_EQ(record->default_split, c.split) << std::hex << c.flags;
    CvPrimitiveDestroy(prim);
  }
  CtPrim cyl = surface(IM_CYLINDER, {1.0}, unit, CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_LINEAR);
  ASSERT_TRUE(make(cyl, 0));
  EXPECT_EQ(record->flags & (FA_SURF_U_CLOSED | FA_SURF_U_PERIOD | FA_SURF_V_LINEAR),
            static_cast<CtNat32>(FA_SURF_U_CLOSED | FA_SURF_U_PERIOD | FA_SURF_V_LINEAR));
  // The period is the width of the u range, 1 - 0.
  EXPECT_DOUBLE_EQ(record->u_period, 1.0);
  EXPECT_TRUE(record->flags & FA_SURF_CAN_POINT);
  EXPECT_TRUE(record->flags & FA_SURF_CAN_DERIVS);
  // Corners at the rectangle's corners, counter-clockwise from (u min, v min).
  EXPECT_DOUBLE_EQ(record->corner[2]->uv[0], 1.0);
  EXPECT_DOUBLE_EQ(record->corner[2]->uv[1], 1.0);
  EXPECT_DOUBLE_EQ(record->corner[3]->uv[0], 0.0);
  // At u = 0 the cylinder of radius 1 has x = 1, so the corners are evaluated while the record is
  // being made.
  EXPECT_NEAR(record->corner[0]->point[0], 1.0, 1e-12);
  CvPrimitiveDestroy(cyl);
}

TEST_F(FacetSurface, SeamRequestOnAnOpenDirectionIsRefused) {
  const double unit[4] = {0, 1, 0, 1};
  CtPrim cyl = surface(IM_CYLINDER, {1.0}, unit, CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_LINEAR);
  // Sharing along the seam is accepted in u, which is closed, and the request is kept in the
  // record's flags with the same bits. In v, which is open, there is no seam and making the record
  // fails; TearDown still releases it.
  EXPECT_TRUE(make(cyl, 0, CV_FACET_SHARE_U_SEAM));
  EXPECT_EQ(record->flags & FA_SURF_SHARE_MASK, CV_FACET_SHARE_U_SEAM);
  EXPECT_FALSE(make(cyl, 0, CV_FACET_SHARE_V_SEAM));
  CvPrimitiveDestroy(cyl);
}

TEST_F(FacetSurface, PlanarRecordDropsSilhouetteAndWantsDerivativesForAngles) {
  const double unit[4] = {0, 1, 0, 1};
  CtPrim planar = surface(IM_DISK, {0.0, 1.0}, unit, CV_SURF_FLAG_PLANAR);
  // Asks for both criteria, but a planar surface keeps only the maximum angle.
  ASSERT_TRUE(make(planar, 0, 0, FA_HAS_SILHO_FLATNESS | FA_HAS_MAX_ANGLE));
  EXPECT_EQ(record->criteria.flags, FA_HAS_MAX_ANGLE);
  // For the same maximum angle a planar record wants derivatives and a curved one normals. World
  // flatness alone, tried in between on the sphere, adds neither.
  EXPECT_EQ(record->output_flags,
            static_cast<CtNat32>(FA_OUT_POLYGONS | FA_OUT_PROJECT | FA_OUT_DERIVS));
  CtPrim curved = sphere();
  ASSERT_TRUE(make(curved, 0, 0, FA_HAS_WORLD_FLATNESS));
  EXPECT_EQ(record->output_flags, static_cast<CtNat32>(FA_OUT_POLYGONS));
  ASSERT_TRUE(make(curved, 0, 0, FA_HAS_MAX_ANGLE));
  EXPECT_EQ(record->output_flags, static_cast<CtNat32>(FA_OUT_POLYGONS | FA_OUT_NORMALS));
  CvPrimitiveDestroy(planar);
  CvPrimitiveDestroy(curved);
}

TEST_F(FacetSurface, PoleNormalWithoutANormalSlotIsTheCornerAverage) {
  const ImClassSpec *spec = im_class_spec(IM_SPHERE);
  // A sphere class given only point and first-derivative callbacks, so the record has to work
  // normals out from the derivatives.
  CtSurfClass no_normal = CvSurfaceClassCreate();
  ASSERT_NE(no_normal, nullptr);
  CvSurfaceClassSetCallBack(no_normal, CV_SURF_CLASS_FUNC_POINT, (CtPointer)spec->point);
  CvSurfaceClassSetCallBack(no_normal, CV_SURF_CLASS_FUNC_DERIVS1, (CtPointer)spec->derivs1);
  CtPrim prim = sphere(no_normal);
  ASSERT_TRUE(make(prim, 0, 0, FA_HAS_MAX_ANGLE));
  EXPECT_FALSE(record->flags & FA_SURF_CAN_NORMAL);
  // Corner 0 sits at the south pole, where du vanishes. The first widened
  // box, clamped to the rectangle, is [0, 0.01] x [0, 0.01]: its two corners
  // off the pole give the sum of the outward normals at v = 0.01, u = 0 and
  // u = 0.01, which is -W tilted by the first ring's latitude.
  const FaSurfaceVertex *pole = record->corner[0];
  EXPECT_NEAR(pole->point[2], -1.0, 1e-12);
  // The box's far corner has v = 0.01, an angle of 0.01 pi from the pole, and u = 0.01, a
  // longitude of 0.02 pi. Each outward normal is (s cos, s sin, -c) of its longitude, and adding
  // those at longitudes 0 and 0.02 pi gives the sum below.
  const double s = std::sin(M_PI * 0.01), c = std::cos(M_PI * 0.01);
  double expected[3] = {s * (1 + std::cos(2 * M_PI * 0.01)), s * std::sin(2 * M_PI * 0.01), -2 * c};
  const double len =
      std::sqrt(expected[0] * expected[0] + expected[1] * expected[1] + expected[2] * expected[2]);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(pole->normal[k], expected[k] / len, 1e-9) << k;
  // The averaged normal leans about 0.0314 radians from the axis, so its z differs from -1 by
  // about 0.0005, within the bound.
  EXPECT_LT(std::fabs(pole->normal[2] + 1.0), 1e-3);
  // Falling back to the average does not count as a failed evaluation.
  EXPECT_FALSE(record->flags & FA_SURF_FAILED);
  // Away from the pole the normal is the outward radius.
  const CtDouble uv[2] = {0.25, 0.5};
  FaSurfaceVertex *v = fa_new_surface_vertex(record, uv);
  ASSERT_NE(v, nullptr);
  // On a unit sphere about the origin the outward normal equals the point itself.
  for (int k = 0; k < 3; k++) EXPECT_NEAR(v->normal[k], v->point[k], 1e-12);
  fa_release_surface_vertex(v, nullptr, 0);
  CvPrimitiveDestroy(prim);
  CvSurfaceClassDestroy(no_normal);
}

TEST_F(FacetSurface, TransformsAndReversal) {
  CtPrim prim = sphere();
  CtTransform t = CvTransformCreate();
  CtDoubleVector offset{5, 0, 0};
  CvTransformTranslate(t, &offset);
  // A negative scale on one axis turns the handedness round, which the record must note as
  // FA_SURF_MIRRORED apart from the surface's own reversal.
  CvTransformScale(t, -1, 1, 1);
  FaRefinement r = {};
  r.flags = FA_HAS_MAX_ANGLE;
  // Calls the maker directly, since the make helper passes no transform and always gives 1 where
  // this test needs 3, the value read back from the view class bits.
  fa_release_surface_record(record, CV_TRUE);
  CvPrimitiveSetSurfaceFlags(prim, CV_SURF_FLAG_REVERSED, CV_SURF_FLAG_REVERSED);
  ASSERT_TRUE(fa_make_surface_record(record, evaluated(prim), t, &r, 0, 0, 3, nullptr));
  EXPECT_TRUE(record->flags & FA_SURF_MIRRORED);
  EXPECT_TRUE(record->flags & FA_SURF_REVERSED);
  EXPECT_EQ((record->flags >> FA_SURF_VIEW_CLASS_SHIFT) & 3, 3u);
  const CtDouble uv[2] = {0.0, 0.5}; // (1, 0, 0) on the unit sphere
  FaSurfaceVertex *v = fa_new_surface_vertex(record, uv);
  ASSERT_NE(v, nullptr);
  // The expected point goes through the same transform, so the check does not depend on the order
  // in which the translation and scale combine.
  CtDoublePoint local{1, 0, 0}, world;
  CvTransformDoublePoint(&world, &local, t);
  EXPECT_NEAR(v->point[0], world.x, 1e-12);
  // The reversed normal points inwards: towards the transformed centre.
  CtDoublePoint centre{0, 0, 0}, c;
  CvTransformDoublePoint(&c, &centre, t);
  // The point and the centre differ only in x, and by 1, because the scale keeps lengths. A dot
  // product of 1 thus means a unit normal pointing straight at the centre: reversal turns it
  // inwards and mirroring must not turn it back.
  const double dot = v->normal[0] * (c.x - v->point[0]);
  EXPECT_NEAR(dot, 1.0, 1e-9);
  fa_release_surface_vertex(v, nullptr, 0);
  CvTransformDestroy(t);
  CvPrimitiveDestroy(prim);
}

TEST(FacetSamePoint, RelativeAndAbsoluteTolerance) {
  // In x, a and b differ by 0.001 in 1000, a ratio of 1e-6, within 1e-5. In z they differ by 2e-6,
  // more than either value, so only an absolute comparison accepts them. Against c the x ratio is
  // 0.1 / 1000 = 1e-4, too large.
  const CtDouble a[3] = {1000, 0, 1e-6}, b[3] = {1000.001, 0, -1e-6}, c[3] = {1000.1, 0, 0};
  EXPECT_TRUE(fa_same_point(a, b, 1e-5));
  EXPECT_FALSE(fa_same_point(a, c, 1e-5));
}

} // namespace
