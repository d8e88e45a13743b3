/* fa_tessel.cpp - the cell decision, the build of a plain subdivision and
 * the emission of its leaves.
 *
 * The decision turns the run's criteria into a cell code (bit 0x10 split;
 * the low bits name the edges that deviate): closed directions always
 * split the root, levels bound the depth, and each criterion measures the
 * cell's edges (surface point at the parameter midpoint against the chord
 * midpoint, in the world or in pixels), its normals and its size. */
#include "core/xf_apply.h"
#include "fa_tessel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "fa_qutls.h"
#include "fa_view.h"

namespace {

constexpr CtDouble kTiny = 1e-10;
constexpr CtDouble kFar = 1e20;

FaSurface *g_current;
CtHPoint g_slot[5]; /* projections of the last midpoints measured, per edge */

const CtDouble *crit(const FaSurface *r) { return r->criteria.values; }

void surface_point(FaSurface *r, const CtDouble uv[2], CtDouble out[3]) {
  CtDouble local[3];
  fa_note_eval(r, r->surface->cls->point(r->surface, uv, local));
  if (!r->transform) {
    for (int k = 0; k < 3; k++) out[k] = local[k];
    return;
  }
  const CtDoublePoint p = {local[0], local[1], local[2]};
  CtDoublePoint o;
  xf_own_double_point(&o, &p, r->transform);
  out[0] = o.x;
  out[1] = o.y;
  out[2] = o.z;
}

/* The larger of a and b, or a where b is no number (as std::fmax, for an
 * a that is a number), without the library call. */
CtDouble larger(CtDouble a, CtDouble b) { return b > a ? b : a; }

CtDouble dist2(const CtDouble a[3], const CtDouble b[3]) {
  CtDouble s = 0;
  for (int k = 0; k < 3; k++) s += (a[k] - b[k]) * (a[k] - b[k]);
  return s;
}

CtDouble len(const CtDouble a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

/* The derivatives at uv, short ones zeroed, transformed as vectors. */
void derivatives(FaSurface *r, const CtDouble uv[2], CtDouble du[3], CtDouble dv[3]) {
  CtDouble p[3];
  fa_note_eval(r, r->surface->cls->derivs1(r->surface, uv, p, du, dv));
  for (CtDouble *d : {du, dv}) {
    if (len(d) < kTiny) d[0] = d[1] = d[2] = 0;
    if (r->transform) {
      const CtDoubleVector in = {d[0], d[1], d[2]};
      CtDoubleVector o;
      xf_own_double_vector(&o, &in, r->transform);
      d[0] = o.x;
      d[1] = o.y;
      d[2] = o.z;
    }
  }
}

/* The unit normal at a sample point (for the convergence angle test). */
void sample_normal(FaSurface *r, const CtDouble uv[2], CtDouble n[3]) {
  FaSurfaceVertex v = {};
  v.uv[0] = uv[0];
  v.uv[1] = uv[1];
  const CtNat32 out = r->output_flags;
  r->output_flags = (out | FA_OUT_NORMALS) & ~static_cast<CtNat32>(FA_OUT_PROJECT | FA_OUT_DERIVS);
  fa_eval_surface_vertex(&v, r, FA_EVAL_NO_PROJECTION);
  r->output_flags = out;
  for (int k = 0; k < 3; k++) n[k] = v.normal[k];
}

/* The even parameter (FaSurface::spacing) of u in direction k, and back;
 * the fraction of the range near an end is taken from that end, where a
 * crowding parameter keeps its digits. */
CtDouble to_even(const FaSurface *r, int k, CtDouble u) {
  const CtDouble c = r->spacing[k], lo = r->uv[2 * k], hi = r->uv[2 * k + 1];
  const CtDouble t = (u - lo) / (hi - lo), rest = (hi - u) / (hi - lo);
  return c * t / (rest + c * t);
}

CtDouble from_even(const FaSurface *r, int k, CtDouble s) {
  const CtDouble c = r->spacing[k], lo = r->uv[2 * k], hi = r->uv[2 * k + 1];
  const CtDouble d = s + c * (1 - s);
  const CtDouble t = s / d;
  return t <= 0.5 ? lo + (hi - lo) * t : hi - (hi - lo) * (c * (1 - s) / d);
}

/* Where the chord of the surface's side at w (the other parameter) from
 * lo to hi in direction k has its middle, as the log-odds x of the
 * fraction of [lo, hi]: the surface point there is as far from either
 * end. False for a side that is one point. With near above 0, the search
 * stops once it has the middle within near of the half way (log-odds 0),
 * x then lying there too, and says so in *settled; a caller that needs no
 * more than that is spared the rest of the search. */
bool chord_middle(FaSurface *r, int k, CtDouble w, CtDouble lo, CtDouble hi, CtDouble *x,
                  CtDouble near = 0, bool *settled = nullptr) {
  if (settled) *settled = false;
  CtDouble uv[2], a[3], b[3];
  uv[1 - k] = w;
  uv[k] = lo;
  surface_point(r, uv, a);
  uv[k] = hi;
  surface_point(r, uv, b);
  if (fa_same_point(a, b, fa_state->tolerance[0])) return false;
  constexpr CtDouble kOdds = 64; /* fractions down to 1e-28 from either end */
  constexpr int kSteps = 20;
  CtDouble x0 = -kOdds, x1 = kOdds;
  for (int step = 0; step < kSteps; step++) {
    const CtDouble m = 0.5 * (x0 + x1);
    CtDouble p[3];
    uv[k] = m < 0 ? lo + (hi - lo) / (1 + std::exp(-m)) : hi - (hi - lo) / (1 + std::exp(m));
    surface_point(r, uv, p);
    (dist2(p, a) < dist2(p, b) ? x0 : x1) = m;
    if (near > 0 && x0 >= -near && x1 <= near) {
      *settled = true;
      break;
    }
  }
  *x = 0.5 * (x0 + x1);
  return true;
}

/* The log-odds of the fraction of [lo, hi] at which a direction whose
 * sides crowd unlike each other (FaSurface::spacing 0) is split: half way
 * (in log-odds) between where the chords of its two sides across the
 * rectangle have their middles. A split there halves the crowding each
 * side keeps in either part, so that a few levels reach a corner however
 * heavy. Kept for the intervals last asked, per direction: the sides and
 * middles of a cell ask for the same ones. */
struct SplitOdds {
  CtDouble lo, hi, x;
};
constexpr int kSplitCache = 64;
SplitOdds g_split_odds[2][kSplitCache];

void forget_split_odds() {
  for (auto &d : g_split_odds)
    for (SplitOdds &e : d) e = {1, 0, 0};
}

CtDouble split_odds(FaSurface *r, int k, CtDouble lo, CtDouble hi) {
  std::uint64_t bits[2];
  std::memcpy(&bits[0], &lo, sizeof lo);
  std::memcpy(&bits[1], &hi, sizeof hi);
  const std::uint64_t h = (bits[0] * 0x9e3779b97f4a7c15ull) ^ (bits[1] * 0xc2b2ae3d27d4eb4full);
  SplitOdds &e = g_split_odds[k][(h >> 40) % kSplitCache];
  if (e.lo == lo && e.hi == hi) return e.x;
  CtDouble least = 0, most = 0;
  int n = 0;
  for (int side = 0; side < 2; side++) {
    CtDouble x;
    if (!chord_middle(r, k, r->uv[2 * (1 - k) + side], lo, hi, &x)) continue;
    least = n ? std::fmin(least, x) : x;
    most = n ? std::fmax(most, x) : x;
    n++;
  }
  e = {lo, hi, 0.5 * (least + most)};
  return e.x;
}

/* The parameter the fraction f of the way from lo to hi, split where
 * split_odds puts the middle; an end the result rounds onto gives the
 * parameter next to it, inside. */
CtDouble surface_between(FaSurface *r, int k, CtDouble lo, CtDouble hi, CtDouble f) {
  const CtDouble y = std::log(f / (1 - f)) + split_odds(r, k, lo, hi);
  CtDouble u = y < 0 ? lo + (hi - lo) / (1 + std::exp(-y)) : hi - (hi - lo) / (1 + std::exp(y));
  if (u <= lo) u = std::nextafter(lo, hi);
  if (u >= hi) u = std::nextafter(hi, lo);
  return u > lo && u < hi ? u : lo + f * (hi - lo);
}

/* The parameter in direction k the fraction f of the way from a to b:
 * evenly spaced, where the even parameter is (a value that rounds onto an
 * end gives the plain one), or where the surface halves the sides. */
CtDouble uneven_between(const FaSurface *r, int k, CtDouble a, CtDouble b, CtDouble f) {
  if (r->spacing[k] == 0) {
    if (!(f > 0) || !(f < 1)) return a + f * (b - a);
    FaSurface *w = const_cast<FaSurface *>(r);
    return a < b ? surface_between(w, k, a, b, f) : surface_between(w, k, b, a, 1 - f);
  }
  const CtDouble sa = to_even(r, k, a);
  const CtDouble u = from_even(r, k, sa + f * (to_even(r, k, b) - sa));
  if (u > std::fmin(a, b) && u < std::fmax(a, b)) return u;
  return a + f * (b - a);
}

/* The narrowest part, beside the width of its ends (the trim cover's
 * points are told apart at 1e-10 of it), a trimmed face's uneven split
 * leaves, in a direction whose cover works in the parameter itself. */
constexpr CtDouble kTrimmedPart = 1e-7;

CtDouble between(const FaSurface *r, int k, CtDouble a, CtDouble b, CtDouble f) {
  if (r->spacing[k] == 1 || a == b) return a + f * (b - a);
  const CtDouble u = uneven_between(r, k, a, b, f);
  if (!r->trim_loops || (r->odds >> k & 1)) return u;
  const CtDouble lo = std::fmin(a, b), hi = std::fmax(a, b);
  const CtDouble part = kTrimmedPart * (std::fabs(lo) + std::fabs(hi) + 1);
  if (hi - lo < 4 * part) return a + f * (b - a);
  return std::clamp(u, lo + part, hi - part);
}

void uv_at(const FaSurface *r, const FaSurfaceVertex *a, const FaSurfaceVertex *b, CtDouble t,
           CtDouble out[2]) {
  out[0] = between(r, 0, a->uv[0], b->uv[0], t);
  out[1] = between(r, 1, a->uv[1], b->uv[1], t);
}

CtDouble world_deviation(FaSurface *r, const FaSurfaceVertex *a, const FaSurfaceVertex *b, int) {
  CtDouble uv[2], p[3], m[3];
  uv_at(r, a, b, 0.5, uv);
  surface_point(r, uv, p);
  if (r->spacing[0] == 0 || r->spacing[1] == 0) {
    /* Split where the surface halves neither side exactly: the distance
     * from the chord, wherever along it the point falls. */
    CtDouble d[3], e[3];
    for (int k = 0; k < 3; k++) {
      d[k] = b->point[k] - a->point[k];
      e[k] = p[k] - a->point[k];
    }
    const CtDouble dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const CtDouble t =
        dd > 0 ? std::clamp((e[0] * d[0] + e[1] * d[1] + e[2] * d[2]) / dd, 0.0, 1.0) : 0;
    for (int k = 0; k < 3; k++) m[k] = a->point[k] + t * d[k];
    return dist2(p, m);
  }
  for (int k = 0; k < 3; k++) m[k] = 0.5 * (a->point[k] + b->point[k]);
  return dist2(p, m);
}

CtDouble image_deviation(FaSurface *r, const FaSurfaceVertex *a, const FaSurfaceVertex *b,
                         int slot) {
  CtDouble uv[2], p[3];
  uv_at(r, a, b, 0.5, uv);
  surface_point(r, uv, p);
  CtHPoint h;
  const CtBoolean front = fa_project_point(p, &h);
  g_slot[slot] = h;
  if (!front || !fa_in_front(&a->projected) || !fa_in_front(&b->projected)) return kFar;
  /* The chord midpoint in screen space, as a homogeneous point with w 1. */
  const CtHPoint &pa = a->projected, &pb = b->projected;
  CtHPoint m = {static_cast<CtFloat>(0.5 * (pa.x / pa.w + pb.x / pb.w)),
                static_cast<CtFloat>(0.5 * (pa.y / pa.w + pb.y / pb.w)),
                static_cast<CtFloat>(0.5 * (pa.z / pa.w + pb.z / pb.w)), 1.0f};
  return fa_pixel_error(&m, &h);
}

/* Whether the surface lies x (squared) or more from the facet a triangle
 * of surface vertices makes, at its middle or the middle of a side (the
 * surface taken at the mean of their parameters). */
bool triangle_deviates(FaSurface *r, const FaSurfaceVertex *const t[3], CtDouble x) {
  CtDouble uv[2] = {0, 0}, m[3] = {0, 0, 0}, p[3];
  for (int i = 0; i < 3; i++) {
    for (int k = 0; k < 2; k++)
      uv[k] +=
          (r->spacing[k] == 1 || r->spacing[k] == 0 ? t[i]->uv[k] : to_even(r, k, t[i]->uv[k])) / 3;
    for (int k = 0; k < 3; k++) m[k] += t[i]->point[k] / 3;
  }
  for (int k = 0; k < 2; k++)
    if (r->spacing[k] != 1 && r->spacing[k] != 0) uv[k] = from_even(r, k, uv[k]);
  surface_point(r, uv, p);
  if (dist2(p, m) >= x) return true;
  for (int i = 0; i < 3; i++)
    if (world_deviation(r, t[i], t[(i + 1) % 3], 0) >= x) return true;
  return false;
}

/* Whether the surface at the cell's centre lies x (squared) or more from
 * the middle of a chord through it that a facet may take: either diagonal,
 * or the line joining the surface points at the middles of opposite sides
 * (where a finer neighbour puts a vertex). Asked of surfaces made of
 * pieces (a patch mesh, say), whose cells can pass at their sides and
 * bulge between them where pieces meet; a smooth surface keeps the side
 * test alone (the centre would take a sphere to four times the facets). */
bool centre_deviates(FaSurface *r, FaSurfaceVertex *const c[4], CtDouble x) {
  CtDouble uv[2], p[3], side[4][3];
  for (int i = 0; i < 4; i++) {
    uv_at(r, c[i], c[(i + 1) & 3], 0.5, uv);
    surface_point(r, uv, side[i]);
  }
  uv_at(r, c[0], c[2], 0.5, uv);
  surface_point(r, uv, p);
  const CtDouble *ends[4][2] = {{c[0]->point, c[2]->point},
                                {c[1]->point, c[3]->point},
                                {side[0], side[2]},
                                {side[1], side[3]}};
  for (const auto &e : ends) {
    CtDouble m[3];
    for (int k = 0; k < 3; k++) m[k] = 0.5 * (e[0][k] + e[1][k]);
    if (dist2(p, m) >= x) return true;
  }
  return false;
}

/* Whether the surface at the cell's centre lies x (squared) or more from
 * the middle of either diagonal or of the four corners: where the sides
 * keep within x, the facets a leaf is cut into can still stray across its
 * middle (on a sphere, about as far as its two sides' deviations summed:
 * 1.8 times the flatness for a square cell). A leaf whose diagonals and
 * middle keep within x has every facet's middle and side within it, the
 * fans a finer neighbour's midpoints make as well: their sides and middles
 * are shorter chords of the same cell. The distance is taken across the
 * cell (along the cross product of its diagonals): the centre in
 * parameters lies beside the diagonals' middles, most near a pole, and
 * that offset along the surface would split cells whose facets keep close
 * to it. */
bool middle_deviates(FaSurface *r, FaSurfaceVertex *const c[4], CtDouble x) {
  CtDouble uv[2], p[3];
  uv_at(r, c[0], c[2], 0.5, uv);
  surface_point(r, uv, p);
  CtDouble d0[3], d1[3], all[3];
  for (int k = 0; k < 3; k++) {
    d0[k] = 0.5 * (c[0]->point[k] + c[2]->point[k]);
    d1[k] = 0.5 * (c[1]->point[k] + c[3]->point[k]);
    all[k] = 0.5 * (d0[k] + d1[k]);
  }
  CtDouble e[3], g[3], n[3];
  for (int k = 0; k < 3; k++) {
    e[k] = c[2]->point[k] - c[0]->point[k];
    g[k] = c[3]->point[k] - c[1]->point[k];
  }
  n[0] = e[1] * g[2] - e[2] * g[1];
  n[1] = e[2] * g[0] - e[0] * g[2];
  n[2] = e[0] * g[1] - e[1] * g[0];
  const CtDouble l = len(n);
  if (l < kTiny && (r->spacing[0] == 0 || r->spacing[1] == 0)) {
    /* A cell collapsed to a line (heavy opposite corners pull most of a
     * rational patch onto one): the distance from the line, wherever
     * along it the middle falls. */
    const bool first = len(e) >= len(g);
    const CtDouble *a = first ? c[0]->point : c[1]->point, *d = first ? e : g;
    const CtDouble dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    CtDouble w[3], q[3];
    for (int k = 0; k < 3; k++) w[k] = p[k] - a[k];
    const CtDouble t = dd > 0 ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0;
    for (int k = 0; k < 3; k++) q[k] = a[k] + t * d[k];
    return dist2(p, q) >= x;
  }
  auto off = [&](const CtDouble q[3]) {
    if (l < kTiny) return dist2(p, q); /* a cell collapsed to a line */
    const CtDouble d = ((p[0] - q[0]) * n[0] + (p[1] - q[1]) * n[1] + (p[2] - q[2]) * n[2]) / l;
    return d * d;
  };
  return off(d0) >= x || off(d1) >= x || off(all) >= x;
}

/* The split for a leaf of a smooth surface whose middle strays: across
 * the direction whose sides deviate more (its chords carry most of the
 * diagonal's deviation), or the only one that curves. */
CtNat8 middle_split(const FaSurface *r, const CtDouble worst[2]) {
  if (r->flags & FA_SURF_U_LINEAR) return FA_SPLIT_V;
  if (r->flags & FA_SURF_V_LINEAR) return FA_SPLIT_U;
  return worst[0] >= worst[1] ? FA_SPLIT_U : FA_SPLIT_V;
}

/* Whether the surface is one of pieces (a patch mesh): its cells are
 * checked at their centre by centre_deviates instead. */
bool of_pieces(const FaSurface *r) { return r->breaks && (r->breaks->nu || r->breaks->nv); }

typedef CtDouble (*Deviation)(FaSurface *, const FaSurfaceVertex *, const FaSurfaceVertex *, int);

struct Measure {
  CtNat8 result;
  int count;
  CtNat8 flagged;
  CtDouble worst[2]; /* the largest deviation measured along u (sides 0, 2) and along v */
};

CtBoolean holds_silhouette(FaSurfaceVertex *const c[4]) {
  bool away = false, towards = false;
  for (int k = 0; k < 4; k++) {
    const CtNat8 s = fa_silhouette_test(c[k]->point, c[k]->normal);
    if (s == FA_EDGE_ON) return CV_TRUE;
    (s == FA_FACING_AWAY ? away : towards) = true;
  }
  return away && towards;
}

/* Edge measurement; answers true when it decided the result. */
CtBoolean measure_edges(FaSurface *r, FaSurfaceVertex *const c[4], CtDouble x, Deviation f,
                        CtBoolean silhouette_check, Measure *m) {
  const CtBoolean u_lin = (r->flags & FA_SURF_U_LINEAR) != 0;
  const CtBoolean v_lin = (r->flags & FA_SURF_V_LINEAR) != 0;
  auto edge = [&](int i) {
    if (m->flagged & (1 << i)) return;
    const CtDouble d = f(r, c[i], c[(i + 1) & 3], i);
    m->worst[i & 1] = larger(m->worst[i & 1], d);
    if (d >= x) {
      m->flagged |= static_cast<CtNat8>(1 << i);
      m->result |= static_cast<CtNat8>(1 << i);
      m->count++;
    }
  };
  if (!v_lin) {
    edge(1);
    edge(3);
  }
  if (u_lin) {
    if (v_lin) {
      if (f(r, c[0], c[2], 4) < x && f(r, c[1], c[3], 4) < x) return CV_FALSE;
      m->result = FA_SPLIT_BOTH;
      return CV_TRUE;
    }
    return CV_FALSE;
  }
  edge(0);
  edge(2);
  if (silhouette_check && !v_lin && m->result <= 16 && m->count <= 1 && holds_silhouette(c)) {
    if (f(r, c[0], c[2], 4) >= x || f(r, c[1], c[3], 4) >= x) {
      m->result = FA_SPLIT_BOTH;
      return CV_TRUE;
    }
  }
  return CV_FALSE;
}

CtNat8 quarter_point_test(FaSurface *r, FaSurfaceVertex *const c[4], int i, CtDouble x,
                          CtNat8 result) {
  const FaSurfaceVertex *a = c[i], *b = c[(i + 1) & 3];
  const CtHPoint mid = g_slot[i];
  for (int end = 0; end < 2; end++) {
    const CtDouble t = end ? 0.75 : 0.25;
    const CtHPoint &q = end ? b->projected : a->projected;
    CtDouble uv[2], p[3];
    uv_at(r, a, b, t, uv);
    surface_point(r, uv, p);
    CtHPoint h;
    if (!fa_project_point(p, &h) || !fa_in_front(&q) || !fa_in_front(&mid)) return result | 0x10;
    CtHPoint m = {static_cast<CtFloat>(0.5 * (q.x / q.w + mid.x / mid.w)),
                  static_cast<CtFloat>(0.5 * (q.y / q.w + mid.y / mid.w)),
                  static_cast<CtFloat>(0.5 * (q.z / q.w + mid.z / mid.w)), 1.0f};
    if (fa_pixel_error(&m, &h) >= x) return result | 0x10;
  }
  return result;
}

/* A cell off screen or behind the eye is a leaf, not a discarded cell: its
 * facets still cast shadows and show in reflections, and a leaf is split
 * when a finer neighbour would otherwise leave more than one midpoint on
 * their common side, which its facets could not follow (a crack). */
CtNat8 off_screen_code(const FaSurface *r) {
  if (r->flags & FA_SURF_CAN_BOUND) return FA_SPLIT_LEAF;
  const bool u = r->u_level <= r->min_u_level && !(r->flags & FA_SURF_U_LINEAR);
  const bool v = r->v_level <= r->min_v_level && !(r->flags & FA_SURF_V_LINEAR);
  if ((u || v) && (r->u_level < r->min_u_level || r->v_level < r->min_v_level))
    return r->default_split;
  return FA_SPLIT_LEAF;
}

CtNat8 cell_view_class(FaSurface *r, FaSurfaceVertex *const c[4]) {
  if (r->flags & FA_SURF_CAN_BOUND) {
    const CtDouble rect[4] = {c[0]->uv[0], c[2]->uv[0], c[0]->uv[1], c[2]->uv[1]};
    CtFloat box[6];
    r->surface->cls->bounds(r->surface, rect, box);
    CtBounds b = {box[0], box[1], box[2], box[3], box[4], box[5]}, t = b;
    if (r->transform) xf_own_bounds(&t, &b, r->transform);
    return fa_classify_on_screen(&t);
  }
  CtHPoint h[4] = {c[0]->projected, c[1]->projected, c[2]->projected, c[3]->projected};
  return fa_classify_points(4, h);
}

CtNat8 near_plane_code(FaSurface *r, FaSurfaceVertex *const c[4]) {
  CtNat8 bits = 0;
  for (int k = 0; k < 4; k++)
    if (!fa_in_front(&c[k]->projected))
      bits ^= static_cast<CtNat8>((1 << k) | (1 << ((k + 3) & 3)));
  if (bits) return bits | 0x10;
  CtDouble uv[2] = {0.5 * (c[0]->uv[0] + c[2]->uv[0]), 0.5 * (c[0]->uv[1] + c[2]->uv[1])}, p[3];
  if (r->spacing[0] != 1 || r->spacing[1] != 1) uv_at(r, c[0], c[2], 0.5, uv);
  surface_point(r, uv, p);
  CtHPoint h;
  return fa_project_point(p, &h) ? FA_SPLIT_BOTH : FA_SPLIT_LEAF;
}

CtNat8 finish(Measure m) {
  if (m.result <= 16 && m.count == 1) return m.result;
  return m.result | 0x10;
}

/* The split of a cell with one side collapsed onto a point (beside a
 * pole) whose sides that turn too far (k, flagged by the maximum angle)
 * all run across the pole: the whole cell is halved across them, the pole
 * side too. The aspect ratio would split it along the pole, leaving a
 * smaller cell of the same shape there whose sides turn as far as before,
 * down to the maximum level. 0 for any other cell. */
CtNat8 turning_across_pole(FaSurfaceVertex *const c[4], CtNat8 k) {
  const CtDouble tol = fa_state->tolerance[0];
  auto one_point = [&](int a, int b) { return fa_same_point(c[a]->point, c[b]->point, tol); };
  if ((k & 5) && !(k & 10) && one_point(0, 1) != one_point(3, 2)) return k | 0x15;
  if ((k & 10) && !(k & 5) && one_point(1, 2) != one_point(0, 3)) return k | 0x1a;
  return 0;
}

CtNat8 cell_criteria(FaSurface *r, FaSurfaceVertex *const c[4]) {
  if (r->flags & FA_SURF_FAILED) return 0;
  if (r->interrupt_test && r->interrupt_test()) {
    r->flags |= FA_SURF_INTERRUPTED | FA_SURF_FAILED;
    return 0;
  }
  Measure m = {0, 0, 0, {0, 0}};
  const CtNat16 f = r->criteria.flags;
  const CtBoolean world_run = (f & FA_WORLD_SPACE) != 0;
  if (f & (FA_HAS_IMAGE_FLATNESS | FA_HAS_SILHO_FLATNESS | FA_HAS_MIN_PIXEL_AREA)) {
    const CtNat8 view = (r->flags >> FA_SURF_VIEW_CLASS_SHIFT) & 3;
    bool apply = true;
    if (view == FA_VIEW_OFF_SCREEN) {
      apply = false;
    } else if (view != FA_VIEW_INSIDE) {
      const CtNat8 cell = cell_view_class(r, c);
      if (cell == FA_VIEW_OFF_SCREEN) {
        if (!world_run) return off_screen_code(r);
        apply = false;
      } else if (view == FA_VIEW_PARTLY_BEHIND && cell == FA_VIEW_PARTLY_BEHIND) {
        if (!world_run) return near_plane_code(r, c);
        apply = false;
      }
    }
    if (apply) {
      if (f & FA_HAS_IMAGE_FLATNESS) {
        CtDouble x = crit(r)[CV_FACET_CRIT_IMAGE_FLATNESS];
        if ((f & FA_HAS_SILHO_FLATNESS) && crit(r)[CV_FACET_CRIT_SILHO_FLATNESS] < x &&
            holds_silhouette(c))
          x = crit(r)[CV_FACET_CRIT_SILHO_FLATNESS];
        if (measure_edges(r, c, x, image_deviation, CV_TRUE, &m)) return m.result;
        if (m.result == FA_SPLIT_BOTH) return m.result;
        if (m.count == 4) return m.result | 0x10;
        if (m.count == 1 && m.result <= 16) {
          int i = 0;
          while (!(m.result & (1 << i))) i++;
          m.result = quarter_point_test(r, c, i, x, m.result);
        }
      }
      if (f & FA_HAS_MIN_PIXEL_AREA) {
        auto screen2 = [](const FaSurfaceVertex *a, const FaSurfaceVertex *b) {
          if (!fa_in_front(&a->projected) || !fa_in_front(&b->projected)) return kFar;
          const CtHPoint &p = a->projected, &q = b->projected;
          const CtDouble dx = q.x / q.w - p.x / p.w, dy = q.y / q.w - p.y / p.w;
          return dx * dx + dy * dy;
        };
        const CtDouble area = crit(r)[CV_FACET_CRIT_MIN_PIXEL_AREA];
        if (area > std::fmax(screen2(c[3], c[0]), screen2(c[1], c[2]))) return finish(m);
        if (area > std::fmax(screen2(c[0], c[1]), screen2(c[3], c[2]))) return finish(m);
      }
    }
  }
  if (f & FA_HAS_WORLD_FLATNESS) {
    const CtDouble x = crit(r)[CV_FACET_CRIT_WORLD_FLATNESS];
    if (measure_edges(r, c, x, world_deviation, CV_FALSE, &m)) return m.result;
    if (!m.count && !(r->flags & FA_SURF_PLANAR)) {
      if (of_pieces(r)) {
        if (centre_deviates(r, c, x)) return FA_SPLIT_BOTH;
      } else if (middle_deviates(r, c, x)) {
        const CtNat8 k = middle_split(r, m.worst);
        return (f & FA_HAS_ASPECT_RATIO) ? fa_aspect_adjust(r, c, k) : k;
      }
    }
  }
  if (f & FA_HAS_MIN_SIZE) {
    CtDouble sum[3] = {0, 0, 0};
    for (int k = 0; k < 4; k++) {
      const CtDouble *a = c[k]->point, *b = c[(k + 1) & 3]->point;
      sum[0] += a[1] * b[2] - a[2] * b[1];
      sum[1] += a[2] * b[0] - a[0] * b[2];
      sum[2] += a[0] * b[1] - a[1] * b[0];
    }
    const CtDouble area = 0.5 * len(sum);
    if (area >= kTiny && crit(r)[CV_FACET_CRIT_MIN_SIZE] > area) return FA_SPLIT_LEAF;
  }
  const CtNat8 before_angle = m.flagged;
  if (f & FA_HAS_MAX_ANGLE) {
    const CtDouble limit = crit(r)[CV_FACET_CRIT_MAX_ANGLE];
    const bool planar = (r->flags & FA_SURF_PLANAR) != 0;
    bool derivs = true;
    if (!planar) {
      for (int i = 0; i < 4; i++) {
        if (m.flagged & (1 << i)) continue;
        if (fa_normal_deviates(c[i]->normal, c[(i + 1) & 3]->normal, limit, CV_FALSE)) {
          m.flagged |= static_cast<CtNat8>(1 << i);
          m.result |= static_cast<CtNat8>(1 << i);
          m.count++;
        }
      }
      derivs = !(m.result > 16 || m.count > 1 || !(r->flags & FA_SURF_CAN_DERIVS));
      if (derivs && !(r->output_flags & FA_OUT_DERIVS))
        for (int k = 0; k < 4; k++) derivatives(r, c[k]->uv, c[k]->du, c[k]->dv);
    }
    if (derivs) {
      for (int i = 0; i < 4; i++) {
        if (m.flagged & (1 << i)) continue;
        const FaSurfaceVertex *a = c[i], *b = c[(i + 1) & 3];
        const CtDouble *da = (i & 1) ? a->dv : a->du, *db = (i & 1) ? b->dv : b->du;
        if (len(da) * len(db) <= kTiny) continue;
        if (fa_normal_deviates(da, db, limit, CV_TRUE)) {
          m.flagged |= static_cast<CtNat8>(1 << i);
          m.result |= static_cast<CtNat8>(1 << i);
          m.count++;
        }
      }
    }
  }
  if ((f & FA_HAS_ASPECT_RATIO) && (m.result & 15) && m.result != FA_SPLIT_BOTH) {
    const CtNat8 turning = before_angle ? 0 : turning_across_pole(c, m.result);
    m.result = turning ? turning : fa_aspect_adjust(r, c, m.result);
  }
  return finish(m);
}

/* The cells split off beside a pass's walk, which it may leave undecided
 * (a split that keeps a neighbour within one level, or matches a seam,
 * makes children the walk may not visit), and those of them it did leave
 * so. Such a cell carries kMade as its data until it is decided or split
 * (g_made_open counts them), a decided cell kDecided. Kept between runs,
 * so that passes make no allocation once grown. */
std::vector<FaQuadCell *> g_made, g_undecided;
CtNat32 g_made_open;
char kDecided, kMade;
constexpr int kUndecidedPasses = 16;
constexpr size_t kLookAhead = 8;

/* A cell made beside the walk is no longer waiting for its decision. */
void made_closed(FaQuadCell *cell) {
  if (fa_cell_get_data(cell) != &kMade) return;
  fa_cell_set_data(cell, nullptr);
  g_made_open--;
}

/* A split the walk makes follows the cell's decision, which closed it. */
void plain_after_split(FaQuadCell *cell, FaQuadCell **children, CtNat8) {
  if (!fa_tree_in_forced_split()) return;
  made_closed(cell);
  for (CtInt32 k = 0; k < fa_cell_child_count(cell); k++)
    if (children[k]) {
      g_made.push_back(children[k]);
      fa_cell_set_data(children[k], &kMade);
      g_made_open++;
    }
}

/* Marks a leaf whose facets stray: its next decision splits it. */
char kStrays;

CtNat8 plain_decide(FaQuadCell *cell, FaQuadCell *) {
  const CtPointer was = fa_cell_get_data(cell);
  if (was == &kMade) g_made_open--;
  fa_cell_set_data(cell, &kDecided);
  if (was == &kStrays) return FA_SPLIT_BOTH;
  CtPointer data[4];
  fa_cell_corners(cell, data);
  FaSurfaceVertex *c[4];
  for (int k = 0; k < 4; k++) c[k] = static_cast<FaSurfaceVertex *>(data[k]);
  return fa_cell_decision(cell, g_current, c);
}

CtPointer plain_midpoint(CtPointer a, CtPointer b) {
  const auto *p = static_cast<FaSurfaceVertex *>(a), *q = static_cast<FaSurfaceVertex *>(b);
  CtDouble uv[2] = {0.5 * (p->uv[0] + q->uv[0]), 0.5 * (p->uv[1] + q->uv[1])};
  if (g_current->spacing[0] != 1 || g_current->spacing[1] != 1) uv_at(g_current, p, q, 0.5, uv);
  return fa_new_surface_vertex(g_current, uv);
}

CtPointer link_always(CtPointer a, CtPointer b) {
  if (a != b) static_cast<FaSurfaceVertex *>(b)->twin = static_cast<FaSurfaceVertex *>(a);
  return nullptr;
}

CtPointer link_tested(CtPointer a, CtPointer b) {
  auto *p = static_cast<FaSurfaceVertex *>(a), *q = static_cast<FaSurfaceVertex *>(b);
  if (p != q && fa_same_point(p->point, q->point, fa_state->tolerance[0])) q->twin = p;
  return nullptr;
}

void release_vertex_data(CtPointer data) {
  fa_release_surface_vertex(static_cast<FaSurfaceVertex *>(data), nullptr, 0);
}

/* Emission: drops repeated points, reverses when the surface is mirrored
 * once. */
bool g_reverse;

/* Emitted polygons are collected here; it grows with the longest region
 * and is then reused. */
std::vector<FaSurfaceVertex *> g_kept;

/* True when the polygon of the n surface vertices encloses an area that
 * is more than rounding: above the square of 1e-10 of its distance from
 * the origin (plus one), far below any point tolerance (Newell's normal is
 * twice the area). Points that are one point but for rounding have none. */
bool has_area(CtInt32 n, CtPointer *data) {
  CtDouble normal[3] = {0, 0, 0}, scale = 1;
  for (CtInt32 k = 0; k < n; k++) {
    const CtDouble *p = static_cast<FaSurfaceVertex *>(data[k])->point;
    const CtDouble *q = static_cast<FaSurfaceVertex *>(data[(k + 1) % n])->point;
    normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
    normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
    normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
    for (int a = 0; a < 3; a++) scale = std::fmax(scale, std::fabs(p[a]) + 1);
  }
  const CtDouble rounding = 1e-10 * scale;
  return std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]) >
         2 * rounding * rounding;
}

