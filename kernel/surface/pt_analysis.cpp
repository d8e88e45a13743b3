/* pt_analysis.cpp - tests on a control mesh: box, planarity, straight rows
 * and columns, closure, collapsed edges, and the surface flags they give. */
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "pt_mesh.h"
#include "pt_patch.h"
#include "sf_props.h"

namespace {

// Answers geometric questions about a grid of control points, plain (three doubles) or rational
// (four, the weight last), stored with u running fastest. Mesh hides the two layouts behind
// projected points, and the box, planarity, straightness, closure and collapsed-edge tests build
// on it or on the shared box_of loop. pt_set_mesh_flags gathers the answers into surface flags for
// a primitive. Nothing is kept between calls, and a point whose weight is too near zero to project
// makes most tests answer false.
constexpr CtDouble kTiny = 1e-10;

/* Reads the points of a mesh as Cartesian points. */
struct Mesh {
  CtBoolean rational;
  CtNat32 nu, nv;
  const CtDouble *points;

  // The index is widened to size_t before it is multiplied, so large meshes do not wrap at 32
  // bits.
  const CtDouble *at(CtNat32 i, CtNat32 j) const {
    return points + (rational ? 4 : 3) * ((size_t)i + (size_t)nu * j);
  }
  /* The projected point; false when its weight is below 1e-10 in size. */
  bool get(CtNat32 i, CtNat32 j, CtDouble out[3]) const {
    const CtDouble *p = at(i, j);
    if (!rational) {
      std::copy(p, p + 3, out);
      return true;
    }
    if (std::fabs(p[3]) < kTiny) return false;
    for (int c = 0; c < 3; c++) out[c] = p[c] / p[3];
    return true;
  }
  bool equal(CtNat32 i0, CtNat32 j0, CtNat32 i1, CtNat32 j1) const {
    return rational ? pt_hpoints_equal(at(i0, j0), at(i1, j1), kTiny)
                    : pt_points_equal(at(i0, j0), at(i1, j1), kTiny);
  }
};

/* Widens the box by the points got through get(index, out weight). */
template <typename Get>
bool box_of(CtBoolean rational, CtNat32 count, Get get, CtFloat box[6]) {
  bool started = false, mixed = false, positive = true;
  CtDouble lo[3], hi[3];
  for (CtNat32 n = 0; n < count; n++) {
    const CtDouble *p = get(n);
    CtDouble q[3] = {p[0], p[1], p[2]};
    // Checked before the weight is looked at, so one NaN or infinite value refuses the whole box,
    // even at a point that would be skipped for its tiny weight.
    for (int c = 0; c < (rational ? 4 : 3); c++)
      if (!std::isfinite(p[c])) return false;
    if (rational) {
      if (std::fabs(p[3]) < kTiny) continue;
      for (double &c : q) c /= p[3];
    }
    // Tested after the division, which can itself overflow: 1e300 over a weight of 1e-9 becomes
    // infinite and is refused here.
    for (double c : q)
      if (!(std::fabs(c) <= FLT_MAX)) return false; /* beyond what the box's floats hold */
    if (!started) {
      started = true;
      positive = !rational || p[3] > 0;
      std::copy(q, q + 3, lo);
      std::copy(q, q + 3, hi);
      continue;
    }
    // The sign is compared with that of the first point used; all weights negative is as good as
    // all positive, since the projection cancels the sign.
    if (rational && (p[3] > 0) != positive) mixed = true;
    for (int c = 0; c < 3; c++) {
      if (q[c] < lo[c])
        lo[c] = q[c];
      else if (q[c] > hi[c])
        hi[c] = q[c];
    }
  }
  if (!started) return false;
  for (int c = 0; c < 3; c++) {
    // With weights of both signs the projected points no longer bound the surface, so each axis is
    // widened to a range symmetric about zero: -1 to 3 becomes -3 to 3.
    if (mixed) {
      CtDouble m = std::max(std::fabs(lo[c]), std::fabs(hi[c]));
      lo[c] = -m;
      hi[c] = m;
    }
  }
  const SfBox held = sf_box_holding(lo, hi);
  std::copy(held.b, held.b + 6, box);
  return true;
}

/* Whether every line of points (along u when rows) is straight. */
bool lines_straight(const Mesh &m, bool rows) {
  const CtNat32 length = rows ? m.nu : m.nv, lines = rows ? m.nv : m.nu;
  // Two points always lie on a line, so such a direction is straight without reading any point or
  // weight.
  if (length == 2) return true;
  auto get = [&](CtNat32 line, CtNat32 k, CtDouble out[3]) {
    return rows ? m.get(k, line, out) : m.get(line, k, out);
  };
  bool counted = false;
  for (CtNat32 line = 0; line < lines; line++) {
    CtDouble f[3], l[3], d[3], p[3];
    if (!get(line, 0, f) || !get(line, length - 1, l)) return false;
    for (int c = 0; c < 3; c++) d[c] = l[c] - f[c];
    CtDouble size = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Ends that coincide give no direction to measure against, so the line is passed over. If this
    // happens to every line, counted stays false and the mesh is not called straight.
    if (size < kTiny) continue;
    for (double &c : d) c /= size;
    for (CtNat32 k = 1; k + 1 < length; k++)
      if (!get(line, k, p) || !pt_collinear(p, f, d)) return false;
    counted = true;
  }
  return counted;
}

} // namespace

