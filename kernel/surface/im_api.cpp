/* im_api.cpp - the implicit-primitive API: surface primitives of the
 * implicit classes built from points, axes and radii, and their sections
 * (part of a turn; for the sphere and the torus part of v too).
 *
 * A constructor fills the instance, wraps it as a surface primitive and
 * writes what faceting and the renderers read: the uv rectangle, the world
 * box, the periods, the surface flags and the generator-curve counts. The
 * statuses of those writes are not reported: the primitive stands without
 * them. A section that fails leaves the primitive as it was. */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "cv_implicit.h"
#include "facet/fa_frame.h"
#include "core/ss_data.h"
#include "im_vars.h"
#include "sf_props.h"
#include "interp/ss_journ.h"

namespace {

constexpr CtDouble kTiny = 1e-10;

CtDouble length(const CtDouble a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

/* Whether x is a number a float holds (false for NaN and the infinities):
 * the world box, the facets and the renderers carry floats. */
bool in_range(CtDouble x) { return std::fabs(x) <= FLT_MAX; }

bool in_range(const CtDouble p[3]) { return in_range(p[0]) && in_range(p[1]) && in_range(p[2]); }

/* Whether the box reaching reach (>= 0) from p each way is in range. */
bool box_in_range(const CtDouble p[3], CtDouble reach) {
  for (int k = 0; k < 3; k++)
    if (!in_range(p[k]) || !in_range(std::fabs(p[k]) + reach)) return false;
  return true;
}

/* The unit vector of b - a and its length; false when shorter than kTiny,
 * or when a point or the length is out of range. */
bool unit_between(const CtDouble a[3], const CtDouble b[3], CtDouble w[3], CtDouble *h) {
  if (!in_range(a) || !in_range(b)) return false;
  for (int k = 0; k < 3; k++) w[k] = b[k] - a[k];
  *h = length(w);
  if (!(*h >= kTiny) || !in_range(*h)) return false;
  for (int k = 0; k < 3; k++) w[k] /= *h;
  return true;
}

/* The direction of a, of any finite length (scaled first, so that a long
 * vector does not overflow); false when shorter than kTiny. */
bool unit(const CtDouble a[3], CtDouble w[3]) {
  if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(a[2])) return false;
  const CtDouble m = std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2])});
  if (length(a) < kTiny) return false;
  for (int k = 0; k < 3; k++) w[k] = a[k] / m;
  const CtDouble l = length(w);
  for (int k = 0; k < 3; k++) w[k] /= l;
  return true;
}

/* A box in doubles; the primitive's box of floats holds it. */
struct Extent {
  CtDouble lo[3], hi[3];
};

/* The box of the circle of centre p, unit axis n and radius r. */
Extent circle_box(const CtDouble p[3], const CtDouble n[3], CtDouble r) {
  Extent box;
  for (int i = 0; i < 3; i++) {
    CtDouble reach = r * std::sqrt(std::max(0.0, 1 - n[i] * n[i]));
    box.lo[i] = p[i] - reach;
    box.hi[i] = p[i] + reach;
  }
  return box;
}

/* The box swept along d. */
Extent swept(Extent box, const CtDouble d[3]) {
  for (int i = 0; i < 3; i++) {
    box.lo[i] = std::min(box.lo[i], box.lo[i] + d[i]);
    box.hi[i] = std::max(box.hi[i], box.hi[i] + d[i]);
  }
  return box;
}

Extent united(Extent a, const Extent &b) {
  for (int i = 0; i < 3; i++) {
    a.lo[i] = std::min(a.lo[i], b.lo[i]);
    a.hi[i] = std::max(a.hi[i], b.hi[i]);
  }
  return a;
}

/* What the common constructor tail writes. */
struct Shape {
  SfRect rect;
  Extent box;
  CtDouble u_period, v_period; /* negative: not written */
  CtSurfFlag flags;
  CtSurfFlag singularities; /* written when touch_singularities */
  bool touch_singularities;
  CtNat32 nu, nv;
};