/* Whether the polygon kept is thinner than rounding its points to the
 * facets' floats: its width (its area over half its perimeter, the
 * height of a sliver) under the float rounding of its largest coordinate.
 * Its points then lie on a line once they are floats. A cell whose
 * surface has crowded onto a curve (heavy opposite corners pull most of a
 * rational patch onto the line between them) makes such facets beside
 * ones that cover the surface. */
constexpr CtDouble kFloatRounding = 1.0 / (1 << 23);

/* Whether the polygon kept is surely wider than thinner_than_floats asks:
 * its half perimeter is at most half the root of n times its sides'
 * squares summed, so an area that passes the test against that bound
 * with twice the margin passes it for every rounding of the sides' roots.
 * Most facets are found so without a root per side. */
/* Adds the side from p to q to Newell's normal of the polygon kept. */
inline void newell_side(CtDouble normal[3], const CtDouble *p, const CtDouble *q) {
  normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
  normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
  normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
}

bool surely_wider_than_floats() {
  CtDouble normal[3] = {0, 0, 0}, sides2 = 0, scale = 1;
  const size_t n = g_kept.size();
  for (size_t k = 0; k < n; k++) {
    const CtDouble *p = g_kept[k]->point, *q = g_kept[(k + 1) % n]->point;
    newell_side(normal, p, q);
    sides2 += dist2(p, q);
    for (int a = 0; a < 3; a++) scale = larger(scale, std::fabs(p[a]) + 1);
  }
  const CtDouble area2 = normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2];
  const CtDouble width = 2 * kFloatRounding * scale;
  return area2 > width * width * static_cast<CtDouble>(n) * sides2;
}

