/*
 * Builds five test shapes, each placed relative to a point the caller passes. The three implicit
 * shapes come from one create call, two of them then cut by a section call; the mesh and the sheet
 * first compute a grid of points, x varying fastest. The functions share no state. A primitive is
 * handed over complete or not at all: where a later step answers nonzero, it is destroyed and null
 * returned.
 */
#include "surface_shapes.h"

#include <cmath>
#include <vector>

namespace facetscene {

CtPrim half_torus(const CtDouble centre[3]) {
  const CtDouble axis[3] = {0, 0.6, 1};
  // A point rather than a direction: one unit along x from the centre, which is at right angles to
  // the axis.
  const CtDouble start[3] = {centre[0] + 1, centre[1], centre[2]};
  CtPrim p = CvPrimitiveCreateTorus(centre, axis, 0.3, 0.75);
  if (p && CvPrimitiveSectionTorus(p, start, 180, 0, 360)) {
    CvPrimitiveDestroy(p);
    return nullptr;
  }
  return p;
}

CtPrim sphere_band(const CtDouble centre[3]) {
  const CtDouble axis[3] = {0, 1, 0};
  const CtDouble start[3] = {centre[0], centre[1], centre[2] + 1};
  CtPrim p = CvPrimitiveCreateSphere(centre, 0.9);
  if (p && CvPrimitiveSectionSphere(p, axis, -0.45, 0.6, start, 360)) {
    CvPrimitiveDestroy(p);
    return nullptr;
  }
  return p;
}

CtPrim cone(const CtDouble base[3]) {
  const CtDouble top[3] = {base[0], base[1] + 1.8, base[2]};
  return CvPrimitiveCreateCone(base, top, 0.8, 0);
}

CtPrim rippled_mesh(const CtDouble corner[3]) {
  std::vector<CtDouble> pts;
  for (int j = 0; j < 7; j++)
    for (int i = 0; i < 7; i++)
      pts.insert(pts.end(), {corner[0] + 0.3 * i, corner[1] + 0.3 * j,
                             corner[2] + 0.35 * std::sin(1.3 * i) * std::cos(0.9 * j)});
  // Each direction has 7 points at step 3, so two patches share the point at index 3.
  return CvPrimitiveCreateBiCubicMesh(CV_FALSE, 7, 3, CV_FALSE, 7, 3, CV_FALSE, pts.data());
}

CtPrim trimmed_sheet(const CtDouble corner[3]) {
  // 6 x 5 points, cubic in u over [0, 3], quadratic in v over [0, 3].
  const CtDouble ku[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, kv[] = {0, 0, 0, 1, 2, 3, 3, 3};
  std::vector<CtDouble> pts;
  for (int j = 0; j < 5; j++)
    for (int i = 0; i < 6; i++)
      pts.insert(pts.end(), {corner[0] + 0.36 * i, corner[1] + 0.45 * j,
                             corner[2] - 0.5 * std::sin(0.6 * i) + 0.1 * j});
  // Knot counts are points plus order: 6 + 4 = 10 in u and 5 + 3 = 8 in v.
  CtPrim p = CvPrimitiveCreateBSplinePatch(CV_FALSE, 6, 4, ku, 0, 3, 5, 3, kv, 0, 3, pts.data());
  if (!p) return nullptr;
  // A rational quadratic circle of radius 0.55 about (1.1, 1.8), clockwise.
  const double c[2] = {1.1, 1.8}, r = 0.55, s = std::sqrt(0.5);
  const double corners[9][2] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1}, {-1, 0},
                                {-1, 1}, {0, 1},  {1, 1},  {1, 0}};
  std::vector<CtDouble> circle;
  for (int k = 0; k < 9; k++) {
    // Odd points are the corners of the square round the circle and weigh cos 45 degrees; even
    // ones lie on the circle and weigh 1. Coordinates are stored already multiplied by the weight:
    // k = 1 is (1.65, 1.25), stored as about (1.167, 0.884, 0.707).
    const double w = k % 2 ? s : 1;
    circle.insert(circle.end(),
                  {w * (c[0] + r * corners[k][0]), w * (c[1] + r * corners[k][1]), w});
  }
  const CtNat32 curves[] = {1}, n[] = {9}, k[] = {3};
  const CtDouble knots[] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
  const CtDouble t0[] = {0}, t1[] = {1};
  // A square hole, clockwise, and closed by repeating its first point.
  const CtNat32 counts[] = {5};
  const CtDouble square[] = {2.0, 0.6, 2.0, 1.3, 2.6, 1.3, 2.6, 0.6, 2.0, 0.6};
  // The second trim is tried only if the first answers zero. In u the holes span 0.55 to 1.65 and
  // 2.0 to 2.6, so they stay apart and inside the domain.
  if (CvPrimitiveBSplineTrimming(p, CV_TRUE, 1, curves, n, k, knots, t0, t1, circle.data()) ||
      CvPrimitiveLinearTrimming(p, 1, counts, square)) {
    CvPrimitiveDestroy(p);
    return nullptr;
  }
  return p;
}

} // namespace facetscene