/* Refuses (555) a point or axis given, or a number, that is not finite. */
bool not_finite(CtString who, std::initializer_list<const CtDouble *> points,
                std::initializer_list<CtDouble> numbers) {
  for (const CtDouble *p : points)
    if (ss_finite_doubles(who, p, 3)) return true;
  return ss_finite(who, numbers) != 0;
}

CtPrim wrap(ImClass c, ImInstance *in, const Shape &s) {
  if (!in) return nullptr;
  CtPrim prim = CvPrimitiveCreateSurface(im_class(c), in);
  if (!prim) {
    im_destroy(in);
    return nullptr;
  }
  sf_write(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, s.rect);
  sf_write(prim, CV_PROP_PRIM_BOUNDS, sf_box_holding(s.box.lo, s.box.hi));
  if (s.u_period >= 0) sf_write(prim, CV_PROP_PRIM_U_PERIOD, s.u_period);
  if (s.v_period >= 0) sf_write(prim, CV_PROP_PRIM_V_PERIOD, s.v_period);
  CvPrimitiveSetSurfaceFlags(prim, s.flags, s.flags);
  if (s.touch_singularities) CvPrimitiveSetSurfaceFlags(prim, s.singularities, 15);
  sf_write(prim, CV_PROP_PRIM_NU, s.nu);
  sf_write(prim, CV_PROP_PRIM_NV, s.nv);
  return prim;
}

/* The instance of a surface primitive of an implicit class with this kind. */
ImInstance *instance_of(CtPrim prim, CtNat8 kind) {
  if (!prim || !im_state) return nullptr;
  CtSurfClass cls;
  CtPointer data;
  if (sf_read(prim, CV_PROP_PRIM_SURF_CLASS, &cls) || sf_read(prim, CV_PROP_PRIM_SURF_DATA, &data))
    return nullptr;
  if (!cls || !data) return nullptr;
  bool ours = false;
  for (int c = 0; c < IM_CLASSES; c++) ours |= cls == im_state->cls[c];
  if (!ours) return nullptr;
  auto *in = static_cast<ImInstance *>(data);
  return in->kind == kind ? in : nullptr;
}

/* x less the whole turns that bring it into (0, 1], for x above 1; at
 * once rather than a turn at a time, and as exactly: x - floor(x) loses
 * nothing, and a whole number of turns (every double from 2^53 up) is 1. */
CtDouble turns_into_one(CtDouble x) {
  const CtDouble f = x - std::floor(x);
  return f == 0 ? 1.0 : f;
}

/* Turns U towards the start point (away from it with flag) and restricts
 * u to the sweep in degrees; false, with nothing changed, when the start
 * point lies on the axis or the sweep is not a finite angle. */
bool section_angle(CtPrim prim, ImInstance *in, const CtDouble start[3], CtDouble sweep,
                   CtBoolean flag) {
  if (!std::isfinite(sweep) || !start || !in_range(start)) return false;
  FaFrame frame;
  memcpy(frame.origin, in->o, sizeof frame.origin);
  memcpy(frame.u, in->u, sizeof frame.u);
  memcpy(frame.v, in->v, sizeof frame.v);
  memcpy(frame.w, in->w, sizeof frame.w);
  if (!fa_frame_set_axis_from_points(&frame, start, flag)) return false;
  memcpy(in->u, frame.u, sizeof in->u);
  memcpy(in->v, frame.v, sizeof in->v);
  SfRect rect;
  sf_read(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, &rect);
  CtDouble s = sweep / 360;
  if (std::fabs(sweep) < kTiny) {
    rect.r[0] = rect.r[1] = 0;
  } else if (std::fabs(std::fabs(s) - 1) < (std::fabs(s) + 2) * kTiny) {
    rect.r[0] = 0, rect.r[1] = 1;
  } else if (s > 0) {
    if (s > 1) s = turns_into_one(s);
    rect.r[0] = 0, rect.r[1] = std::min(s, 1.0);
  } else {
    if (s < -1) s = s - std::floor(s) - 1; /* whole turns up into [-1, 0) */
    rect.r[0] = std::max(s + 1, 0.0), rect.r[1] = 1;
  }
  sf_write(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, rect);
  CtDouble q = rect.r[1] - rect.r[0];
  bool closed = std::fabs(q - 1) < (std::fabs(q) + 2) * kTiny;
  sf_write(prim, CV_PROP_PRIM_U_PERIOD, closed ? q : 0.0);
  CvPrimitiveSetSurfaceFlags(prim, closed ? CV_SURF_FLAG_U_CLOSED : 0, CV_SURF_FLAG_U_CLOSED);
  return true;
}