bool thinner_than_floats() {
  if (surely_wider_than_floats()) return false;
  CtDouble normal[3] = {0, 0, 0}, half_perimeter = 0, scale = 1;
  const size_t n = g_kept.size();
  for (size_t k = 0; k < n; k++) {
    const CtDouble *p = g_kept[k]->point, *q = g_kept[(k + 1) % n]->point;
    newell_side(normal, p, q);
    half_perimeter += 0.5 * std::sqrt(dist2(p, q));
    for (int a = 0; a < 3; a++) scale = std::fmax(scale, std::fabs(p[a]) + 1);
  }
  /* Newell's normal is twice the area. */
  return 0.5 * len(normal) < kFloatRounding * scale * half_perimeter;
}

void emit_polygon(CtInt32 n, CtPointer *data) {
  FaSurface *r = g_current;
  if (r->flags & FA_SURF_FAILED) return;
  if (r->interrupt_test && r->interrupt_test()) {
    r->flags |= FA_SURF_INTERRUPTED | FA_SURF_FAILED;
    return;
  }
  for (CtInt32 k = 0; k < n; k++)
    if (!data[k]) return; /* a vertex the run could not make: it answers out of memory */
  const CtDouble tol = fa_state->tolerance[0];
  auto at = [&](CtInt32 k) {
    return static_cast<FaSurfaceVertex *>(data[g_reverse ? n - 1 - k : k]);
  };
  /* A facet whose corners the point tolerance merges is left out; the run
   * notes when it had area all the same (a strip thinner than the
   * tolerance, a square far from the origin), so that a run left with no
   * facets says why. */
  auto merged = [&] {
    if (!r->merged_away && has_area(n, data)) r->merged_away = CV_TRUE;
  };
  g_kept.clear();
  CtInt32 first = 0;
  while (first < n && fa_same_point(at(first)->point, at(n - 1)->point, tol)) first++;
  if (first == n) return merged();
  for (CtInt32 k = first; k < n; k++)
    if (g_kept.empty() || !fa_same_point(at(k)->point, g_kept.back()->point, tol))
      g_kept.push_back(at(k));
  if (g_kept.size() < 3 || thinner_than_floats()) return merged();
  const FaPolygonSink *s = r->sink;
  s->begin(s->user, g_kept[0]);
  for (size_t k = 1; k < g_kept.size(); k++) s->add(s->user, g_kept[k]);
  s->end(s->user);
}

