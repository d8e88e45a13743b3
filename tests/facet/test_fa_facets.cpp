// One faceting run per surface primitive, through the facet builder: the
// facet primitive's lists and properties, crack-free spheres joined through
// their shared-vertex links, the output range mapping, topology data, and
// the refusals and failures that leave no facets.
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "facet_fixture.h"
#include "fa_facets.h"
#include "surface/sf_props.h"

namespace {

using cvtest::field;
using cvtest::join;
using cvtest::Joined;
using cvtest::polygons_of;
using cvtest::prim_ptr;

CtStatus interrupt_now() { return CV_STATUS_INTERRUPTED; }

class FacetRun : public cvtest::SurfaceFacetTest {
 protected:
  void TearDown() override {
    if (facets) fa_destroy_surface_facets(face, facets);
    SurfaceFacetTest::TearDown();
    if (plane) CvSurfaceClassDestroy(plane);
  }
  // Facets prim in world space with the world flatness given.
  CtStatus run(CtPrim prim, double flatness, CtNat32 share = 0, CtContents contents = nullptr,
               const CtDouble *range = nullptr, FaInterruptTest interrupt = nullptr) {
    if (facets) fa_destroy_surface_facets(face, facets);
    facets = nullptr;
    if (prim != updated) evaluated(prim); // surface data is made once
    updated = prim;
    EXPECT_EQ(sf_read(prim, CV_PROP_PRIM_FACE_LOOP, &face), 0u);
    FaRefinement r = {};
    r.flags = FA_HAS_MAX_LEVEL | FA_WORLD_SPACE | FA_HAS_WORLD_FLATNESS;
    r.values[CV_FACET_CRIT_WORLD_FLATNESS] = flatness * flatness;
    r.max_level = 16;
    FaRunInput in = {prim, face, contents, nullptr, &r, range, 0, share, 1, interrupt, {}};
    return fa_create_facets_for_surface(&in, &facets);
  }
  // The plane z = 0 over u in 0 .. 2, v in 0 .. 1.
  CtPrim flat_rectangle() {
    if (!plane) {
      plane = CvSurfaceClassCreate();
      CvSurfaceClassSetCallBack(plane, CV_SURF_CLASS_FUNC_POINT, (CtPointer)plane_point);
    }
    const double rect[4] = {0, 2, 0, 1};
    return surface(IM_DISK, {0.0, 1.0}, rect,
                   CV_SURF_FLAG_PLANAR | CV_SURF_FLAG_U_LINEAR | CV_SURF_FLAG_V_LINEAR, plane);
  }
  static CtStatus plane_point(CtPointer, const CtDouble uv[2], CtDouble p[3]) {
    p[0] = uv[0];
    p[1] = uv[1];
    p[2] = 0;
    return 0;
  }
  CtSurfClass plane = nullptr;
  CtPrim updated = nullptr;
  SfFace *face = nullptr;
  CtPrim facets = nullptr;
};

TEST_F(FacetRun, FlatSurfaceIsOneMeshPolygon) {
  CtProp wanted[] = {CV_PROP_PRIM_NPOLYS, CV_PROP_PRIM_NVERTS, CV_PROP_PRIM_BOUNDS,
                     CV_PROP_PRIM_PARENT};
  CtPrim flat = flat_rectangle();
  ASSERT_EQ(run(flat, 0.001, 0, CvContentsMatch(4, wanted)), 0u);
  ASSERT_NE(facets, nullptr);
  EXPECT_EQ(CvPrimitiveGetFlags(facets) & CV_PRIM_TYPE_MASK, CV_PRIM_TYPE_MESH);
  EXPECT_EQ(prim_ptr(facets, CV_PROP_PRIM_PARENT), flat);
  auto polys = polygons_of(facets);
  ASSERT_EQ(polys.size(), 1u);
  ASSERT_EQ(polys[0].size(), 4u);
  CtData d;
  ASSERT_EQ(CvPrimitiveGetProperty(facets, CV_PROP_PRIM_NPOLYS, &d), 0u);
  EXPECT_EQ(*static_cast<CtNat32 *>(d.value.ptr), 1u);
  ASSERT_EQ(CvPrimitiveGetProperty(facets, CV_PROP_PRIM_NVERTS, &d), 0u);
  EXPECT_EQ(*static_cast<CtNat32 *>(d.value.ptr), 4u);
  ASSERT_EQ(CvPrimitiveGetProperty(facets, CV_PROP_PRIM_BOUNDS, &d), 0u);
  const CtFloat *b = static_cast<const CtFloat *>(d.value.ptr);
  const CtFloat box[6] = {0, 2, 0, 1, 0, 0};
  for (int k = 0; k < 6; k++) EXPECT_EQ(b[k], box[k]) << k;
  // A facet primitive is protected from a plain destroy.
  EXPECT_NE(CvPrimitiveDestroy(facets), 0u);
  EXPECT_EQ(fa_destroy_surface_facets(face, facets), 0u);
  facets = nullptr;
  CvPrimitiveDestroy(flat);
}

TEST_F(FacetRun, SphereFacetsAreCrackFreeThroughTheirLinks) {
  CtPrim s = sphere();
  double previous_sagitta = 1e9;
  long previous_faces = 0;
  for (double flatness : {0.01, 0.001, 0.0001}) {
    // The test bit rides along: the surface's flags do not mask it away.
    ASSERT_EQ(run(s, flatness, CV_FACET_SHARE_ALL), 0u) << flatness;
    Joined m = join(facets, flatness == 0.01);
    EXPECT_TRUE(m.every_edge_twice) << flatness;
    EXPECT_FALSE(m.t_junction) << flatness;
    EXPECT_EQ(m.vertices - m.edges + m.faces, 2) << flatness;
    EXPECT_LT(m.worst_radius_error, 1e-6); // world points are floats
    const double sagitta = 1 - std::sqrt(1 - m.longest_edge * m.longest_edge / 4);
    EXPECT_GT(m.faces, previous_faces);
    EXPECT_LT(sagitta, previous_sagitta);
    previous_faces = m.faces;
    previous_sagitta = sagitta;
  }
  EXPECT_NE(CvPrimitiveGetFlags(facets) & 0x80u, 0u); // triangles only
  CvPrimitiveDestroy(s);
}

TEST_F(FacetRun, OutputRangeMirrorsUAndItsDirection) {
  CtProp wanted[] = {CV_PROP_VERT_PARAMETRICCOORDS, CV_PROP_VERT_PARAMETRICDERIVS,
                     CV_PROP_VERT_NORMAL};
  const double rect[4] = {0, 1, 0, 1};
  CtPrim cyl = surface(IM_CYLINDER, {1.0}, rect, CV_SURF_FLAG_V_LINEAR);
  const CtDouble range[4] = {1, 0, 0, 1};
  for (const CtDouble *r : {static_cast<const CtDouble *>(nullptr), range}) {
    ASSERT_EQ(run(cyl, 0.01, 0, CvContentsMatch(3, wanted), r), 0u);
    const CtVert first = static_cast<CtVert>(prim_ptr(facets, CV_PROP_PRIM_VERTS));
    CtVert v = first;
    do {
      const CtFloat *w = field<CtFloat>(facets, v, CV_PROP_VERT_WORLD);
      const CtFloat *uv = field<CtFloat>(facets, v, CV_PROP_VERT_PARAMETRICCOORDS);
      const CtFloat *dirs = field<CtFloat>(facets, v, CV_PROP_VERT_PARAMETRICDERIVS);
      const CtFloat *n = field<CtFloat>(facets, v, CV_PROP_VERT_NORMAL);
      // The cylinder turns once in u: the point's angle gives the surface u.
      // (up to a whole turn: u 0 and u 1 are the same points).
      const double u = std::atan2(w[1], w[0]) / (2 * M_PI);
      const double expected = r ? 1 - u : u;
      EXPECT_NEAR(std::remainder(uv[0] - expected, 1.0), 0, 1e-5);
      // The u direction runs with the angle, reversed when mirrored.
      const double tangent[2] = {-w[1], w[0]};
      const double along = dirs[0] * tangent[0] + dirs[1] * tangent[1];
      EXPECT_NEAR(along, r ? -1 : 1, 1e-5);
      EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-5);
      v = *field<CtVert>(facets, v, CV_PROP_VERT_NEXT);
    } while (v != first);
  }
  CvPrimitiveDestroy(cyl);
}