CtStatus section_simple(CtPrim prim, CtNat8 kind, const CtDouble start[3], CtDouble sweep) {
  ImInstance *in = instance_of(prim, kind);
  if (!in || !section_angle(prim, in, start, sweep, CV_FALSE)) return CV_STATUS_ERROR_ARGUMENT;
  return 0;
}

/* The pole bits of an open end of a radial profile: 1 (V min) when r0 is
 * 0, 4 (V max) when r1 is; false when a radius is negative. */
bool pole_bits(CtDouble r0, CtDouble r1, CtSurfFlag *g) {
  if (std::fabs(r0) < kTiny) {
    *g = CV_SURF_FLAG_V_MIN_SINGULARITY;
    return r1 >= 0;
  }
  if (r0 < 0) return false;
  if (std::fabs(r1) < kTiny) {
    *g = CV_SURF_FLAG_V_MAX_SINGULARITY;
    return true;
  }
  *g = 0;
  return r1 >= 0;
}

/* A cylinder carrying another kind (an equal-radius cone or paraboloid). */
CtPrim cylinder_of_kind(const CtDouble p0[3], const CtDouble p1[3], CtDouble r, CtNat8 kind) {
  CtPrim prim = CvPrimitiveCreateCylinder(p0, p1, r);
  if (prim) instance_of(prim, IM_KIND_CYLINDER)->kind = kind;
  return prim;
}

/* The v of a sphere section height and whether it is a pole. */
CtDouble sphere_v(CtDouble h, CtDouble r, bool *pole) {
  CtDouble t = (std::fabs(r) + std::fabs(h) + 1) * kTiny;
  *pole = true;
  if (h < -r || std::fabs(h + r) < t) return 0;
  if (h > r || std::fabs(h - r) < t) return 1;
  *pole = false;
  return std::acos(-h / r) / M_PI;
}

constexpr CtSurfFlag kRevolved =
    CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_LINEAR | CV_SURF_FLAG_UV_PLANAR;

} // namespace