void emit_triangle(CtPointer a, CtPointer b, CtPointer c) {
  CtPointer v[3] = {a, b, c};
  emit_polygon(3, v);
}

} // namespace

CtBoolean fa_normal_deviates(const CtDouble a[3], const CtDouble b[3], CtDouble limit,
                             CtBoolean general) {
  CtDouble d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  if (general)
    d /= std::sqrt((a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) *
                   (b[0] * b[0] + b[1] * b[1] + b[2] * b[2]));
  return std::fabs(d - 1) >= limit;
}

CtNat8 fa_aspect_adjust(FaSurface *r, FaSurfaceVertex *const c[4], CtNat8 k) {
  const CtDouble x = crit(r)[CV_FACET_CRIT_ASPECT_RATIO] * 0.5;
  const CtDouble lu =
      std::sqrt(std::fmax(dist2(c[0]->point, c[1]->point), dist2(c[3]->point, c[2]->point)));
  const CtDouble lv =
      std::sqrt(std::fmax(dist2(c[1]->point, c[2]->point), dist2(c[0]->point, c[3]->point)));
  if (lu < 0.0001) return k | 0x1a;
  if (lv < 0.0001) return k | 0x15;
  if (k & 5) return lv > x * lu ? (k | 0x1a) : k;
  if (k & 10) return x * lv < lu ? (k | 0x15) : k;
  return k;
}