TEST_F(FacetRun, FacetsCarryTheFacesTopologyData) {
  CtProp wanted[] = {CV_PROP_VERT_TOPOLOGY_DATA, CV_PROP_POLY_TOPOLOGY_DATA};
  CtPrim flat = flat_rectangle();
  int marker = 0;
  ASSERT_EQ(run(flat, 0.001), 0u);
  face->head.data = &marker;
  ASSERT_EQ(run(flat, 0.001, 0, CvContentsMatch(2, wanted)), 0u);
  for (const auto &p : polygons_of(facets))
    for (CtVert v : p) EXPECT_EQ(*field<CtPointer>(facets, v, CV_PROP_VERT_TOPOLOGY_DATA), &marker);
  auto *poly = static_cast<CtPoly>(prim_ptr(facets, CV_PROP_PRIM_POLYS));
  EXPECT_EQ(*field<CtPointer>(facets, poly, CV_PROP_POLY_TOPOLOGY_DATA), &marker);
  face->head.data = nullptr;
  CvPrimitiveDestroy(flat);
}

TEST_F(FacetRun, InterruptsLeaveNoFacets) {
  CtPrim s = sphere();
  // Interrupted during the work.
  EXPECT_EQ(run(s, 0.001, 0, nullptr, nullptr, interrupt_now), FA_STATUS_INTERRUPTED);
  EXPECT_EQ(facets, nullptr);
  // A seam asked of an open direction is masked away by the surface's
  // flags before it could refuse the surface.
  CtPrim flat = flat_rectangle();
  EXPECT_EQ(run(flat, 0.001, CV_FACET_SHARE_U_SEAM), 0u);
  // The run still works after the refusals.
  EXPECT_EQ(run(s, 0.01), 0u);
  EXPECT_NE(facets, nullptr);
  CvPrimitiveDestroy(flat);
  CvPrimitiveDestroy(s);
}

} // namespace