SS_JOURNALLED(CtPrim, CvPrimitiveCreateSphere, (const CtDouble centre[3], CtDouble r), centre, r) {
  if (not_finite("CvPrimitiveCreateSphere", {centre}, {r})) return nullptr;
  if (!(r >= kTiny) || !box_in_range(centre, r)) return nullptr;
  const CtDouble w[3] = {0, 0, 1};
  Shape s{{{0, 1, 0, 1}},
          {},
          1.0,
          -1,
          CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_UV_PLANAR,
          CV_SURF_FLAG_V_MIN_SINGULARITY | CV_SURF_FLAG_V_MAX_SINGULARITY,
          true,
          8,
          8};
  for (int i = 0; i < 3; i++) {
    s.box.lo[i] = centre[i] - r;
    s.box.hi[i] = centre[i] + r;
  }
  return wrap(IM_SPHERE, im_instance_create(IM_SPHERE, centre, w, &r), s);
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateCylinder,
              (const CtDouble p0[3], const CtDouble p1[3], CtDouble r), p0, p1, r) {
  if (not_finite("CvPrimitiveCreateCylinder", {p0, p1}, {r})) return nullptr;
  CtDouble w[3], h;
  if (!(r >= kTiny) || !unit_between(p0, p1, w, &h) || !box_in_range(p0, r) || !box_in_range(p1, r))
    return nullptr;
  const CtDouble d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  Shape s{{{0, 1, 0, h}}, swept(circle_box(p0, w, r), d), 1.0, -1, kRevolved, 0, false, 8, 2};
  return wrap(IM_CYLINDER, im_instance_create(IM_CYLINDER, p0, w, &r), s);
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateCone,
              (const CtDouble p0[3], const CtDouble p1[3], CtDouble r0, CtDouble r1), p0, p1, r0,
              r1) {
  if (not_finite("CvPrimitiveCreateCone", {p0, p1}, {r0, r1})) return nullptr;
  if (!in_range(r0) || !in_range(r1)) return nullptr;
  if (std::fabs(r0 - r1) < (std::fabs(r1) + std::fabs(r0) + 1) * kTiny)
    return cylinder_of_kind(p0, p1, r0, IM_KIND_CONE);
  CtSurfFlag g;
  CtDouble w[3], h;
  if (!pole_bits(r0, r1, &g) || !unit_between(p0, p1, w, &h) || !box_in_range(p0, r0) ||
      !box_in_range(p1, r1))
    return nullptr;
  CtDouble e = r1 - r0, k = r0 * h / e, angle = std::atan2(std::fabs(e), h);
  const CtDouble apex[3] = {p0[0] - k * w[0], p0[1] - k * w[1], p0[2] - k * w[2]};
  if (!in_range(apex) || !in_range(k + h)) return nullptr;
  Shape s{{{0, 1, k, k + h}},
          united(circle_box(p0, w, r0), circle_box(p1, w, r1)),
          1.0,
          -1,
          kRevolved,
          g,
          g != 0,
          8,
          2};
  ImInstance *in = im_instance_create(IM_CONE, apex, w, &angle);
  CtPrim prim = wrap(IM_CONE, in, s);
  if (prim && e < 0) in->reversed = 1;
  return prim;
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateTorus,
              (const CtDouble centre[3], const CtDouble axis[3], CtDouble a, CtDouble b), centre,
              axis, a, b) {
  if (not_finite("CvPrimitiveCreateTorus", {centre, axis}, {a, b})) return nullptr;
  CtDouble w[3];
  if (!(a >= kTiny) || !(b >= kTiny) || !unit(axis, w) || !box_in_range(centre, 2 * a + b))
    return nullptr;
  const CtDouble low[3] = {centre[0] - a * w[0], centre[1] - a * w[1], centre[2] - a * w[2]};
  const CtDouble rise[3] = {2 * a * w[0], 2 * a * w[1], 2 * a * w[2]};
  Shape s{{{0, 1, 0, 1}},
          swept(circle_box(low, w, a + b), rise),
          1.0,
          1.0,
          CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_CLOSED | CV_SURF_FLAG_UV_PLANAR,
          0,
          false,
          8,
          8};
  const CtDouble params[2] = {a, b};
  return wrap(IM_TORUS, im_instance_create(IM_TORUS, centre, w, params), s);
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateDisk,
              (const CtDouble centre[3], const CtDouble normal[3], CtDouble ri, CtDouble ro),
              centre, normal, ri, ro) {
  if (not_finite("CvPrimitiveCreateDisk", {centre, normal}, {ri, ro})) return nullptr;
  CtDouble w[3];
  bool no_hole = std::fabs(ri) < kTiny;
  if (!(ro >= kTiny) || !(ri <= ro) || (ri < 0 && !no_hole) || !unit(normal, w) ||
      !box_in_range(centre, ro))
    return nullptr;
  Shape s{{{0, 1, 0, 1}},
          circle_box(centre, w, ro),
          1.0,
          -1,
          CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_V_LINEAR | CV_SURF_FLAG_PLANAR,
          CV_SURF_FLAG_V_MAX_SINGULARITY,
          no_hole,
          2,
          2};
  const CtDouble params[2] = {ri, ro};
  return wrap(IM_DISK, im_instance_create(IM_DISK, centre, w, params), s);
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateParaboloid,
              (const CtDouble p0[3], const CtDouble p1[3], CtDouble r0, CtDouble r1), p0, p1, r0,
              r1) {
  if (not_finite("CvPrimitiveCreateParaboloid", {p0, p1}, {r0, r1})) return nullptr;
  CtSurfFlag g;
  CtDouble w[3], h;
  if (!in_range(r0) || !in_range(r1) || !pole_bits(r0, r1, &g) || !unit_between(p0, p1, w, &h) ||
      !box_in_range(p0, std::max(r0, r1)) || !box_in_range(p1, std::max(r0, r1)))
    return nullptr;
  CtDouble a = (r1 * r1 - r0 * r0) / h;
  if (!std::isfinite(a)) return nullptr;
  if (std::fabs(a) < kTiny) return cylinder_of_kind(p0, p1, r0, IM_KIND_PARABOLOID);
  CtDouble v0 = r0 * r0 / a;
  const CtDouble apex[3] = {p0[0] - v0 * w[0], p0[1] - v0 * w[1], p0[2] - v0 * w[2]};
  if (!in_range(apex) || !in_range(v0 + h)) return nullptr;
  const CtDouble d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  Shape s{{{0, 1, v0, v0 + h}},
          swept(circle_box(p0, w, std::max(r0, r1)), d),
          1.0,
          -1,
          CV_SURF_FLAG_U_CLOSED | CV_SURF_FLAG_UV_PLANAR,
          g,
          g != 0,
          8,
          2};
  return wrap(IM_PARABOLOID, im_instance_create(IM_PARABOLOID, apex, w, &a), s);
}