CtBoolean fa_cell_converged(FaSurface *r, FaSurfaceVertex *const c[4], CtNat16 criteria) {
  static const CtDouble kFu[2] = {0.318309886, 0.867879441};
  static const CtDouble kFv[2] = {0.367879441, 0.818309886};
  const bool planar = (r->flags & FA_SURF_PLANAR) != 0;
  const CtDouble limit = crit(r)[CV_FACET_CRIT_MAX_ANGLE];
  for (CtDouble fu : kFu)
    for (CtDouble fv : kFv) {
      const CtDouble uv[2] = {between(r, 0, c[0]->uv[0], c[2]->uv[0], fu),
                              between(r, 1, c[0]->uv[1], c[2]->uv[1], fv)};
      if (criteria & (FA_HAS_IMAGE_FLATNESS | FA_HAS_WORLD_FLATNESS)) {
        CtDouble p[3], q[3];
        surface_point(r, uv, p);
        for (int k = 0; k < 3; k++)
          q[k] = (1 - fu) * (1 - fv) * c[0]->point[k] + fu * (1 - fv) * c[1]->point[k] +
                 fu * fv * c[2]->point[k] + (1 - fu) * fv * c[3]->point[k];
        if (criteria & FA_HAS_IMAGE_FLATNESS) {
          CtHPoint a, b;
          fa_project_point(p, &a);
          fa_project_point(q, &b);
          if (fa_pixel_error(&a, &b) > crit(r)[CV_FACET_CRIT_IMAGE_FLATNESS]) return CV_FALSE;
        }
        if ((criteria & FA_HAS_WORLD_FLATNESS) &&
            dist2(p, q) > crit(r)[CV_FACET_CRIT_WORLD_FLATNESS])
          return CV_FALSE;
      }
      if ((criteria & FA_HAS_MAX_ANGLE) && !planar) {
        CtDouble n[3];
        sample_normal(r, uv, n);
        for (int k = 0; k < 4; k++)
          if (fa_normal_deviates(n, c[k]->normal, limit, CV_FALSE)) return CV_FALSE;
      }
      if ((r->flags & FA_SURF_CAN_DERIVS) || planar) {
        if (!(r->flags & FA_SURF_CAN_DERIVS) || !(criteria & FA_HAS_MAX_ANGLE)) continue;
        CtDouble su[3], sv[3];
        derivatives(r, uv, su, sv);
        for (int k = 0; k < 4; k++) {
          if (!planar && !(r->output_flags & FA_OUT_DERIVS))
            derivatives(r, c[k]->uv, c[k]->du, c[k]->dv);
          if ((len(su) * len(c[k]->du) > kTiny &&
               fa_normal_deviates(su, c[k]->du, limit, CV_TRUE)) ||
              (len(sv) * len(c[k]->dv) > kTiny && fa_normal_deviates(sv, c[k]->dv, limit, CV_TRUE)))
            return CV_FALSE;
        }
      }
    }
  return CV_TRUE;
}

