/* pt_eval.cpp - points and first derivatives of the patch classes.
 *
 * Every evaluator sums homogeneous control points (X, Y, Z, W), W = 1 when
 * not rational. A rational patch's point is (X, Y, Z) / W and a derivative
 * follows the quotient rule dP = (dH.xyz - dH.w P) / W; a non-rational one
 * ignores W. A rational patch is summed about its heaviest control point
 * in reach (the sums hold each point less that one, the one itself adding
 * only its weight): a weight far above the others (1e30 beside 1) would
 * otherwise swamp the others' share of the sums, and the derivatives,
 * short as they then are, would be rounding noise of the heavy point's
 * terms rather than the surface's directions. An evaluation that cannot get its memory (the homogeneous
 * view, or basis values of a very high order) answers
 * CV_STATUS_ERROR_MEMORY with a zero point. */
#include <cmath>
#include <cstring>

#include "pt_bspline.h"
#include "pt_eval.h"
#include "pt_patch.h"

namespace {

struct Sums {
  CtDouble h[4], hu[4], hv[4];
};

void add(CtDouble to[4], CtDouble f, const CtDouble p[4]) {
  for (int c = 0; c < 4; c++) to[c] += f * p[c];
}

/* The point the sums of a rational patch are taken about: its heaviest
 * control point in reach (none for a non-rational one, summed as it is). */
struct Origin {
  const CtDouble *point = nullptr;
  CtDouble at[3] = {0, 0, 0};

