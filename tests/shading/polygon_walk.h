// Walking a polygon primitive for shading tests: its first polygon and its
// vertices in ring order.
#pragma once

#include <vector>

#include "cv.h"

namespace shtest {

inline CtPoly first_poly(CtPrim prim) {
  CtData d;
  CvPrimitiveGetProperty(prim, CV_PROP_PRIM_POLYS, &d);
  return *(CtPoly *)d.value.ptr;
}

inline std::vector<CtVert> vertices(CtPrim prim) {
  CtData d;
  CvPrimitiveGetProperty(prim, CV_PROP_PRIM_VERTS, &d);
  CtVert first = *(CtVert *)d.value.ptr, v = first;
  std::vector<CtVert> out;
  do {
    out.push_back(v);
    CvVertexGetProperty(prim, v, CV_PROP_VERT_NEXT, &d);
    v = *(CtVert *)d.value.ptr;
  } while (v && v != first);
  return out;
}

} // namespace shtest