namespace {

/* How many of the ascending breaks lie strictly between lo and hi. */
CtNat32 breaks_inside(CtNat32 n, const CtDouble *list, CtDouble lo, CtDouble hi) {
  if (!n || !list) return 0;
  const CtDouble slack = (hi - lo) * 1e-9;
  const CtDouble *from = std::upper_bound(list, list + n, lo + slack);
  const CtDouble *to = std::lower_bound(from, list + n, hi - slack);
  return static_cast<CtNat32>(to - from);
}

/* The split a cell needs because it spans more than two pieces of the
 * surface between its breaks (the sub-patches of a patch mesh, say): the
 * criteria sample a cell at a few points, which pieces in between escape. */
CtNat8 spans_pieces(const FaSurface *r, FaSurfaceVertex *const c[4]) {
  const FaBreakLists *b = r->breaks;
  if (!b || (!b->nu && !b->nv)) return 0;
  CtNat8 code = 0;
  if (breaks_inside(b->nu, b->u, c[0]->uv[0], c[2]->uv[0]) > 1) code |= FA_SPLIT_U;
  if (breaks_inside(b->nv, b->v, c[0]->uv[1], c[2]->uv[1]) > 1) code |= FA_SPLIT_V;
  return code;
}

/* Whether a cell is within two levels of the whole piece of the surface
 * it lies on, in both directions: the first levels of a piece are sampled
 * inside as well (fa_cell_converged), where a cubic that turns back on
 * itself can pass its sides' midpoints. Without breaks the piece is the
 * whole rectangle. */
bool near_piece_top(const FaSurface *r, FaSurfaceVertex *const c[4]) {
  const FaBreakLists *b = r->breaks;
  if (!b || (!b->nu && !b->nv)) return r->u_level <= 2 && r->v_level <= 2;
  auto near = [](CtNat32 n, const CtDouble *list, CtDouble lo, CtDouble hi, CtDouble from,
                 CtDouble to) {
    const CtDouble mid = 0.5 * (lo + hi);
    if (n && list) {
      const CtDouble *at = std::upper_bound(list, list + n, mid);
      if (at != list + n && *at < to) to = *at;
      if (at != list && at[-1] > from) from = at[-1];
    }
    return 4 * (hi - lo) >= (to - from) * (1 - 1e-9);
  };
  return near(b ? b->nu : 0, b ? b->u : nullptr, c[0]->uv[0], c[2]->uv[0], r->uv[0], r->uv[1]) &&
         near(b ? b->nv : 0, b ? b->v : nullptr, c[0]->uv[1], c[2]->uv[1], r->uv[2], r->uv[3]);
}

/* The decision for a cell at the maximum level in u or in v: the world
 * flatness still splits it in a direction below that level (its sides
 * along that direction straying), and a side that strays in a direction
 * at the level is left so, noted in stopped_short. */
CtNat8 at_max_level(FaSurface *r, FaSurfaceVertex *const c[4], CtNat16 max) {
  if (!(r->criteria.flags & FA_HAS_WORLD_FLATNESS)) return FA_SPLIT_LEAF;
  Measure m = {0, 0, 0, {0, 0}};
  measure_edges(r, c, crit(r)[CV_FACET_CRIT_WORLD_FLATNESS], world_deviation, CV_FALSE, &m);
  const bool both = m.result == FA_SPLIT_BOTH && !m.flagged;
  bool u = both || (m.flagged & 5), v = both || (m.flagged & 10);
  const bool u_free = r->u_level < max, v_free = r->v_level < max;
  if (!u && !v && !(r->flags & FA_SURF_PLANAR) && !of_pieces(r) &&
      middle_deviates(r, c, crit(r)[CV_FACET_CRIT_WORLD_FLATNESS])) {
    /* A middle that strays narrows in either direction: the free one. */
    bool across_u = middle_split(r, m.worst) == FA_SPLIT_U;
    const bool other_free = across_u ? v_free && !(r->flags & FA_SURF_V_LINEAR)
                                     : u_free && !(r->flags & FA_SURF_U_LINEAR);
    if (!(across_u ? u_free : v_free) && other_free) across_u = !across_u;
    (across_u ? u : v) = true;
  }
  if ((u && !u_free) || (v && !v_free)) r->stopped_short = CV_TRUE;
  if (u && u_free) return v && v_free ? FA_SPLIT_BOTH : FA_SPLIT_U;
  return v && v_free ? FA_SPLIT_V : FA_SPLIT_LEAF;
}

} // namespace