  /* Offers a control point in reach of the parameters. */
  void offer(const CtDouble p[4]) {
    if (!point || std::fabs(p[3]) > std::fabs(point[3])) point = p;
  }
  /* Fixes the origin once every point in reach is offered. */
  void fix() {
    if (point && point[3] != 0)
      for (int c = 0; c < 3; c++) at[c] = point[c] / point[3];
    else
      point = nullptr;
  }
};

/* add() of a control point, less the origin. */
void add_point(CtDouble to[4], CtDouble f, const CtDouble p[4], const Origin &o) {
  if (!o.point) {
    add(to, f, p);
    return;
  }
  if (p != o.point)
    for (int c = 0; c < 3; c++) to[c] += f * (p[c] - p[3] * o.at[c]);
  to[3] += f * p[3];
}

/* The point and (when du is given) the derivatives from the sums. */
void finish(const Sums &s, bool rational, const Origin &o, CtDouble p[3], CtDouble du[3],
            CtDouble dv[3]) {
  if (!rational) {
    memcpy(p, s.h, 3 * sizeof(CtDouble));
    if (du) {
      memcpy(du, s.hu, 3 * sizeof(CtDouble));
      memcpy(dv, s.hv, 3 * sizeof(CtDouble));
    }
    return;
  }
  const CtDouble w = s.h[3];
  CtDouble q[3]; /* the point less the origin */
  for (int c = 0; c < 3; c++) {
    q[c] = s.h[c] / w;
    p[c] = o.at[c] + q[c];
  }
  if (!du) return;
  for (int c = 0; c < 3; c++) {
    du[c] = (s.hu[c] - s.hu[3] * q[c]) / w;
    dv[c] = (s.hv[c] - s.hv[3] * q[c]) / w;
  }
}

CtStatus out_of_memory(CtDouble p[3], CtDouble du[3], CtDouble dv[3]) {
  for (int c = 0; c < 3; c++) {
    p[c] = 0;
    if (du) du[c] = dv[c] = 0;
  }
  return CV_STATUS_ERROR_MEMORY;
}

/* Basis values of one direction: order k at the parameter, and with
 * derivatives the order k - 1 values at the same span. */
struct Direction {
  CtInt32 span;
  CtDouble *full, *lower;
};

bool direction(PtBasisSpace &space, CtInt32 n, CtInt32 k, const CtDouble knots[], CtDouble t,
               bool derivs, Direction *d) {
  d->full = space.take(k);
  d->lower = derivs && k >= 2 ? space.take(k - 1) : nullptr;
  if (!d->full || (derivs && k >= 2 && !d->lower)) return false;
  if (d->lower) {
    pt_basis(n, k, knots, t, k - 1, nullptr, &d->span, d->lower);
    pt_basis(n, k, knots, t, k, d->lower, &d->span, d->full);
  } else {
    pt_basis(n, k, knots, t, k, nullptr, &d->span, d->full);
  }
  return true;
}

CtStatus bspline_eval(const PtBSplinePatch *b, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                      CtDouble dv[3]) {
  const PtPatch &head = b->head;
  const CtDouble *pts = pt_patch_points4(&head);
  const CtInt32 nu = head.nu, nv = head.nv, ku = b->ku, kv = b->kv;
  PtBasisSpace space;
  Direction U, V;
  if (!pts || !direction(space, nu, ku, b->knots_u, uv[0], du, &U) ||
      !direction(space, nv, kv, b->knots_v, uv[1], du, &V))
    return out_of_memory(p, du, dv);
  auto P = [&](CtInt32 i, CtInt32 j) { return pts + 4 * ((size_t)i + (size_t)nu * j); };
  const CtInt32 iu0 = U.span - ku + 1, jv0 = V.span - kv + 1;
  const bool rational = head.flags & PT_RATIONAL;
  Origin o;
  for (CtInt32 j = 0; rational && j < kv; j++)
    for (CtInt32 i = 0; i < ku; i++) o.offer(P(iu0 + i, jv0 + j));
  o.fix();
  Sums s{};
  for (CtInt32 j = 0; j < kv; j++) {
    CtDouble row[4] = {0, 0, 0, 0};
    for (CtInt32 i = 0; i < ku; i++) add_point(row, U.full[i], P(iu0 + i, jv0 + j), o);
    add(s.h, V.full[j], row);
  }
  if (du) {
    /* d/du: (k - 1) sum of N(i, k - 1) (P(i) - P(i - 1)) / (T[i + k - 1] - T[i]). */
    for (CtInt32 j = 0; ku >= 2 && j < kv; j++) {
      for (CtInt32 i = iu0 + 1; i <= U.span; i++) {
        CtDouble d = b->knots_u[i + ku - 1] - b->knots_u[i];
        if (std::fabs(d) < 1e-10) continue;
        CtDouble f = (ku - 1) * V.full[j] * U.lower[i - iu0 - 1] / d;
        add_point(s.hu, f, P(i, jv0 + j), o);
        add_point(s.hu, -f, P(i - 1, jv0 + j), o);
      }
    }
    for (CtInt32 i = 0; kv >= 2 && i < ku; i++) {
      for (CtInt32 j = jv0 + 1; j <= V.span; j++) {
        CtDouble d = b->knots_v[j + kv - 1] - b->knots_v[j];
        if (std::fabs(d) < 1e-10) continue;
        CtDouble f = (kv - 1) * U.full[i] * V.lower[j - jv0 - 1] / d;
        add_point(s.hv, f, P(iu0 + i, j), o);
        add_point(s.hv, -f, P(iu0 + i, j - 1), o);
      }
    }
  }
  finish(s, rational, o, p, du, dv);
  return 0;
}

/* The four cubic weights of a basis matrix at t, and their derivatives.
 * Past the middle each is summed in powers of s = 1 - t (exact there),
 * its coefficients those about t = 1: a weight vanishing at that end (a
 * Bezier (1 - t)^3, say) keeps its digits there instead of being the
 * rounding left from terms near 1, which a heavy control point's weight
 * would multiply into a point off the patch, even a negative weight. */
void cubic(const CtDouble m[16], CtDouble t, CtDouble b[4], CtDouble db[4]) {
  if (t <= 0.5) {
    for (int c = 0; c < 4; c++) {
      b[c] = ((m[c] * t + m[4 + c]) * t + m[8 + c]) * t + m[12 + c];
      db[c] = (3 * m[c] * t + 2 * m[4 + c]) * t + m[8 + c];
    }
    return;
  }
  const CtDouble s = 1 - t;
  for (int c = 0; c < 4; c++) {
    const CtDouble a3 = m[c], a2 = m[4 + c], a1 = m[8 + c], a0 = m[12 + c];
    /* The value and the first three derivatives (over 1!, 2!, 3!) at 1. */
    const CtDouble e0 = ((a3 + a2) + a1) + a0, e1 = (3 * a3 + 2 * a2) + a1, e2 = 3 * a3 + a2;
    b[c] = ((-a3 * s + e2) * s - e1) * s + e0;
    db[c] = (3 * a3 * s - 2 * e2) * s + e1;
  }
}

CtStatus bicubic_eval(const PtBiCubicPatch *b, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                      CtDouble dv[3]) {
  const CtDouble *pts = pt_patch_points4(&b->head);
  if (!pts) return out_of_memory(p, du, dv);
  CtDouble bu[4], dbu[4], bv[4], dbv[4];
  cubic(b->mu, uv[0], bu, dbu);
  cubic(b->mv, uv[1], bv, dbv);
  const bool rational = b->head.flags & PT_RATIONAL;
  Origin o;
  for (int i = 0; rational && i < 16; i++) o.offer(pts + 4 * i);
  o.fix();
  Sums s{};
  for (int j = 0; j < 4; j++) {
    CtDouble row[4] = {0, 0, 0, 0}, drow[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; i++) {
      add_point(row, bu[i], pts + 4 * (i + 4 * j), o);
      if (du) add_point(drow, dbu[i], pts + 4 * (i + 4 * j), o);
    }
    add(s.h, bv[j], row);
    if (du) {
      add(s.hu, bv[j], drow);
      add(s.hv, dbv[j], row);
    }
  }
  finish(s, rational, o, p, du, dv);
  return 0;
}

/* The patch at uv; with Mirrored, the directions in mirrored (bit 0 u,
 * bit 1 v) take the patch with its corners swapped across them, whose
 * parameter t is the patch's 1 - t. */
template <bool Mirrored = false>
CtStatus bilinear_eval(const PtBiLinearPatch *b, const CtDouble uv[2], CtDouble p[3],
                       CtDouble du[3], CtDouble dv[3], CtNat8 mirrored = 0) {
  const CtDouble *pts = pt_patch_points4(&b->head);
  if (!pts) return out_of_memory(p, du, dv);
  const CtDouble u = uv[0], v = uv[1];
  Origin o;
  for (int i = 0; (b->head.flags & PT_RATIONAL) && i < 4; i++) o.offer(pts + 4 * i);
  o.fix();
  /* The corners less the origin. */
  CtDouble corner[4][4];
  for (int i = 0; i < 4; i++) {
    for (int c = 0; c < 4; c++) corner[i][c] = 0;
    add_point(corner[i], 1, pts + 4 * (Mirrored ? i ^ (mirrored & 3) : i), o);
  }
  const CtDouble *p00 = corner[0], *p10 = corner[1], *p01 = corner[2], *p11 = corner[3];
  Sums s{};
  CtDouble low[4], high[4];
  for (int c = 0; c < 4; c++) {
    low[c] = (1 - u) * p00[c] + u * p10[c];
    high[c] = (1 - u) * p01[c] + u * p11[c];
    s.h[c] = (1 - v) * low[c] + v * high[c];
    s.hu[c] = (1 - v) * (p10[c] - p00[c]) + v * (p11[c] - p01[c]);
    s.hv[c] = high[c] - low[c];
  }
  /* Always the quotient rule: W = 1 for non-rational points. */
  CtDouble q[3], qu[3], qv[3];
  finish(s, true, o, q, qu, qv);
  memcpy(p, q, sizeof q);
  if (du) {
    memcpy(du, qu, sizeof qu);
    memcpy(dv, qv, sizeof qv);
  }
  return 0;
}

/* The sub-patch holding (u, v) and its local parameters; outside the
 * mesh's range the nearest cell of the grid is used. */
const PtPatch *mesh_cell(const PtMesh *m, const CtDouble uv[2], CtDouble local[2],
                         CtDouble scale[2]) {
  const CtInt32 nu = m->head.nu, nv = m->head.nv;
  scale[0] = nu / (m->umax - m->umin);
  scale[1] = nv / (m->vmax - m->vmin);
  CtInt32 iu = (CtInt32)((uv[0] - m->umin) * scale[0]);
  CtInt32 iv = (CtInt32)((uv[1] - m->vmin) * scale[1]);
  iu = iu < 0 ? 0 : iu >= nu ? nu - 1 : iu;
  iv = iv < 0 ? 0 : iv >= nv ? nv - 1 : iv;
  local[0] = (uv[0] - (m->umin + iu / scale[0])) * scale[0];
  local[1] = (uv[1] - (m->vmin + iv / scale[1])) * scale[1];
  return m->subs[iu + nu * iv];
}

} // namespace

