// Two polygons that share an edge walk it in opposite directions. Where a
// clip plane cuts that edge, both must get the very same cut vertex (to
// the last bit, in screen space and in every interpolated property), or
// the renderers leave a gap or an overlap along the seam.
#include <cmath>
#include <cstring>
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

// A small deterministic generator, so every run clips the same edges.
struct Lcg {
  unsigned state;
  float uniform(float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)((state >> 8) & 0xffffff) / 16777216.0f;
  }
};

P3 sub(P3 a, P3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double norm(P3 a) { return std::sqrt((double)a[0] * a[0] + (double)a[1] * a[1] + (double)a[2] * a[2]); }
// Distance of x from the line through p and q.
double line_distance(P3 p, P3 q, P3 x) {
  P3 d = sub(q, p), e = sub(x, p);
  P3 c = {d[1] * e[2] - d[2] * e[1], d[2] * e[0] - d[0] * e[2], d[0] * e[1] - d[1] * e[0]};
  return norm(c) / norm(d);
}

struct Cut {
  P3 world;
  CtHPoint screen;
};

class VcSharedEdges : public KernelFixture {
 protected:
  // Perspective from (0, 0, 10) at the origin, a 60 degree view, near
  // plane at z = 9 (distance 1), far at distance 100.
  static void set_view(const CtNat32 *window) {
    CtPoint from{0, 0, 10}, to{0, 0, 0};
    CtVector up{0, 1, 0};
    ASSERT_EQ(CvViewSetResolution(nullptr, 64, 48, 1.0), 0u);
    ASSERT_EQ(CvViewSetPinhole(nullptr, &from, &to, &up, CV_PROJ_PERSPECTIVE, 60.0), 0u);
    ASSERT_EQ(CvViewSetClipping(nullptr, 1.0, 100.0), 0u);
    if (window) {
      ASSERT_EQ(CvViewSetSubImage(nullptr, const_cast<CtNat32 *>(window)), 0u);
    }
  }


  // The vertex made by clipping polygon `poly` on the edge p-q: of the
  // clipped ring's new vertices, the one on that edge's line.
  static bool shared_cut(CtPrim prim, CtPoly poly, P3 p, P3 q, Cut *out) {
    CtVref clip = *(CtVref *)GeomTest::poly_prop(prim, poly, CV_PROP_POLY_VREFSCLIP);
    std::vector<CtVert> own = GeomTest::poly_verts(prim, poly);
    double best = 1e-3 * norm(sub(q, p));
    bool found = false;
    for (CtVert v : ring_verts(clip)) {
      bool is_own = false;
      for (CtVert o : own) is_own = is_own || o == v;
      if (is_own) continue;
      P3 w = GeomTest::world(prim, v);
      double d = line_distance(p, q, w);
      if (d < best) {
        best = d;
        found = true;
        out->world = w;
        std::memcpy(&out->screen, GeomTest::vert_prop(prim, v, CV_PROP_VERT_SCREEN), sizeof(CtHPoint));
      }
    }
    return found;
  }
};

// Each case draws edges p-q across one plane of the view: p well inside,
// q beyond the plane. Two triangles p, q, r1 and q, p, r2 on either side
// of the edge are clipped (two-sided, so neither is culled), once as two
// primitives with vertices of their own and once as one mesh whose faces
// share the vertices. The cut on p-q lies on the plane and on the edge,
// and is the same in both triangles.
TEST_F(VcSharedEdges, BothPolygonsCutASharedEdgeAtTheSamePoint) {
  struct Case {
    const char *what;
    bool sub_image;
    float px[2], py[2], pz[2];  // ranges of p
    float qx[2], qy[2], qz[2];  // ranges of q
    // The plane's value at a screen point (positive inside).
    double (*plane)(const CtHPoint &h);
  };
  const CtNat32 window[4] = {8, 39, 6, 29};  // clip box x 8/64 .. 40/64
  const Case cases[] = {
      {"left side of the screen", false, {-2, 2}, {-2, 2}, {-1, 1}, {-12, -8}, {-3, 3}, {-1, 1},
       [](const CtHPoint &h) { return (double)h.x; }},
      {"near plane", false, {-1, 1}, {-1, 1}, {-2, 2}, {-0.05f, 0.05f}, {-0.05f, 0.05f},
       {9.2f, 9.8f}, [](const CtHPoint &h) { return (double)h.z; }},
      {"right side of a sub-image", true, {-2, 0.5f}, {-1, 1}, {-1, 1}, {2.5f, 4}, {-1, 1}, {-1, 1},
       [](const CtHPoint &h) { return (double)h.w * 40.0 / 64.0 - h.x; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    set_view(c.sub_image ? window : nullptr);
    Lcg rng{12345u};
    for (int k = 0; k < 60; k++) {
      P3 p = {rng.uniform(c.px[0], c.px[1]), rng.uniform(c.py[0], c.py[1]),
              rng.uniform(c.pz[0], c.pz[1])};
      P3 q = {rng.uniform(c.qx[0], c.qx[1]), rng.uniform(c.qy[0], c.qy[1]),
              rng.uniform(c.qz[0], c.qz[1])};
      // r1, r2: beside the edge's inner end, either side of it in the image.
      P3 d = sub(q, p);
      float len = (float)std::sqrt(d[0] * d[0] + d[1] * d[1]);
      P3 side = {-d[1] / len * 0.5f, d[0] / len * 0.5f, 0};
      P3 r1 = {p[0] + side[0], p[1] + side[1], p[2]}, r2 = {p[0] - side[0], p[1] - side[1], p[2]};
      for (bool one_mesh : {false, true}) {
        CtPrim a, b;
        CtPoly pa, pb;
        if (one_mesh) {
          a = b = GeomTest::mesh({p, q, r1, r2}, {3, 3}, {0, 1, 2, 1, 0, 3});
          ASSERT_NE(a, nullptr);
          pa = GeomTest::polys(a)[0];
          pb = GeomTest::polys(a)[1];
        } else {
          a = GeomTest::polygon({p, q, r1});
          b = GeomTest::polygon({q, p, r2});
          ASSERT_NE(a, nullptr);
          ASSERT_NE(b, nullptr);
          pa = GeomTest::polys(a)[0];
          pb = GeomTest::polys(b)[0];
        }
        CvPrimitiveSetSidedness(a, CV_TRUE);
        CvPrimitiveSetSidedness(b, CV_TRUE);
        ASSERT_EQ(vc_prim_cull_and_clip(a), 1);
        if (b != a) {
          ASSERT_EQ(vc_prim_cull_and_clip(b), 1);
        }
        Cut ca, cb;
        ASSERT_TRUE(shared_cut(a, pa, p, q, &ca)) << k;
        ASSERT_TRUE(shared_cut(b, pb, p, q, &cb)) << k;
        // On the plane (a value tiny against the endpoints'), on the edge.
        EXPECT_NEAR(c.plane(ca.screen) / ca.screen.w, 0.0, 1e-5) << k;
        EXPECT_LT(line_distance(p, q, ca.world), 1e-4 * norm(d)) << k;
        // The same point to the last bit, in screen space and in the world.
        bool same = std::memcmp(&ca.screen, &cb.screen, sizeof ca.screen) == 0 &&
                    ca.world == cb.world;
        EXPECT_TRUE(same) << k << (one_mesh ? " one mesh" : " two primitives") << ": screen ("
                          << ca.screen.x << ", " << ca.screen.y << ", " << ca.screen.z << ", "
                          << ca.screen.w << ") against (" << cb.screen.x << ", " << cb.screen.y
                          << ", " << cb.screen.z << ", " << cb.screen.w << ")";
        CvPrimitiveDestroy(a);
        if (b != a) CvPrimitiveDestroy(b);
      }
    }
  }
}

}  // namespace