// One sign throughout keeps the rational denominator, a blend of the weights, away from zero. The
// test is written as a negated comparison so that a NaN weight fails it too.
bool pt_weights_one_signed(size_t count, size_t stride, const CtDouble points[]) {
  bool positive = false;
  for (size_t n = 0; n < count; n++) {
    const CtDouble w = points[stride * n + stride - 1];
    if (!(std::fabs(w) >= kTiny)) return false;
    if (n == 0)
      positive = w > 0;
    else if ((w > 0) != positive)
      return false;
  }
  return true;
}

bool pt_mesh_box(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[],
                 CtFloat box[6]) {
  const size_t stride = rational ? 4 : 3;
  return box_of(
      rational, nu * nv, [&](CtNat32 n) { return points + stride * n; }, box);
}

// Bounds the patch by its Bezier control points rather than its own, because with an arbitrary
// basis the surface need not stay inside the hull of the given points.
bool pt_bicubic_box(const PtBiCubicPatch *patch, CtFloat box[6]) {
  const CtDouble *points = pt_patch_points4(&patch->head);
  if (!points) return false;
  /* Basis function c is m[c] t^3 + m[4 + c] t^2 + m[8 + c] t + m[12 + c];
   * bezier[c][k] is its k-th Bernstein coefficient. */
  auto bernstein = [](const CtDouble m[16], CtDouble bezier[4][4]) {
    for (int c = 0; c < 4; c++) {
      const CtDouble a3 = m[c], a2 = m[4 + c], a1 = m[8 + c], a0 = m[12 + c];
      bezier[c][0] = a0;
      // For the basis function t (a1 = 1, the rest 0) the four coefficients come out as 0, 1/3,
      // 2/3 and 1; for t^3 they are 0, 0, 0 and 1.
      bezier[c][1] = a0 + a1 / 3;
      bezier[c][2] = a0 + 2 * a1 / 3 + a2 / 3;
      bezier[c][3] = a0 + a1 + a2 + a3;
    }
  };
  CtDouble bu[4][4], bv[4][4];
  bernstein(patch->mu, bu);
  bernstein(patch->mv, bv);
  const bool rational = (patch->head.flags & PT_RATIONAL) != 0;
  const int width = rational ? 4 : 3;
  CtDouble form[16 * 4] = {};
  // Source points are read four doubles apart whether or not the patch is rational, while form is
  // packed by width, the stride box_of's getter uses.
  for (int l = 0; l < 4; l++)
    for (int k = 0; k < 4; k++)
      for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++)
          for (int c = 0; c < width; c++)
            form[width * (k + 4 * l) + c] += bu[i][k] * bv[j][l] * points[4 * (i + 4 * j) + c];
  return box_of(
      rational, 16, [&](CtNat32 n) { return form + width * n; }, box);
}