CtPrim CvPrimitiveCreateHelix(const CtDouble centre[3], const CtDouble axis[3], CtDouble a,
                              CtDouble b, CtDouble turns) {
  if (not_finite("CvPrimitiveCreateHelix", {centre, axis}, {a, b, turns})) return nullptr;
  CtDouble w[3];
  if (!(a >= kTiny) || !(b >= kTiny) || !std::isfinite(turns) || !in_range(axis) || !unit(axis, w))
    return nullptr;
  CtDouble rise = length(axis), climb = rise * turns + 2 * a;
  if (!in_range(rise) || !box_in_range(centre, 2 * a + b + std::fabs(climb))) return nullptr;
  const CtDouble low[3] = {centre[0] - a * w[0], centre[1] - a * w[1], centre[2] - a * w[2]};
  const CtDouble d[3] = {climb * w[0], climb * w[1], climb * w[2]};
  Shape s{{{0, turns, 0, 1}},
          swept(circle_box(low, w, a + b), d),
          -1,
          1.0,
          CV_SURF_FLAG_V_CLOSED,
          0,
          false,
          8,
          8};
  const CtDouble params[3] = {a, b, rise};
  return wrap(IM_HELIX, im_instance_create(IM_HELIX, centre, w, params), s);
}

SS_JOURNALLED(CtStatus, CvPrimitiveSectionSphere,
              (CtPrim prim, const CtDouble axis[3], CtDouble hmin, CtDouble hmax,
               const CtDouble start[3], CtDouble sweep),
              prim, axis, hmin, hmax, start, sweep) {
  if (not_finite("CvPrimitiveSectionSphere", {axis, start}, {hmin, hmax, sweep}))
    return CV_STATUS_ERROR_ARGUMENT;
  ImInstance *in = instance_of(prim, IM_KIND_SPHERE);
  CtDouble w[3];
  if (!in || !(hmin <= hmax) || !std::isfinite(hmin) || !std::isfinite(hmax) || !unit(axis, w))
    return CV_STATUS_ERROR_ARGUMENT;
  CtDouble old_w[3];
  memcpy(old_w, in->w, sizeof old_w);
  memcpy(in->w, w, sizeof in->w);
  if (!section_angle(prim, in, start, sweep, CV_FALSE)) {
    memcpy(in->w, old_w, sizeof in->w);
    return CV_STATUS_ERROR_ARGUMENT;
  }
  CtDouble r = in->param[0];
  bool low_pole, high_pole;
  SfRect rect;
  sf_read(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, &rect);
  rect.r[2] = sphere_v(hmin, r, &low_pole);
  rect.r[3] = sphere_v(hmax, r, &high_pole);
  sf_write(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, rect);
  CvPrimitiveSetSurfaceFlags(prim,
                             (low_pole ? CV_SURF_FLAG_V_MIN_SINGULARITY : 0) |
                                 (high_pole ? CV_SURF_FLAG_V_MAX_SINGULARITY : 0),
                             15);
  return 0;
}

