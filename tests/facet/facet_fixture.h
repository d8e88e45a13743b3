// A kernel with the geometry, transform, view, faceting, surface and
// implicit-surface modules, and surfaces of the implicit classes with their
// properties set by hand.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cv.h"
#include "surface/im_vars.h"
#include "surface/sf_vars.h"

namespace cvtest {

// A property's value inside a polygon or vertex block of prim (null when its
// contents lack it).
template <typename T>
T *field(CtPrim prim, void *block, CtProp p) {
  const CtInt32 o = CvContentsFindOffset(CvPrimitiveGetContents(prim), p);
  return o < 0 ? nullptr : reinterpret_cast<T *>(static_cast<unsigned char *>(block) + o);
}

// A pointer-valued primitive property (null when it cannot be read).
CtPointer prim_ptr(CtPrim prim, CtProp p);

// The polygons of a facet primitive as rings of vertices.
std::vector<std::vector<CtVert>> polygons_of(CtPrim facets);

// A facet primitive's polygons joined through their shared-vertex links:
// the counts of its surface, the edges that only one polygon uses, vertices
// lying inside another polygon's edge (checked when asked: it is slow),
// the worst distance of a vertex from the unit sphere and the longest edge.
struct Joined {
  long vertices = 0, edges = 0, faces = 0;
  bool every_edge_twice = true, t_junction = false;
  std::vector<std::pair<CtVert, CtVert>> open_edges;
  double worst_radius_error = 0, longest_edge = 0;
};
Joined join(CtPrim facets, bool junctions);
// The same with vertices joined where their world points lie within 1e-5
// of each other, for facets made without shared-vertex links.
Joined weld(CtPrim facets);

// How many of a facet primitive's vertices the current view shows and how
// many lie outside it (off the picture or behind the eye).
std::pair<int, int> on_and_off_screen(CtPrim facets);

class SurfaceFacetTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A surface primitive of class c on the unit axis frame at the origin,
  // over the rectangle given, with the surface flags given.
  CtPrim surface(ImClass c, std::initializer_list<double> params, const double rect[4],
                 CtNat32 flags, CtSurfClass cls = nullptr);
  // The unit sphere: u one turn (closed), v pole to pole, poles at v = 0, 1.
  CtPrim sphere(CtSurfClass cls = nullptr);
  // The evaluated surface of a primitive after its surface data update.
  SfEvaluatedSurface *evaluated(CtPrim prim);
  // An orthographic view down -z, 4 units wide, 200 x 200.
  void top_view();
};

} // namespace cvtest
