// Faceted shapes for the intersection's tests, built as meshes straight
// from their vertices: spheres of quadrilaterals or triangles, boxes,
// tori and flat squares, each placed by a rotation, a scale and a shift.
#pragma once

#include <array>
#include <cstdint>

#include "cv.h"

namespace cvtest {

// A rigid placement with a uniform scale: p -> shift + scale * rot p.
struct Placement {
  std::array<double, 9> rot = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double scale = 1;
  std::array<double, 3> shift = {0, 0, 0};
};

// A small seeded generator whose numbers do not depend on the library.
struct Rng {
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  double uniform(); // [0, 1)
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  Placement turn(); // a uniformly random rotation, scale 1, no shift
};

// A sphere of radius 1 with rings x sides facets (triangles at the poles,
// the rest quadrilaterals, or every one cut in two triangles).
CtPrim sphere_mesh(int rings, int sides, bool triangles, const Placement &at);
// A box with half sides h.
CtPrim box_mesh(std::array<double, 3> h, const Placement &at);
// A torus about z of radii big and small, n x m quadrilaterals.
CtPrim torus_mesh(double big, double small, int n, int m, const Placement &at);
// A square of side 2 in the plane z = 0, in k x k quadrilaterals (open).
CtPrim square_mesh(int k, const Placement &at);

} // namespace cvtest