SS_JOURNALLED(CtStatus, CvPrimitiveSectionCylinder,
              (CtPrim prim, const CtDouble start[3], CtDouble sweep), prim, start, sweep) {
  if (not_finite("CvPrimitiveSectionCylinder", {start}, {sweep})) return CV_STATUS_ERROR_ARGUMENT;
  return section_simple(prim, IM_KIND_CYLINDER, start, sweep);
}

SS_JOURNALLED(CtStatus, CvPrimitiveSectionCone,
              (CtPrim prim, const CtDouble start[3], CtDouble sweep), prim, start, sweep) {
  if (not_finite("CvPrimitiveSectionCone", {start}, {sweep})) return CV_STATUS_ERROR_ARGUMENT;
  ImInstance *in = instance_of(prim, IM_KIND_CONE);
  if (!in) return CV_STATUS_ERROR_ARGUMENT;
  SfRect rect;
  sf_read(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, &rect);
  CtBoolean narrowing = rect.r[2] < 0 && std::fabs(rect.r[2]) >= kTiny;
  return section_angle(prim, in, start, sweep, narrowing) ? 0 : CV_STATUS_ERROR_ARGUMENT;
}

SS_JOURNALLED(CtStatus, CvPrimitiveSectionTorus,
              (CtPrim prim, const CtDouble start[3], CtDouble sweep, CtDouble tube_start,
               CtDouble tube_end),
              prim, start, sweep, tube_start, tube_end) {
  if (not_finite("CvPrimitiveSectionTorus", {start}, {sweep, tube_start, tube_end}))
    return CV_STATUS_ERROR_ARGUMENT;
  ImInstance *in = instance_of(prim, IM_KIND_TORUS);
  if (!in || !std::isfinite(tube_start) || !std::isfinite(tube_end) ||
      !section_angle(prim, in, start, sweep, CV_FALSE))
    return CV_STATUS_ERROR_ARGUMENT;
  SfRect rect;
  sf_read(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, &rect);
  CtDouble b = tube_start, c = tube_end;
  CtDouble vmin = 0, vmax = 0;
  if (std::fabs(b - c) >= (std::fabs(c) + std::fabs(b) + 1) * kTiny) {
    vmin = b / 360;
    vmin -= std::floor(vmin);
    if (std::fabs(vmin - 1) < (std::fabs(vmin) + 2) * kTiny || std::fabs(vmin) < kTiny) vmin = 0;
    vmax = c / 360;
    if (vmax < 0) vmax -= std::floor(vmax);
    if (vmax > 1) vmax = turns_into_one(vmax);
    if (std::fabs(vmax) < kTiny || std::fabs(vmax - 1) < (std::fabs(vmax) + 2) * kTiny) vmax = 1;
    if (vmax < vmin) vmin -= 1;
  }
  rect.r[2] = vmin, rect.r[3] = vmax;
  sf_write(prim, CV_PROP_PRIM_SURF_UV_BOUNDS, rect);
  CtDouble q = vmax - vmin;
  CtDouble period = std::fabs(q - 1) < (std::fabs(q) + 2) * kTiny ? 1.0 : 0.0;
  sf_write(prim, CV_PROP_PRIM_V_PERIOD, period);
  CvPrimitiveSetSurfaceFlags(prim, period != 0 ? CV_SURF_FLAG_V_CLOSED : 0, CV_SURF_FLAG_V_CLOSED);
  return 0;
}

SS_JOURNALLED(CtStatus, CvPrimitiveSectionDisk,
              (CtPrim prim, const CtDouble start[3], CtDouble sweep), prim, start, sweep) {
  if (not_finite("CvPrimitiveSectionDisk", {start}, {sweep})) return CV_STATUS_ERROR_ARGUMENT;
  return section_simple(prim, IM_KIND_DISK, start, sweep);
}

SS_JOURNALLED(CtStatus, CvPrimitiveSectionParaboloid,
              (CtPrim prim, const CtDouble start[3], CtDouble sweep), prim, start, sweep) {
  if (not_finite("CvPrimitiveSectionParaboloid", {start}, {sweep})) return CV_STATUS_ERROR_ARGUMENT;
  return section_simple(prim, IM_KIND_PARABOLOID, start, sweep);
}
