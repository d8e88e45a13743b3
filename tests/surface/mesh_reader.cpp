/*
 * Reads the polygons, edges and vertices of a primitive through the kernel's property calls and
 * works out areas and a check of the mesh's connections from them. Three small getters fetch the
 * pointer a property call answers with, and most of the other readers cast and dereference it. The
 * ring reader gives the vertex order on which both the area and the check rest. Nothing is cached,
 * so a call made after a change to the mesh sees the new records. Two builders at the end make
 * simple primitives to read.
 */
#include "mesh_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

namespace cvtest {

// A nonzero status becomes null. Otherwise the result points to where the value lies, so a caller
// casts to a pointer to the value's type and dereferences it.
void *prop_of(CtPrim prim, CtProp prop) {
  CtData d;
  CvDataSetNull(&d);
  return CvPrimitiveGetProperty(prim, prop, &d) ? nullptr : d.value.ptr;
}
void *poly_prop(CtPrim prim, CtPoly poly, CtProp prop) {
  CtData d;
  CvDataSetNull(&d);
  return CvPolygonGetProperty(prim, poly, prop, &d) ? nullptr : d.value.ptr;
}
void *edge_prop(CtPrim prim, CtEdge edge, CtProp prop) {
  CtData d;
  CvDataSetNull(&d);
  return CvEdgeGetProperty(prim, edge, prop, &d) ? nullptr : d.value.ptr;
}

// Follows next from head until it meets null or head again, so A to B to A gives A, B, and a null
// head gives an empty vector. The size limit ends a damaged chain that loops without coming back
// to head.
template <class T, class Next>
std::vector<T> ring(T head, Next next) {
  std::vector<T> out;
  for (T x = head; x && out.size() < 100000;) {
    out.push_back(x);
    x = next(x);
    if (x == head) break;
  }
  return out;
}

std::vector<CtPoly> polys_of(CtPrim prim) {
  auto *head = static_cast<CtPoly *>(prop_of(prim, CV_PROP_PRIM_POLYS));
  // A property that cannot be read and a null head both give an empty list.
  return ring<CtPoly>(head ? *head : nullptr, [&](CtPoly p) {
    return *static_cast<CtPoly *>(poly_prop(prim, p, CV_PROP_POLY_NEXT));
  });
}
std::vector<CtEdge> edges_of(CtPrim prim) {
  auto *head = static_cast<CtEdge *>(prop_of(prim, CV_PROP_PRIM_EDGES));
  return ring<CtEdge>(head ? *head : nullptr, [&](CtEdge e) {
    return *static_cast<CtEdge *>(edge_prop(prim, e, CV_PROP_EDGE_NEXT));
  });
}
std::vector<CtVert> ring_of(CtPrim prim, CtPoly poly) {
  std::vector<CtVert> out;
  CtVref tail = *static_cast<CtVref *>(poly_prop(prim, poly, CV_PROP_POLY_VREFS));
  if (!tail) return out;
  // The property holds the last reference of a circular list, so the walk steps before it reads.
  // With references a, b, c and c stored, the result is a, b, c.
  CtVref r = tail;
  do {
    r = r->next;
    out.push_back((CtVert)r->item);
  } while (r != tail && out.size() < 100000);
  return out;
}
P3 world_of(CtPrim prim, CtVert v) {
  CtData d;
  CvVertexGetProperty(prim, v, CV_PROP_VERT_WORLD, &d);
  const float *p = static_cast<const float *>(d.value.ptr);
  return {p[0], p[1], p[2]};
}
CtNat32 edge_flags(CtPrim prim, CtEdge e) {
  return *static_cast<CtNat32 *>(edge_prop(prim, e, CV_PROP_EDGE_FLAGS));
}
// The order of the two ends is the edge's forward direction, which mesh_faults compares with the
// facets.
std::pair<CtVert, CtVert> edge_ends(CtPrim prim, CtEdge e) {
  CtVref r = *static_cast<CtVref *>(edge_prop(prim, e, CV_PROP_EDGE_VREFS));
  return {(CtVert)r->item, (CtVert)r->next->item};
}
CtPoly edge_poly(CtPrim prim, CtEdge e, int side) {
  return static_cast<CtPoly *>(edge_prop(prim, e, CV_PROP_EDGE_POLYS))[side];
}

// Half the length of the summed cross products of consecutive vertices, which is the area of a
// flat ring wherever the origin lies. For the unit square the z terms are 0, 1, 1, 0, so the area
// is 1. Rings of fewer than three vertices give 0.
double poly_area(CtPrim prim, CtPoly poly) {
  std::vector<CtVert> vs = ring_of(prim, poly);
  double n[3] = {0, 0, 0};
  for (size_t i = 0; i < vs.size(); i++) {
    P3 p = world_of(prim, vs[i]), q = world_of(prim, vs[(i + 1) % vs.size()]);
    n[0] += (double)p[1] * q[2] - (double)p[2] * q[1];
    n[1] += (double)p[2] * q[0] - (double)p[0] * q[2];
    n[2] += (double)p[0] * q[1] - (double)p[1] * q[0];
  }
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}
double total_area(CtPrim prim) {
  double sum = 0;
  for (CtPoly p : polys_of(prim)) sum += poly_area(prim, p);
  return sum;
}

std::string mesh_faults(CtPrim prim, bool closed) {
  std::ostringstream out;
  // Maps each directed vertex pair to the polygons that run it, one entry per run.
  std::map<std::pair<CtVert, CtVert>, std::vector<CtPoly>> runs;
  for (CtPoly p : polys_of(prim)) {
    std::vector<CtVert> vs = ring_of(prim, p);
    if (vs.size() < 3) out << "a ring of " << vs.size() << " vertices; ";
    for (size_t i = 0; i < vs.size(); i++) runs[{vs[i], vs[(i + 1) % vs.size()]}].push_back(p);
  }
  for (auto &[pair, ps] : runs) {
    auto back = runs.find({pair.second, pair.first});
    // A bridge runs both ways within one facet.
    if (ps.size() != 1) out << "a pair run " << ps.size() << " times; ";
    if (closed && back == runs.end()) out << "a pair without its reverse; ";
  }
  for (CtEdge e : edges_of(prim)) {
    auto [a, b] = edge_ends(prim, e);
    // Side 0 of an edge must be the facet running a to b, and side 1 the one running b to a. Where
    // no facet runs back, side 1 must be null.
    auto fw = runs.find({a, b}), bw = runs.find({b, a});
    if (fw == runs.end() || fw->second[0] != edge_poly(prim, e, 0))
      out << "an edge whose forward facet does not run it; ";
    CtPoly back = bw == runs.end() ? nullptr : bw->second[0];
    if (back != edge_poly(prim, e, 1)) out << "an edge whose backward facet does not run it; ";
    // Checked even when closed is false, so an open mesh still has to flag its border edges.
    if (!back && !(edge_flags(prim, e) & CV_EDGE_FLAG_BOUNDARY)) out << "an open edge not marked; ";
  }
  return out.str();
}

CtPrim unit_cube(P3 d) {
  std::vector<float> pts;
  // Bits 0, 1 and 2 of i choose x, y and z, so corner 5 lies at (1, 0, 1) before the shift.
  for (int i = 0; i < 8; i++) {
    pts.push_back((i & 1) + d[0]);
    pts.push_back((i >> 1 & 1) + d[1]);
    pts.push_back((i >> 2 & 1) + d[2]);
  }
  CtNat32 nverts[6] = {4, 4, 4, 4, 4, 4};
  CtNat32 idx[24] = {0, 4, 6, 2, 1, 3, 7, 5, 0, 1, 5, 4, 2, 6, 7, 3, 0, 2, 3, 1, 4, 5, 7, 6};
  CtProp props[1] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetFloatPtr(&values[0], pts.data());
  return CvPrimitiveCreateMeshOld(6, nverts, idx, 1, props, values);
}

CtPrim flat_polygon(const std::vector<P3> &pts, const std::vector<float> *colour) {
  CtProp props[2] = {CV_PROP_VERT_WORLD, CV_PROP_VERT_COLOUR};
  CtData values[2];
  CvDataSetFloatPtr(&values[0], (CtFloat *)pts.data());
  CvDataSetFloatPtr(&values[1], colour ? (CtFloat *)colour->data() : nullptr);
  // Without colours the count of 1 keeps the null second entry from being read as a property.
  return CvPrimitiveCreatePolygon((CtNat32)pts.size(), colour ? 2 : 1, props, values);
}

} // namespace cvtest
