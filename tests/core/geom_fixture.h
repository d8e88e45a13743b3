// Test support for the geometry database and the polygon constructors: a
// kernel started with "cvgeom" and "cvpoly", a recorder of the diagnostics
// they post, and small readers of rings and vertex positions.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cv.h"

namespace geomtest {

struct Diag {
  CtStatus status;
  CtInt32 number;
  CtInt32 module;
  std::vector<CtData> args;
};

using P3 = std::array<float, 3>;

class GeomTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:

  static std::vector<Diag> &diags();

  // The property of a polygon, edge or vertex as a typed pointer.
  static void *prim_prop(CtPrim prim, CtProp prop);
  static void *poly_prop(CtPrim prim, CtPoly poly, CtProp prop);
  static void *edge_prop(CtPrim prim, CtEdge edge, CtProp prop);
  static void *vert_prop(CtPrim prim, CtVert vert, CtProp prop);
  static CtNat32 prim_count(CtPrim prim, CtProp prop);

  // Blocks of a ring, in ring order from the node the primitive holds.
  static std::vector<CtPoly> polys(CtPrim prim);
  static std::vector<CtEdge> edges(CtPrim prim);
  static std::vector<CtVert> verts(CtPrim prim);
  // Vertices of a polygon's reference ring, from its first reference.
  static std::vector<CtVert> poly_verts(CtPrim prim, CtPoly poly);
  // Index of every vertex of the polygon's ring in the primitive's vertex ring.
  static std::vector<int> poly_indices(CtPrim prim, CtPoly poly);
  static P3 world(CtPrim prim, CtVert v);

  // A triangle-mesh or polygon through the constructors with positions only.
  static CtPrim mesh(const std::vector<P3> &pts, const std::vector<CtNat32> &nverts,
                     const std::vector<CtNat32> &indices,
                     const std::vector<CtNat32> *nloops = nullptr);
  static CtPrim polygon(const std::vector<P3> &pts);
  static CtPrim polyline(const std::vector<P3> &pts);
};

} // namespace geomtest