bool pt_mesh_box_shared(CtBoolean rational, CtNat32 nu, CtNat32 nv, CtDouble *const points[],
                        CtFloat box[6]) {
  return box_of(
      rational, nu * nv, [&](CtNat32 n) { return points[n]; }, box);
}

// The tolerance grows with the coordinates: with e = 1e-10 it is about 1e-10 near zero and 2e-7
// near 1000. NaN compares unequal.
bool pt_points_equal(const CtDouble a[3], const CtDouble b[3], CtDouble e) {
  for (int c = 0; c < 3; c++)
    if (!(std::fabs(a[c] - b[c]) < e * (std::fabs(a[c]) + std::fabs(b[c]) + 1))) return false;
  return true;
}

// Compares positions, not weights: (2, 4, 6, 2) equals (1, 2, 3, 1). A point with a near-zero
// weight equals nothing, itself included.
bool pt_hpoints_equal(const CtDouble a[4], const CtDouble b[4], CtDouble e) {
  if (std::fabs(a[3]) < e || std::fabs(b[3]) < e) return false;
  const CtDouble p[3] = {a[0] / a[3], a[1] / a[3], a[2] / a[3]};
  const CtDouble q[3] = {b[0] / b[3], b[1] / b[3], b[2] / b[3]};
  return pt_points_equal(p, q, e);
}

