// Readers of a primitive's polygons, edges and vertices for the tests of
// the intersection, and checks that a mesh is closed and whole.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cv.h"

namespace cvtest {

using P3 = std::array<float, 3>;

void *prop_of(CtPrim prim, CtProp prop);
void *poly_prop(CtPrim prim, CtPoly poly, CtProp prop);
void *edge_prop(CtPrim prim, CtEdge edge, CtProp prop);
std::vector<CtPoly> polys_of(CtPrim prim);
std::vector<CtEdge> edges_of(CtPrim prim);
std::vector<CtVert> ring_of(CtPrim prim, CtPoly poly); // from the first reference
P3 world_of(CtPrim prim, CtVert v);
CtNat32 edge_flags(CtPrim prim, CtEdge e);
std::pair<CtVert, CtVert> edge_ends(CtPrim prim, CtEdge e);
CtPoly edge_poly(CtPrim prim, CtEdge e, int side);
double poly_area(CtPrim prim, CtPoly poly);
double total_area(CtPrim prim);
// Every ring closed, every directed pair of consecutive ring vertices
// once and its reverse once, and every edge record naming the two facets
// that run it; empty when whole, else what is wrong.
std::string mesh_faults(CtPrim prim, bool closed = true);

// A unit cube of six quadrilaterals, turned outwards, moved by d.
CtPrim unit_cube(P3 d = {0, 0, 0});
// One polygon through the constructor.
CtPrim flat_polygon(const std::vector<P3> &pts, const std::vector<float> *colour = nullptr);

} // namespace cvtest