CtStatus pt_bspline_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]) {
  return bspline_eval(static_cast<const PtBSplinePatch *>(data), uv, p, nullptr, nullptr);
}
CtStatus pt_bspline_derivs1(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                            CtDouble dv[3]) {
  return bspline_eval(static_cast<const PtBSplinePatch *>(data), uv, p, du, dv);
}
CtStatus pt_bicubic_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]) {
  return bicubic_eval(static_cast<const PtBiCubicPatch *>(data), uv, p, nullptr, nullptr);
}
CtStatus pt_bicubic_derivs1(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                            CtDouble dv[3]) {
  return bicubic_eval(static_cast<const PtBiCubicPatch *>(data), uv, p, du, dv);
}
CtStatus pt_bilinear_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]) {
  return bilinear_eval(static_cast<const PtBiLinearPatch *>(data), uv, p, nullptr, nullptr);
}
CtStatus pt_bilinear_derivs1(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                             CtDouble dv[3]) {
  return bilinear_eval(static_cast<const PtBiLinearPatch *>(data), uv, p, du, dv);
}

CtStatus pt_derivs1_mirrored(CtSurfDerivs1Func evaluator, CtPointer data, const CtDouble uv[2],
                             CtNat8 mirrored, CtDouble p[3], CtDouble du[3], CtDouble dv[3]) {
  if (evaluator != pt_bilinear_derivs1) return CV_STATUS_ERROR_ARGUMENT;
  return bilinear_eval<true>(static_cast<const PtBiLinearPatch *>(data), uv, p, du, dv, mirrored);
}

CtStatus pt_mesh_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]) {
  const auto *m = static_cast<const PtMesh *>(data);
  CtDouble local[2], scale[2];
  const PtPatch *sub = mesh_cell(m, uv, local, scale);
  return m->ops->point((CtPointer)sub, local, p);
}

CtStatus pt_mesh_derivs1(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble du[3],
                         CtDouble dv[3]) {
  const auto *m = static_cast<const PtMesh *>(data);
  CtDouble local[2], scale[2];
  const PtPatch *sub = mesh_cell(m, uv, local, scale);
  CtStatus status = m->ops->derivs1((CtPointer)sub, local, p, du, dv);
  for (int c = 0; c < 3; c++) {
    du[c] *= scale[0];
    dv[c] *= scale[1];
  }
  return status;
}
