/*
 * Builds test shapes as indexed meshes and supplies repeatable random placements for them. Each
 * shape function adds vertices and faces to a Builder, whose make applies the placement in double,
 * rounds to float and calls the kernel's mesh constructor. Faces name vertices by the order in
 * which they were added, so the index lambda of a shape must match its vertex loops.
 */
#include "shape_meshes.h"

#include <cmath>
#include <vector>

namespace cvtest {

// Three xorshift steps advance the state, which must not be zero, since zero would stay zero. The
// top 53 bits of the product, scaled by 2 to the power -53, fit a double exactly and stay below 1.
double Rng::uniform() {
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return (double)((state * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
}

Placement Rng::turn() {
  // A unit quaternion from three uniform numbers.
  double u1 = uniform(), u2 = uniform() * 2 * M_PI, u3 = uniform() * 2 * M_PI;
  // The squares of a and b add up to 1, so the quaternion has unit length and the matrix needs no
  // normalising.
  double a = std::sqrt(1 - u1), b = std::sqrt(u1);
  double w = a * std::sin(u2), x = a * std::cos(u2), y = b * std::sin(u3), z = b * std::cos(u3);
  Placement p;
  p.rot = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
           2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
           2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
  return p;
}

namespace {

struct Builder {
  std::vector<double> pts;
  std::vector<CtNat32> nverts, idx;
  // Returns the new vertex's index, starting at 0.
  CtNat32 add(double x, double y, double z) {
    pts.insert(pts.end(), {x, y, z});
    return (CtNat32)(pts.size() / 3 - 1);
  }
  void face(std::initializer_list<CtNat32> vs) {
    nverts.push_back((CtNat32)vs.size());
    idx.insert(idx.end(), vs);
  }
  // Two triangles or one quadrilateral a b c d.
  void quad(CtNat32 a, CtNat32 b, CtNat32 c, CtNat32 d, bool triangles) {
    if (!triangles) return face({a, b, c, d});
    // Both triangles share the diagonal a c and keep the turning direction of the quadrilateral.
    face({a, b, c});
    face({a, c, d});
  }
  CtPrim make(const Placement &at) const {
    std::vector<float> pos(pts.size());
    for (size_t k = 0; k < pts.size(); k += 3)
      for (int i = 0; i < 3; i++)
        pos[k + i] = (float)(at.shift[i] +
                             at.scale * (at.rot[3 * i] * pts[k] + at.rot[3 * i + 1] * pts[k + 1] +
                                         at.rot[3 * i + 2] * pts[k + 2]));
    CtProp props[1] = {CV_PROP_VERT_WORLD};
    CtData values[1];
    CvDataSetFloatPtr(&values[0], pos.data());
    return CvPrimitiveCreateMeshCounted((CtNat32)nverts.size(), nullptr, (CtNat32 *)nverts.data(),
                                        (CtNat32 *)idx.data(), (CtNat32)(pos.size() / 3), 1, props,
                                        values);
  }
};

} // namespace

CtPrim sphere_mesh(int rings, int sides, bool triangles, const Placement &at) {
  Builder b;
  CtNat32 north = b.add(0, 0, 1);
  for (int i = 1; i < rings; i++)
    for (int j = 0; j < sides; j++) {
      double t = M_PI * i / rings, p = 2 * M_PI * j / sides;
      b.add(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t));
    }
  CtNat32 south = b.add(0, 0, -1);
  // Ring 1 starts at index 1, after the north pole, and j wraps round. With 8 sides, v(2, 3) is 12
  // and v(1, 8) is again v(1, 0).
  auto v = [&](int i, int j) { return (CtNat32)(1 + (i - 1) * sides + (j % sides)); };
  for (int j = 0; j < sides; j++) b.face({north, v(1, j), v(1, j + 1)});
  // With two rings there is only the equator, and this loop adds nothing between the polar fans.
  for (int i = 1; i + 1 < rings; i++)
    for (int j = 0; j < sides; j++)
      b.quad(v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1), triangles);
  for (int j = 0; j < sides; j++) b.face({v(rings - 1, j), south, v(rings - 1, j + 1)});
  return b.make(at);
}

CtPrim box_mesh(std::array<double, 3> h, const Placement &at) {
  Builder b;
  for (int i = 0; i < 8; i++)
    b.add(i & 1 ? h[0] : -h[0], i & 2 ? h[1] : -h[1], i & 4 ? h[2] : -h[2]);
  b.face({0, 4, 6, 2});
  b.face({1, 3, 7, 5});
  b.face({0, 1, 5, 4});
  b.face({2, 6, 7, 3});
  b.face({0, 2, 3, 1});
  b.face({4, 5, 7, 6});
  return b.make(at);
}

CtPrim torus_mesh(double big, double small, int n, int m, const Placement &at) {
  Builder b;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      double u = 2 * M_PI * i / n, w = 2 * M_PI * j / m, r = big + small * std::cos(w);
      b.add(r * std::cos(u), r * std::sin(u), small * std::sin(w));
    }
  // Both indices wrap, so the last row and column join the first and the mesh closes with n * m
  // vertices.
  auto v = [&](int i, int j) { return (CtNat32)((i % n) * m + (j % m)); };
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) b.quad(v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1), false);
  return b.make(at);
}

CtPrim square_mesh(int k, const Placement &at) {
  Builder b;
  for (int i = 0; i <= k; i++)
    for (int j = 0; j <= k; j++) b.add(-1 + 2.0 * j / k, -1 + 2.0 * i / k, 0);
  // Nothing wraps here: each row has k + 1 vertices, so for k = 2, v(1, 0) is 3. The faces run
  // along x first and then y, which turns them towards +z.
  auto v = [&](int i, int j) { return (CtNat32)(i * (k + 1) + j); };
  for (int i = 0; i < k; i++)
    for (int j = 0; j < k; j++) b.quad(v(i, j), v(i, j + 1), v(i + 1, j + 1), v(i + 1, j), false);
  return b.make(at);
}

} // namespace cvtest
