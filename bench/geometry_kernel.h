// What the geometry-operation benchmarks share: the kernel with the
// modules they use (memory, primitives, polygon constructors, geometry
// operations) opened for an object's life, and the meshes they cut.
#pragma once

#include <cmath>
#include <vector>

#include "cv.h"

namespace bench {

struct GeometryKernel {
  bool ok = false;
  GeometryKernel() {
    ok = ss_system_open() == 0 && ss_module_register(mm_module_query) == 0 &&
         ss_modules_initialise() == 0 && ss_module_register(pg_module_query) == 0 &&
         ss_module_register(pi_module_query) == 0 && ss_module_register(go_module_query) == 0 &&
         ss_modules_initialise() == 0;
  }
  ~GeometryKernel() { ss_system_close(); }
  GeometryKernel(const GeometryKernel &) = delete;
  GeometryKernel &operator=(const GeometryKernel &) = delete;
};

// A mesh of world positions `pos` (x, y, z each), its facets' vertex counts
// and their indices.
inline CtPrim mesh(const std::vector<float> &pos, const std::vector<CtNat32> &nverts,
                   const std::vector<CtNat32> &indices) {
  CtProp props[] = {CV_PROP_VERT_WORLD};
  CtData values[1];
  CvDataSetFloatPtr(&values[0], (CtFloat *)pos.data());
  return CvPrimitiveCreateMeshCounted((CtNat32)nverts.size(), nullptr, (CtNat32 *)nverts.data(),
                                      (CtNat32 *)indices.data(), (CtNat32)(pos.size() / 3), 1,
                                      props, values);
}

// A unit sphere of `rings` bands and `sides` columns, turned outwards:
// quadrilaterals with triangles at the poles; its axis tipped by `tilt`
// radians about x, then moved by `dx` along x.
inline CtPrim faceted_sphere(int rings, int sides, float dx, double tilt = 0) {
  std::vector<float> pos;
  auto add = [&](double x, double y, double z) {
    pos.insert(pos.end(), {(float)x + dx, (float)(y * std::cos(tilt) - z * std::sin(tilt)),
                           (float)(y * std::sin(tilt) + z * std::cos(tilt))});
  };
  add(0, 0, 1);
  for (int i = 1; i < rings; i++)
    for (int j = 0; j < sides; j++) {
      const double t = M_PI * i / rings, p = 2 * M_PI * j / sides;
      add(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t));
    }
  add(0, 0, -1);
  const CtNat32 south = (CtNat32)(pos.size() / 3 - 1);
  auto v = [&](int i, int j) { return (CtNat32)(1 + (i - 1) * sides + (j % sides)); };
  std::vector<CtNat32> nverts, idx;
  for (int j = 0; j < sides; j++) {
    nverts.push_back(3);
    idx.insert(idx.end(), {0, v(1, j), v(1, j + 1)});
  }
  for (int i = 1; i + 1 < rings; i++)
    for (int j = 0; j < sides; j++) {
      nverts.push_back(4);
      idx.insert(idx.end(), {v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1)});
    }
  for (int j = 0; j < sides; j++) {
    nverts.push_back(3);
    idx.insert(idx.end(), {v(rings - 1, j), south, v(rings - 1, j + 1)});
  }
  return mesh(pos, nverts, idx);
}

} // namespace bench
