// Culling and clipping of primitives against the current (default) view,
// and clipping distances chosen from the scene bounds.
#include <algorithm>
#include <vector>

#include "geom_fixture.h"
#include "support/rings.h"
#include "vc_cull.h"
#include "xv_fixture.h"

namespace {

using cvtest::ring_verts;

using geomtest::GeomTest;
using geomtest::P3;
using xvtest::KernelFixture;

class VcCull : public KernelFixture {
 protected:
  static CtPrim triangle(const std::vector<P3> &pts) {
    CtPrim p = GeomTest::polygon(pts);
    EXPECT_NE(p, nullptr);
    return p;
  }
  static CtPoly only_poly(CtPrim p) { return GeomTest::polys(p)[0]; }
  static CtVref clip_ring(CtPrim p) {
    return *(CtVref *)GeomTest::poly_prop(p, only_poly(p), CV_PROP_POLY_VREFSCLIP);
  }
  // The eye's side of the polygon's stored plane: positive faces the eye.
  static float eye_side(CtPrim p) {
    const float *pl = (const float *)GeomTest::poly_prop(p, only_poly(p), CV_PROP_POLY_PLANE);
    return pl[0] * 1 + pl[1] * 0 + pl[2] * 0 + pl[3];  // eye (1, 0, 0)
  }
};

// Of the two windings of one triangle exactly the one whose plane has the
// eye on its positive side survives the cull; a two-sided primitive keeps
// both.
TEST_F(VcCull, BackFacesAreCulled) {
  CtPrim a = triangle({{-1, -0.2f, -0.2f}, {-1, 0.2f, -0.2f}, {-1, 0, 0.2f}});
  CtPrim b = triangle({{-1, -0.2f, -0.2f}, {-1, 0, 0.2f}, {-1, 0.2f, -0.2f}});
  ASSERT_NE(eye_side(a) > 0, eye_side(b) > 0);
  CtPrim front = eye_side(a) > 0 ? a : b, back = front == a ? b : a;
  EXPECT_EQ(vc_prim_cull(front), 1);
  EXPECT_EQ(vc_prim_cull(back), 0);
  EXPECT_EQ(clip_ring(back), nullptr);
  EXPECT_EQ(clip_ring(front), *(CtVref *)GeomTest::poly_prop(front, only_poly(front), CV_PROP_POLY_VREFS));
  CvPrimitiveSetSidedness(back, CV_TRUE);
  EXPECT_EQ(vc_prim_cull(back), 1);
  EXPECT_NE(clip_ring(back), nullptr);
  // Fully inside: clipping keeps references to the polygon's own vertices.
  EXPECT_EQ(vc_prim_cull_and_clip(front), 1);
  EXPECT_EQ(ring_verts(clip_ring(front)), GeomTest::poly_verts(front, only_poly(front)));
}

// A triangle at distance 2 (screen x = 0.5 + 3y/16) crossing the right
// edge at y = 8/3: the clipped ring is v0, the cut on v0-v1, the cut on
// v1-v2 (a third of the way), v2.
TEST_F(VcCull, ClippingCutsAtTheEdge) {
  CtPrim p = triangle({{-1, 0, 0}, {-1, 4, 0}, {-1, 0, 1}});
  ASSERT_GT(eye_side(p), 0);  // this winding faces the eye
  ASSERT_EQ(vc_prim_cull_and_clip(p), 1);
  std::vector<CtVert> ring = ring_verts(clip_ring(p));
  ASSERT_EQ(ring.size(), 4u);
  std::vector<CtVert> own = GeomTest::poly_verts(p, only_poly(p));
  EXPECT_EQ(ring[0], own[0]);
  EXPECT_EQ(ring[3], own[2]);
  const float expected[2][3] = {{-1, 8.0f / 3, 0}, {-1, 8.0f / 3, 1.0f / 3}};
  for (int k = 0; k < 2; k++) {
    P3 w = GeomTest::world(p, ring[k + 1]);
    for (int a = 0; a < 3; a++) EXPECT_NEAR(w[a], expected[k][a], 1e-5) << k << " " << a;
  }
  // Culling again gives the clipped ring back to the polygon's own ring.
  ASSERT_EQ(vc_prim_cull(p), 1);
  EXPECT_EQ(ring_verts(clip_ring(p)), own);
}

// A vertex exactly on the near plane counts as outside: the corner there
// becomes two cut vertices, both at that vertex's position.
TEST_F(VcCull, VertexOnTheNearPlane) {
  CtPrim p = triangle({{0, 0, 0}, {-1, 0.5f, 0}, {-1, 0, 0.5f}});
  ASSERT_GT(eye_side(p), 0);  // this winding faces the eye
  ASSERT_EQ(vc_prim_cull_and_clip(p), 1);
  std::vector<CtVert> ring = ring_verts(clip_ring(p));
  ASSERT_EQ(ring.size(), 4u);
  std::vector<CtVert> own = GeomTest::poly_verts(p, only_poly(p));
  int cuts = 0;
  for (CtVert v : ring) {
    if (std::find(own.begin(), own.end(), v) != own.end()) continue;
    cuts++;
    P3 w = GeomTest::world(p, v);
    EXPECT_NEAR(w[0], 0, 1e-6);
    EXPECT_NEAR(w[1], 0, 1e-6);
    EXPECT_NEAR(w[2], 0, 1e-6);
  }
  EXPECT_EQ(cuts, 2);
}

// Outside the view (to the left, and behind the eye) nothing remains.
TEST_F(VcCull, PolygonsOutsideLeaveNothing) {
  for (float eye_offset : {0.0f, 5.0f}) {
    SCOPED_TRACE(eye_offset);
    CtPrim p = eye_offset == 0 ? triangle({{-1, -10, 0}, {-1, -9, 0}, {-1, -10, 1}})
                               : triangle({{5, 0, 0}, {5, 1, 0}, {5, 0, 1}});
    CvPrimitiveSetSidedness(p, CV_TRUE);
    EXPECT_EQ(vc_prim_cull(p), 1);
    EXPECT_EQ(vc_prim_clip(p, nullptr), 0);
    EXPECT_EQ(clip_ring(p), nullptr);
  }
}

// Near and far hug the scene's depth range along the view direction, with
// a thousandth of it (at least 0.001) to spare on each side.
TEST_F(VcCull, AutoClipping) {
  struct Case {
    std::vector<P3> pts;
    double near_d, far_d;
  };
  const Case cases[] = {
      {{{-2, 0, 0}, {-2, 1, 0}, {-2, 0, 1}}, 3 - 0.001, 3 + 0.001},  // no depth
      {{{-5, 0, 0}, {-1, 1, 0}, {-1, 0, 1}}, 2 - 0.004, 6 + 0.004},
  };
  for (const Case &c : cases) {
    CtPrim p = triangle(c.pts);
    CtPref scene = CvPrimitiveListCreate(1, &p);
    CvPrimitiveListSet(scene);
    ASSERT_EQ(CvViewAutoClipping(nullptr), 0u);
    CtDouble n, f;
    CvViewGetClipping(nullptr, &n, &f);
    EXPECT_NEAR(n, c.near_d, 1e-5);
    EXPECT_NEAR(f, c.far_d, 1e-5);
    CvPrimitiveListSet(nullptr);
    CvPrimitiveReferenceDestroy(scene, CV_FALSE);
  }
}

}  // namespace