namespace {

CtNat8 decide_cell(FaQuadCell *cell, FaSurface *r, FaSurfaceVertex *c[4]);

/* Whether there is a parameter strictly between a and b. */
bool room_between(CtDouble a, CtDouble b) {
  /* Sides more than a few units of the last place of the larger apart
   * (and further apart than the smallest normal number, below which the
   * units are fixed) have room at once. */
  const CtDouble d = std::fabs(a - b);
  if (d > 0x1p-50 * (std::fabs(a) + std::fabs(b)) && d > DBL_MIN) return true;
  return d > 0 && std::nextafter(std::fmin(a, b), std::fmax(a, b)) < std::fmax(a, b);
}

} // namespace

/* A cell is not split in a direction whose parameters have no value
 * between its sides (heavy corners crowd a rational patch into a few
 * units of the last place beside a light corner): its facets there are
 * as fine as the parameters can tell. */
CtNat8 fa_cell_decision(FaQuadCell *cell, FaSurface *r, FaSurfaceVertex *c[4]) {
  CtNat8 code = decide_cell(cell, r, c);
  if (code == FA_SPLIT_DISCARDED) return code;
  if (!room_between(c[0]->uv[0], c[2]->uv[0])) code &= static_cast<CtNat8>(~5);
  if (!room_between(c[0]->uv[1], c[2]->uv[1])) code &= static_cast<CtNat8>(~10);
  return code & 15 ? code : static_cast<CtNat8>(FA_SPLIT_LEAF);
}

namespace {

CtNat8 decide_cell(FaQuadCell *cell, FaSurface *r, FaSurfaceVertex *c[4]) {
  if (r->flags & FA_SURF_FAILED) return 0;
  r->u_level = static_cast<CtNat16>(fa_cell_u_level(cell));
  r->v_level = static_cast<CtNat16>(fa_cell_v_level(cell));
  const CtNat16 f = r->criteria.flags;
  const bool aspect = (f & FA_HAS_ASPECT_RATIO) != 0;
  auto adjusted = [&](CtNat8 k) { return aspect ? fa_aspect_adjust(r, c, k) : k; };
  if (r->u_level > r->deepest_u || r->v_level > r->deepest_v) {
    if (r->u_level > r->deepest_u) r->deepest_u = static_cast<CtInt16>(r->u_level);
    if (r->v_level > r->deepest_v) r->deepest_v = static_cast<CtInt16>(r->v_level);
    if (r->deepest_u == 0 && r->deepest_v == 0) {
      const bool uc = (r->flags & FA_SURF_U_CLOSED) != 0, vc = (r->flags & FA_SURF_V_CLOSED) != 0;
      if (uc && vc) return FA_SPLIT_BOTH;
      if (uc) return adjusted(FA_SPLIT_U);
      if (vc) return adjusted(FA_SPLIT_V);
      if (!fa_cell_converged(r, c, f)) return adjusted(r->default_split);
    }
  }
  const CtNat16 max = r->criteria.max_level;
  if (r->u_level >= max || r->v_level >= max) return at_max_level(r, c, max);
  if (!(f & 0xbf)) return adjusted(r->default_split);
  CtNat8 code = spans_pieces(r, c);
  if (code == FA_SPLIT_BOTH) return code;
  if (code) return adjusted(code);
  if (r->u_level < r->min_u_level) code |= FA_SPLIT_U;
  if (r->v_level < r->min_v_level) code |= FA_SPLIT_V;
  if (code == FA_SPLIT_BOTH) return code;
  if (code) return adjusted(code);
  const CtNat8 result = cell_criteria(r, c);
  if (result != 0 && (result == FA_SPLIT_LEAF || !(result & 0x10)) && near_piece_top(r, c) &&
      !fa_cell_converged(r, c, f))
    return adjusted(r->default_split);
  return result;
}

} // namespace

void fa_emit_surface_polygon(CtInt32 n, CtPointer *data) { emit_polygon(n, data); }

void fa_emit_surface_triangle(CtPointer a, CtPointer b, CtPointer c) { emit_triangle(a, b, c); }

namespace {

/* Further passes decide the leaves balancing splits made, until one
 * splits none: left undecided they would keep the flatness of the cell
 * they came from. The cells made are looked at again only until every
 * open one is found: most are decided by the walk, and by then out of the
 * cache. */
void decide_made(FaSurface *r) {
  for (int pass = 0; pass < kUndecidedPasses && !fa_qsubd_status(); pass++) {
    g_undecided.clear();
    const size_t n = g_made.size();
    for (size_t k = 0; k < n && g_undecided.size() < g_made_open; k++) {
      /* The cells lie all over the pools, long out of the cache: their
       * lines are asked for a few cells ahead. */
      if (k + kLookAhead < n) {
        const char *ahead = reinterpret_cast<const char *>(g_made[k + kLookAhead]);
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + sizeof(FaQuadCell) - 1);
      }
      FaQuadCell *cell = g_made[k];
      if (fa_cell_get_data(cell) == &kMade && fa_cell_is_leaf(cell) &&
          fa_cell_split_code(cell) != FA_SPLIT_DISCARDED)
        g_undecided.push_back(cell);
    }
    g_made.clear();
    if (g_undecided.empty()) break;
    fa_tree_refine_cells(r->root, g_undecided.data(), static_cast<CtInt32>(g_undecided.size()), 1,
                         plain_decide, plain_midpoint, plain_after_split);
  }
}

/* The leaves with a facet whose middle lies as far as the world flatness
 * from the surface, gathered by check_facet, each once. */
std::vector<FaQuadCell *> g_straying;

void check_facet(CtPointer a, CtPointer b, CtPointer c) {
  FaSurface *r = g_current;
  FaQuadCell *cell = fa_emit_current_cell();
  if (!a || !b || !c || !cell || (!g_straying.empty() && g_straying.back() == cell)) return;
  if (fa_cell_split_code(cell) == FA_SPLIT_DISCARDED) return;
  const FaSurfaceVertex *t[3] = {static_cast<FaSurfaceVertex *>(a),
                                 static_cast<FaSurfaceVertex *>(b),
                                 static_cast<FaSurfaceVertex *>(c)};
  if (!triangle_deviates(r, t, crit(r)[CV_FACET_CRIT_WORLD_FLATNESS])) return;
  const CtNat16 max = r->criteria.max_level;
  if (fa_cell_u_level(cell) >= max || fa_cell_v_level(cell) >= max) {
    r->stopped_short = CV_TRUE;
    return;
  }
  g_straying.push_back(cell);
}

/* The criteria sample a cell at its sides (and, on a surface of pieces,
 * at its centre), where the facets a leaf is cut into at last depend on
 * its neighbours too. On a surface of pieces, whose cells bulge between
 * the samples where pieces meet, the facets are checked as they will be
 * cut: a leaf with one whose middle strays as far as the world flatness
 * from the surface is split, until none strays or the maximum level
 * stops it (stopped_short). */
void split_straying_leaves(FaSurface *r) {
  constexpr int kPasses = 64;
  for (int pass = 0; pass < kPasses && !fa_qsubd_status() && !(r->flags & FA_SURF_FAILED); pass++) {
    g_straying.clear();
    fa_tree_emit_triangles(r->root, check_facet);
    if (g_straying.empty()) return;
    for (FaQuadCell *cell : g_straying) {
      made_closed(cell);
      fa_cell_set_data(cell, &kStrays);
    }
    g_made.clear();
    fa_tree_refine_cells(r->root, g_straying.data(), static_cast<CtInt32>(g_straying.size()), 1,
                         plain_decide, plain_midpoint, plain_after_split);
    decide_made(r);
  }
}