// Sums the cross products of the four triangles around the centroid, giving a normal of twice the
// area: a unit square yields length 2. A twisted quad still gets a plane, so flatness is for the
// caller to test; false means the corners span no area.
bool pt_quad_plane(const CtDouble p[4][3], CtDouble plane[4]) {
  CtDouble c[3], n[3] = {0, 0, 0};
  for (int k = 0; k < 3; k++) c[k] = (p[0][k] + p[1][k] + p[2][k] + p[3][k]) / 4;
  for (int e = 0; e < 4; e++) {
    const CtDouble *a = p[e], *b = p[(e + 1) % 4];
    const CtDouble x[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
    const CtDouble y[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
    n[0] += x[1] * y[2] - x[2] * y[1];
    n[1] += x[2] * y[0] - x[0] * y[2];
    n[2] += x[0] * y[1] - x[1] * y[0];
  }
  CtDouble size = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (size <= 1e-15) return false;
  for (int k = 0; k < 3; k++) plane[k] = n[k] / size;
  plane[3] = -(plane[0] * c[0] + plane[1] * c[1] + plane[2] * c[2]);
  return true;
}

bool pt_mesh_planar(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[]) {
  const Mesh m{rational, nu, nv, points};
  CtDouble corners[4][3], plane[4];
  if (!m.get(0, 0, corners[0]) || !m.get(nu - 1, 0, corners[1]) ||
      !m.get(nu - 1, nv - 1, corners[2]) || !m.get(0, nv - 1, corners[3]))
    return false;
  if (!pt_quad_plane(corners, plane)) return false;
  // Relative to the plane's distance from the origin: 1e-4 for a plane a million units away, never
  // below 1e-10.
  const CtDouble tolerance = std::max(std::fabs(plane[3]) * kTiny, kTiny);
  // The last point can be left out: it is the corner opposite point 0, and the plane from
  // pt_quad_plane lies equally far from opposite corners.
  for (CtNat32 n = 0; n + 1 < nu * nv; n++) {
    CtDouble p[3];
    if (!m.get(n % nu, n / nu, p)) return false;
    if (!(std::fabs(plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3]) < tolerance))
      return false;
  }
  return true;
}

// n must be a unit vector, for then s - t is the squared distance from the line. With p - q = (3,
// 4, 0) and n = (1, 0, 0) it is 25 - 9 = 16, a distance of 4. The 1e-20 is 1e-10 squared for the
// same reason.
bool pt_collinear(const CtDouble p[3], const CtDouble q[3], const CtDouble n[3]) {
  const CtDouble v[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  const CtDouble s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const CtDouble d = v[0] * n[0] + v[1] * n[1] + v[2] * n[2], t = d * d;
  return std::fabs(s - t) < (std::fabs(s) + std::fabs(t) + 1) * 1e-20;
}

bool pt_mesh_rows_straight(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[]) {
  return lines_straight(Mesh{rational, nu, nv, points}, true);
}

bool pt_mesh_columns_straight(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[]) {
  return lines_straight(Mesh{rational, nu, nv, points}, false);
}

bool pt_mesh_closed_u(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[]) {
  const Mesh m{rational, nu, nv, points};
  for (CtNat32 j = 0; j < nv; j++)
    if (!m.equal(0, j, nu - 1, j)) return false;
  return true;
}

bool pt_mesh_closed_v(CtBoolean rational, CtNat32 nu, CtNat32 nv, const CtDouble points[]) {
  const Mesh m{rational, nu, nv, points};
  for (CtNat32 i = 0; i < nu; i++)
    if (!m.equal(i, 0, i, nv - 1)) return false;
  return true;
}

CtSurfFlag pt_mesh_degenerate_edges(CtBoolean rational, CtNat32 nu, CtNat32 nv,
                                    const CtDouble points[]) {
  const Mesh m{rational, nu, nv, points};
  // Every edge is presumed collapsed, and loses its flag at the first point that differs from the
  // edge's first.
  CtSurfFlag bits = 15;
  for (CtNat32 i = 0; i < nu; i++) {
    if (!m.equal(i, 0, 0, 0)) bits &= ~CV_SURF_FLAG_V_MIN_SINGULARITY;
    if (!m.equal(i, nv - 1, 0, nv - 1)) bits &= ~CV_SURF_FLAG_V_MAX_SINGULARITY;
  }
  for (CtNat32 j = 0; j < nv; j++) {
    if (!m.equal(nu - 1, j, nu - 1, 0)) bits &= ~CV_SURF_FLAG_U_MAX_SINGULARITY;
    if (!m.equal(0, j, 0, 0)) bits &= ~CV_SURF_FLAG_U_MIN_SINGULARITY;
  }
  return bits;
}

CtStatus pt_set_mesh_flags(CtPrim prim, CtBoolean rational, CtNat32 nu, CtNat32 nv,
                           const CtDouble points[], CtSurfFlag mask) {
  CtSurfFlag flags = pt_mesh_planar(rational, nu, nv, points) ? CV_SURF_FLAG_PLANAR : 0;
  // Straightness is looked at only when closure was not asked for or not found, so a direction
  // never gets both its closed and its linear flag here.
  if ((mask & CV_SURF_FLAG_U_CLOSED) && pt_mesh_closed_u(rational, nu, nv, points))
    flags |= CV_SURF_FLAG_U_CLOSED;
  else if (pt_mesh_rows_straight(rational, nu, nv, points))
    flags |= CV_SURF_FLAG_U_LINEAR;
  if ((mask & CV_SURF_FLAG_V_CLOSED) && pt_mesh_closed_v(rational, nu, nv, points))
    flags |= CV_SURF_FLAG_V_CLOSED;
  else if (pt_mesh_columns_straight(rational, nu, nv, points))
    flags |= CV_SURF_FLAG_V_LINEAR;
  if (mask & 15) flags |= pt_mesh_degenerate_edges(rational, nu, nv, points);
  return CvPrimitiveSetSurfaceFlags(prim, flags, mask);
}