/* The spacing of the splits in each open direction
 * (FaSurface::spacing): where the middles of the rectangle's two sides
 * along it lie alike, as far towards an end as a sixteenth of the range,
 * the cells are halved at the middle of the even parameter that puts the
 * middles half way, so that a parameter crowding along the surface (a
 * rational patch's, heavy along one side, say) takes no more cells than
 * an even one. Where they lie unlike (heavy opposite corners crowd the
 * sides towards opposite ends) and one of them that far, each cell is
 * split where the surface halves its sides (split_odds). A direction
 * crowded further than kCrowded is marked for the trim cover to work in
 * its log-odds (FaSurface::odds). */
void find_spacing(FaSurface *r) {
  const CtDouble kUneven = std::log(16.0);
  /* A side whose middle lies a millionth of the range from an end: the
   * cells that reach the surface's crowded part are narrower than the trim
   * cover tells apart (fa_cover_parameter). */
  const CtDouble kCrowded = std::log(1e6);
  const CtNat32 skip[2] = {FA_SURF_U_CLOSED, FA_SURF_V_CLOSED};
  /* Sides whose middles both lie within half a unit of log-odds of the
   * half way leave the direction as it is, whatever their exact places:
   * neither crowds, and they lie within a unit of each other. */
  constexpr CtDouble kSettled = 0.5;
  forget_split_odds();
  for (int k = 0; k < 2; k++) {
    if (r->flags & skip[k]) continue;
    CtDouble x[2];
    bool settled[2] = {false, false};
    int n = 0;
    for (int side = 0; side < 2; side++)
      if (chord_middle(r, k, r->uv[2 * (1 - k) + side], r->uv[2 * k], r->uv[2 * k + 1], &x[n],
                       kSettled, &settled[n]))
        n++;
    if (r->flags & FA_SURF_FAILED) return;
    if (!n || (settled[0] && (n == 1 || settled[1]))) continue;
    if (settled[0] || settled[1]) { /* the other side is not: both are found exactly */
      n = 0;
      for (int side = 0; side < 2; side++)
        if (chord_middle(r, k, r->uv[2 * (1 - k) + side], r->uv[2 * k], r->uv[2 * k + 1], &x[n]))
          n++;
      if (r->flags & FA_SURF_FAILED) return;
    }
    /* Both sides crowd alike (as weights of product form make them), or
     * the one side that is not a point does. */
    const CtDouble most = n == 2 ? std::fmax(std::fabs(x[0]), std::fabs(x[1])) : std::fabs(x[0]);
    if (most > kCrowded) r->odds |= static_cast<CtNat8>(1 << k);
    if (n == 2 && std::fabs(x[0] - x[1]) > 1) {
      if (most > kUneven) r->spacing[k] = 0;
      continue;
    }
    const CtDouble mean = n == 2 ? 0.5 * (x[0] + x[1]) : x[0];
    if (std::fabs(mean) > kUneven) r->spacing[k] = std::exp(-mean);
  }
}

} // namespace

CtNat8 fa_far_crowded(FaSurface *r) {
  /* Half the surface within 1e-8 of the far end (beside the near end a
   * cell there keeps all its digits, beside the far end a few): the point
   * that far from the end lies nearer the side's other end. Each side's
   * ends are corners of the rectangle (counter-clockwise from u, v min). */
  constexpr CtDouble kFarCrowded = 1e-8;
  constexpr int kEnds[2][2][2] = {{{0, 1}, {3, 2}}, {{0, 3}, {1, 2}}};
  const CtNat32 skip[2] = {FA_SURF_U_CLOSED, FA_SURF_V_CLOSED};
  const CtDouble tol = fa_state->tolerance[0];
  CtNat8 bits = 0;
  for (int k = 0; k < 2; k++) {
    if ((r->flags & skip[k]) || r->uv[2 * k] != 0 || r->uv[2 * k + 1] != 1) continue;
    int sides = 0, near_start = 0;
    for (int side = 0; side < 2; side++) {
      const CtDouble *a = r->corner[kEnds[k][side][0]]->point;
      const CtDouble *b = r->corner[kEnds[k][side][1]]->point;
      if (fa_same_point(a, b, tol)) continue;
      CtDouble uv[2], p[3];
      uv[1 - k] = r->uv[2 * (1 - k) + side];
      uv[k] = 1 - kFarCrowded;
      surface_point(r, uv, p);
      sides++;
      near_start += dist2(p, a) < dist2(p, b);
    }
    if (sides && near_start == sides) bits |= static_cast<CtNat8>(1 << k);
  }
  if (!bits || (r->flags & FA_SURF_FAILED)) return 0;
  SfEvaluatedSurface *s = r->surface;
  const CtDouble uv[2] = {0.5, 0.5};
  CtDouble p[3], du[3], dv[3];
  if (!s->cls->derivs1_mirrored ||
      s->cls->derivs1_mirrored(s, uv, bits, p, du, dv) == CV_STATUS_ERROR_ARGUMENT)
    return 0;
  return bits;
}

void fa_split_point(FaSurface *r, const CtDouble a[2], const CtDouble b[2], CtDouble out[2]) {
  for (int k = 0; k < 2; k++) {
    if (a[k] == b[k] || r->spacing[k] == 1)
      out[k] = 0.5 * (a[k] + b[k]);
    else
      out[k] = between(r, k, std::fmin(a[k], b[k]), std::fmax(a[k], b[k]), 0.5);
  }
}

void fa_build_subdivision(FaSurface *r) {
  g_current = r;
  r->root = nullptr;
  if (r->trim_loops) {
    if (r->flags & FA_SURF_REFINE) find_spacing(r);
    fa_build_trimmed_subdivision(r);
    return;
  }
  CtPointer corners[4] = {r->corner[0], r->corner[1], r->corner[2], r->corner[3]};
  r->root = fa_tree_create(corners);
  if (!r->root) return;
  for (FaSurfaceVertex *v : r->corner) v->references++; /* the tree's hold */
  if (!(r->flags & FA_SURF_REFINE)) return;
  CtNat8 closed = 0;
  if (r->flags & FA_SURF_U_CLOSED) closed |= FA_Q_CLOSED_U;
  if (r->flags & FA_SURF_V_CLOSED) closed |= FA_Q_CLOSED_V;
  fa_tree_set_closed(r->root, closed);
  const CtNat8 poles = (r->flags >> 16) & 15;
  fa_tree_set_poles(r->root, poles);
  find_spacing(r);
  g_made.clear();
  g_made_open = 0;
  fa_tree_subdivide(r->root, 1, 0, plain_decide, plain_midpoint, plain_after_split);
  decide_made(r);
  if (r->breaks && (r->breaks->nu || r->breaks->nv) && (r->criteria.flags & FA_HAS_WORLD_FLATNESS))
    split_straying_leaves(r);
  g_made.clear();
  if (fa_qsubd_status()) r->flags |= FA_SURF_FAILED;
  if (r->flags & CV_FACET_SHARE_SEAMS) fa_tree_share_seams(r->root, link_always);
  if (poles)
    fa_tree_share_poles(r->root, poles,
                        (r->flags & FA_SURF_SHARE_TEST) ? link_tested : link_always);
}

void fa_release_subdivision(FaSurface *r) {
  if (r->trim_loops) {
    fa_release_trimmed_subdivision(r);
    return;
  }
  if (r->root) fa_tree_destroy(r->root, release_vertex_data, nullptr);
  r->root = nullptr;
}


CtStatus fa_tessellate_leaves(FaSurface *r) {
  g_current = r;
  g_reverse = ((r->flags & FA_SURF_REVERSED) != 0) != ((r->flags & FA_SURF_MIRRORED) != 0);
  const CtNat32 mode = (r->flags & FA_SURF_TRIANGLES) ? 3 : (r->flags & FA_SURF_RECTANGLES) ? 4 : 0;
  if (r->trim_loops)
    fa_emit_trimmed_leaves(r, mode);
  else if (mode == 3)
    fa_tree_emit_triangles(r->root, emit_triangle);
  else
    fa_tree_emit_polygons(r->root, mode, emit_polygon);
  return r->sink && r->sink->finish ? r->sink->finish(r->sink->user) : 0;
}
