/* fa_trimsub.cpp - the subdivision of a trimmed face: its trim cover is
 * built from the face's segment loops, refined with the run's cell
 * decision, shared across seams, poles and trim ends, and its leaves and
 * regions emitted.
 *
 * The cover's tree vertices are segments whose data are the run's surface
 * vertices. A vertex the cover makes on a trim chord between two points of
 * an edge that other faces may share is placed by interpolating their
 * points rather than by evaluating the surface: the facets then follow the
 * edge's polyline, which those faces share too. On any other trim it is
 * evaluated, so that the rim lies on the surface (an interpolated vertex
 * lies below a curved surface by up to the chord's sagitta, and triangles
 * joining it to cell vertices close by stand off the surface). The
 * triangles of crossed cells are flipped towards the surface
 * (diagonal_better). */
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "fa_cove.h"
#include "fa_tcove.h"
#include "fa_tessel.h"
#include "fa_trims.h"

namespace {

FaSurface *g_trimmed;
bool g_triangles;

FaSurfaceVertex *vertex_of(CtPointer segment) {
  return segment ? static_cast<FaSurfaceVertex *>(static_cast<CtSegment>(segment)->data) : nullptr;
}

/* The surface's parameters of the cover's point (u, v). */
void surface_uv(CtDouble u, CtDouble v, CtDouble uv[2]) {
  uv[0] = fa_surface_parameter(g_trimmed, 0, u);
  uv[1] = fa_surface_parameter(g_trimmed, 1, v);
}

/* A vertex the run cannot make leaves the segment without data: the cover
 * goes on, and the run answers out of memory. */
CtPointer checked(FaSurfaceVertex *v) {
  if (!v) fa_2d_note_failure();
  return v;
}

/* The vertex t along the chord from a to b (at a when b is null). Asked to
 * interpolate, it is a or b when it falls on either within ten point
 * tolerances; it is interpolated when both lie on an edge other faces may
 * share, and evaluated otherwise. */
CtPointer make_vertex(CtSegment a, CtSegment b, CtDouble t, CtInt32 interpolate) {
  FaSurface *r = g_trimmed;
  CtDouble uv[2];
  if (!b) {
    surface_uv(a->u, a->v, uv);
    return checked(fa_new_surface_vertex(r, uv));
  }
  surface_uv(a->u + t * (b->u - a->u), a->v + t * (b->v - a->v), uv);
  auto *va = static_cast<FaSurfaceVertex *>(a->data), *vb = static_cast<FaSurfaceVertex *>(b->data);
  if (!interpolate || !va || !vb) return checked(fa_new_surface_vertex(r, uv));
  CtDouble p[3];
  for (int k = 0; k < 3; k++) p[k] = va->point[k] + t * (vb->point[k] - va->point[k]);
  const CtDouble tol = 10 * fa_state->tolerance[0];
  for (FaSurfaceVertex *end : {va, vb})
    if (fa_same_point(p, end->point, tol)) {
      end->references++;
      return end;
    }
  if (!va->on_edge || !vb->on_edge) return checked(fa_new_surface_vertex(r, uv));
  FaSurfaceVertex *v = fa_new_surface_vertex_at(r, uv, p);
  if (v) v->on_edge = CV_TRUE;
  return checked(v);
}

/* The cells of a face whose parameters crowd are split where an
 * untrimmed one's are (fa_split_point). */
void split_place(CtSegment a, CtSegment b, CtDouble uv[2]) {
  CtDouble p[2], q[2], m[2];
  surface_uv(a->u, a->v, p);
  surface_uv(b->u, b->v, q);
  fa_split_point(g_trimmed, p, q, m);
  for (int k = 0; k < 2; k++) {
    const CtDouble x = fa_cover_parameter(g_trimmed, k, m[k]);
    const CtDouble lo = k ? std::fmin(a->v, b->v) : std::fmin(a->u, b->u);
    const CtDouble hi = k ? std::fmax(a->v, b->v) : std::fmax(a->u, b->u);
    /* A split the cover's parameter cannot place inside keeps the middle. */
    if (x > lo && x < hi) uv[k] = x;
  }
}

CtPointer seam_vertex(CtSegment source, CtSegment made) {
  CtDouble uv[2];
  surface_uv(made->u, made->v, uv);
  FaSurfaceVertex *v = fa_new_surface_vertex(g_trimmed, uv);
  if (v) v->twin = vertex_of(source);
  return checked(v);
}

/* The cosine of the largest angle a leaf lets a sliver's plane depart
 * from the surface's normal (30 degrees). */
constexpr CtDouble kSliverCos = 0.8660254037844386;

CtDouble dot3(const CtDouble a[3], const CtDouble b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross3(const CtDouble a[3], const CtDouble b[3], CtDouble out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

/* Whether the triangle a -> b -> p (p left of a -> b in the parameter
 * plane) is a sliver: thin (p closer to the chord a -> b than the chord is
 * long) with a plane more than the sliver angle off the surface's normal m
 * along the side; up is the cell's facing. A triangle that is tall rather
 * than thin tilts with the surface's curvature between the chord and p,
 * which halving the chord does not mend. */
bool sliver(const FaSurfaceVertex *a, const FaSurfaceVertex *b, const FaSurfaceVertex *p,
            const CtDouble m[3], const CtDouble up[3]) {
  CtDouble ab[3], ap[3], n[3];
  for (int i = 0; i < 3; i++) {
    ab[i] = b->point[i] - a->point[i];
    ap[i] = p->point[i] - a->point[i];
  }
  cross3(ab, ap, n);
  const CtDouble nn = dot3(n, n), mm = dot3(m, m), side = dot3(ab, ab);
  if (!(nn > 1e-24 * side * side) || !(mm > 0) || nn >= side * side) return false;
  const CtDouble facing = dot3(m, up) < 0 ? -1 : 1; /* normals of a reversed surface */
  return facing * dot3(n, m) < kSliverCos * std::sqrt(nn * mm);
}

/* The cosine of the angle between the triangle a -> b -> c (counter-
 * clockwise in the parameter plane, its normal turned by facing) and the
 * surface's normal at the vertex of the three it departs from most. */
CtDouble worst_cosine(const FaSurfaceVertex *a, const FaSurfaceVertex *b, const FaSurfaceVertex *c,
                      CtDouble facing) {
  CtDouble ab[3], ac[3], n[3];
  for (int i = 0; i < 3; i++) {
    ab[i] = b->point[i] - a->point[i];
    ac[i] = c->point[i] - a->point[i];
  }
  cross3(ab, ac, n);
  const CtDouble nn = dot3(n, n);
  if (!(nn > 0)) return -1;
  CtDouble worst = 1;
  for (const FaSurfaceVertex *v : {a, b, c}) {
    const CtDouble mm = dot3(v->normal, v->normal);
    if (mm > 0) worst = std::min(worst, facing * dot3(n, v->normal) / std::sqrt(nn * mm));
  }
  return worst;
}

/* Twice the area of the parameter triangle a -> b -> c. */
CtDouble uv_area2(const FaSurfaceVertex *a, const FaSurfaceVertex *b, const FaSurfaceVertex *c) {
  return (b->uv[0] - a->uv[0]) * (c->uv[1] - a->uv[1]) -
         (b->uv[1] - a->uv[1]) * (c->uv[0] - a->uv[0]);
}

/* Whether the quadrilateral a, b, c, d of a crossed cell's region lies
 * closer to the surface cut along b-d than along a-c: the pair whose
 * plane departs least from the surface's normals at their vertices, where
 * both of its triangles keep their turn in the parameter plane. */
CtBoolean diagonal_better(CtPointer pa, CtPointer pb, CtPointer pc, CtPointer pd) {
  const auto *a = static_cast<const FaSurfaceVertex *>(pa),
             *b = static_cast<const FaSurfaceVertex *>(pb),
             *c = static_cast<const FaSurfaceVertex *>(pc),
             *d = static_cast<const FaSurfaceVertex *>(pd);
  const CtDouble quad = uv_area2(a, b, c) + uv_area2(a, c, d);
  if (!(quad > 0)) return CV_FALSE;
  const CtDouble least = 1e-6 * quad;
  if (!(uv_area2(a, b, d) > least) || !(uv_area2(b, c, d) > least)) return CV_FALSE;
  /* The surface's side: the normals against the quadrilateral's own turn. */
  CtDouble ac[3], bd[3], up[3], normals[3];
  for (int i = 0; i < 3; i++) {
    ac[i] = c->point[i] - a->point[i];
    bd[i] = d->point[i] - b->point[i];
    normals[i] = a->normal[i] + b->normal[i] + c->normal[i] + d->normal[i];
  }
  cross3(ac, bd, up);
  const CtDouble facing = dot3(up, normals) < 0 ? -1 : 1;
  const CtDouble now = std::min(worst_cosine(a, b, c, facing), worst_cosine(a, c, d, facing));
  const CtDouble flipped = std::min(worst_cosine(a, b, d, facing), worst_cosine(b, c, d, facing));
  return flipped > now + 1e-9;
}

/* The plane a crossed leaf's region is triangulated in on a face whose
 * cover takes a crowded direction in its log-odds: the region's surface
 * points seen across the plane of their ring (its area vector), on axes
 * of the region's size. The cover's parameters are not the surface's
 * there: a slanted trim chord bends in them otherwise than on the surface,
 * and the leaves at a crowded end reach to the cover's far ends; triangles
 * clipped in them between points of one chord fold over on the surface,
 * and their shape says nothing of the surface's. False (the cover's
 * parameters) when the ring has no area vector. */
CtBoolean region_plane(CtInt32 n, const CtPointer *data, CtDouble (*out)[2]) {
  CtDouble m[3] = {0, 0, 0};
  for (CtInt32 i = 0; i < n; i++) {
    const auto *a = static_cast<const FaSurfaceVertex *>(data[i]),
               *b = static_cast<const FaSurfaceVertex *>(data[(i + 1) % n]);
    if (!a || !b) return CV_FALSE;
    m[0] += (a->point[1] - b->point[1]) * (a->point[2] + b->point[2]);
    m[1] += (a->point[2] - b->point[2]) * (a->point[0] + b->point[0]);
    m[2] += (a->point[0] - b->point[0]) * (a->point[1] + b->point[1]);
  }
  const CtDouble mm = std::sqrt(dot3(m, m));
  if (!(mm > 0)) return CV_FALSE;
  for (CtDouble &c : m) c /= mm;
  /* Axes across it: the first across its least component. */
  int least = 0;
  for (int k = 1; k < 3; k++)
    if (std::fabs(m[k]) < std::fabs(m[least])) least = k;
  CtDouble axis[3] = {0, 0, 0}, e1[3], e2[3];
  axis[least] = 1;
  cross3(axis, m, e1);
  const CtDouble l1 = std::sqrt(dot3(e1, e1));
  if (!(l1 > 0)) return CV_FALSE;
  for (CtDouble &c : e1) c /= l1;
  cross3(m, e1, e2);
  const auto *first = static_cast<const FaSurfaceVertex *>(data[0]);
  CtDouble size = 0;
  for (CtInt32 i = 0; i < n; i++) {
    const auto *v = static_cast<const FaSurfaceVertex *>(data[i]);
    CtDouble d[3];
    for (int k = 0; k < 3; k++) d[k] = v->point[k] - first->point[k];
    out[i][0] = dot3(d, e1);
    out[i][1] = dot3(d, e2);
    size = std::max({size, std::fabs(out[i][0]), std::fabs(out[i][1])});
  }
  if (!(size > 0)) return CV_FALSE;
  for (CtInt32 i = 0; i < n; i++) {
    out[i][0] /= size;
    out[i][1] /= size;
  }
  return CV_TRUE;
}

/* A trim point of a crossed cell, with the cell sides it lies on (the
 * masks of fa_point_box_class), and a point along one side with its place
 * from the side's first corner (0) to its second (1). Both lists are kept
 * between cells: the decision makes no allocation once they have grown. */
struct TrimPoint {
  const FaSurfaceVertex *v;
  CtDouble u, w; /* the cover's parameters */
  CtNat8 on;
};
struct SidePoint {
  const FaSurfaceVertex *v;
  CtDouble t;
};
std::vector<TrimPoint> g_trim_points;
std::vector<SidePoint> g_side_points;
std::vector<const FaSurfaceVertex *> g_apexes;

/* The shortest chord, as a part of its side, that a split is made for.
 * Halving the side shortens a chord that spans its middle; a shorter
 * chord (between a corner and a trim point close to it) is only reached
 * after further halvings, which would refine the cell down to the chord's
 * size, and the thin triangle it makes with a trim point lies between
 * points of the trim polyline, whose shape a split does not change. */
constexpr CtDouble kShortestChord = 0.25;

/* The box mask of each cell side (0 v min, 1 u max, 2 v max, 3 u min). */
constexpr CtNat8 kSideMask[4] = {4, 2, 8, 1};

/* The leaf's box in the cover's parameters: u from, u to, v from, v to. */
void cover_box(const FaQuadCell *cell, CtDouble box[4]) {
  CtPointer corners[4];
  fa_cell_corners(cell, corners);
  const auto *c0 = static_cast<CtSegment>(corners[0]), *c2 = static_cast<CtSegment>(corners[2]);
  box[0] = c0->u;
  box[1] = c2->u;
  box[2] = c0->v;
  box[3] = c2->v;
}

/* The place of uv along side k of box, from its first corner (counter-
 * clockwise) to its second. */
CtDouble along_side(int k, const CtDouble uv[2], const CtDouble box[4]) {
  const CtDouble du = box[1] - box[0], dv = box[3] - box[2];
  switch (k) {
  case 0: return du > 0 ? (uv[0] - box[0]) / du : 0;
  case 1: return dv > 0 ? (uv[1] - box[2]) / dv : 0;
  case 2: return du > 0 ? (box[1] - uv[0]) / du : 0;
  default: return dv > 0 ? (box[3] - uv[1]) / dv : 0;
  }
}

/* A trim point close to a side of a crossed leaf makes a thin triangle
 * with that side when the leaf's region is triangulated: on a curved
 * surface the side's chord bows away from the surface and the triangle's
 * plane tilts far from the surface's. The side's chords are those between
 * its corners, its midpoint and the trim points that cross it; each is
 * tried against every point of the cell off that side (a trim point inside
 * it or on another side, the other corners and the other sides' midpoints:
 * in a long thin cell the chord of a long side bows further from the
 * surface than the opposite side lies from it), the triangle's plane against the surface's normals
 * at the side's two corners and their mean (on a side that spans a wide
 * turn of the surface the mean alone lets a tilt towards one end pass). A
 * leaf with such a sliver is split across that side (halving it), which
 * flattens the chord; 16 when no point makes a sliver. */
CtNat8 sliver_split(const FaQuadCell *cell, FaSurfaceVertex *const c[4]) {
  CtDouble box[4];
  cover_box(cell, box);
  CtDouble d02[3], d13[3], up[3];
  for (int i = 0; i < 3; i++) {
    d02[i] = c[2]->point[i] - c[0]->point[i];
    d13[i] = c[3]->point[i] - c[1]->point[i];
  }
  cross3(d02, d13, up);
  g_trim_points.clear();
  for (CtSegmentLoop l = fa_cover_cell_pieces(cell); l; l = l->next)
    for (CtSegment s = l->first; s; s = s->next) {
      const FaSurfaceVertex *p = vertex_of(s);
      const FaBoxClass where = fa_point_box_class(s->u, s->v, box);
      if (p && !where.out) g_trim_points.push_back({p, s->u, s->v, where.on});
      if (s == l->last || s->next == l->first) break;
    }
  if (g_trim_points.empty()) return FA_SPLIT_LEAF;
  CtPointer mids[4];
  fa_cell_side_midpoints(cell, mids);
  for (int k = 0; k < 4; k++) {
    const FaSurfaceVertex *a = c[k], *b = c[(k + 1) % 4];
    CtDouble m[3];
    for (int i = 0; i < 3; i++) m[i] = a->normal[i] + b->normal[i];
    g_side_points.clear();
    g_side_points.push_back({a, 0});
    if (const FaSurfaceVertex *mid = vertex_of(mids[k])) {
      const auto *s = static_cast<CtSegment>(mids[k]);
      const CtDouble at[2] = {s->u, s->v};
      g_side_points.push_back({mid, along_side(k, at, box)});
    }
    for (const TrimPoint &q : g_trim_points)
      if (q.on & kSideMask[k]) {
        const CtDouble at[2] = {q.u, q.w};
        g_side_points.push_back({q.v, along_side(k, at, box)});
      }
    g_side_points.push_back({b, 1});
    std::sort(g_side_points.begin(), g_side_points.end(),
              [](const SidePoint &x, const SidePoint &y) { return x.t < y.t; });
    /* The points off this side: the trim points, the other two corners
     * and the other sides' midpoints. */
    g_apexes.clear();
    for (const TrimPoint &q : g_trim_points)
      if (!(q.on & kSideMask[k])) g_apexes.push_back(q.v);
    for (int o = 2; o <= 3; o++) g_apexes.push_back(c[(k + o) % 4]);
    for (int o = 1; o <= 3; o++)
      if (const FaSurfaceVertex *mid = vertex_of(mids[(k + o) % 4])) g_apexes.push_back(mid);
    const CtNat8 split = (k & 1) ? FA_SPLIT_V : FA_SPLIT_U;
    for (size_t j = 0; j + 1 < g_side_points.size(); j++) {
      if (g_side_points[j + 1].t - g_side_points[j].t < kShortestChord) continue;
      const FaSurfaceVertex *x = g_side_points[j].v, *y = g_side_points[j + 1].v;
      for (const FaSurfaceVertex *q : g_apexes)
        if (q != x && q != y &&
            (sliver(x, y, q, m, up) || sliver(x, y, q, a->normal, up) ||
             sliver(x, y, q, b->normal, up)))
          return split;
    }
  }
  return FA_SPLIT_LEAF;
}

/* The angle between two vertices' normals, in radians. */
CtDouble normal_turn(const FaSurfaceVertex *a, const FaSurfaceVertex *b) {
  const CtDouble aa = dot3(a->normal, a->normal), bb = dot3(b->normal, b->normal);
  if (!(aa > 0) || !(bb > 0)) return 0;
  return std::acos(std::clamp(dot3(a->normal, b->normal) / std::sqrt(aa * bb), -1.0, 1.0));
}

CtDouble distance(const FaSurfaceVertex *a, const FaSurfaceVertex *b) {
  CtDouble d[3];
  for (int i = 0; i < 3; i++) d[i] = b->point[i] - a->point[i];
  return std::sqrt(dot3(d, d));
}

/* The most a leaf's long sides may bow from the surface, as a part of the
 * leaf's width (see thin_split): a triangle spanning such a side with its
 * apex across the leaf then stays within some 22 degrees of the surface. */
constexpr CtDouble kThinBow = 0.4;

/* A leaf much longer than it is wide, whose long sides bow from the surface
 * (a chord of length l across a turn of the normal by t lies some l t / 8
 * below its arc) by more than kThinBow of its width: every triangle that
 * spans a long side with its apex across the leaf then stands off the
 * surface. Splits that halve one side after another near a trim make such
 * leaves. Split across the long sides; 16 when the leaf is not such. */
CtNat8 thin_split(FaSurfaceVertex *const c[4]) {
  CtDouble bow[2] = {0, 0}, width[2] = {0, 0};
  for (int k = 0; k < 4; k++) {
    const FaSurfaceVertex *a = c[k], *b = c[(k + 1) % 4];
    const CtDouble l = distance(a, b);
    bow[k & 1] = std::max(bow[k & 1], l * normal_turn(a, b) / 8);
    width[1 - (k & 1)] = std::max(width[1 - (k & 1)], l);
  }
  for (int d = 0; d < 2; d++)
    if (bow[d] > kThinBow * width[d]) return d ? FA_SPLIT_V : FA_SPLIT_U;
  return FA_SPLIT_LEAF;
}

/* A leaf that holds a whole trim loop beside other trim pieces is split
 * until each loop it holds whole is alone: the region a leaf emits then
 * has at most one hole, and the pieces that cross it are cut apart. */
CtNat8 crowded_split(const FaQuadCell *cell) {
  int pieces = 0;
  bool whole = false;
  for (CtSegmentLoop l = fa_cover_cell_pieces(cell); l; l = l->next) {
    if (l->flags & FA_LOOP_POINT) continue;
    pieces++;
    whole = whole || (l->flags & FA_LOOP_CLOSED);
  }
  return whole && pieces > 1 ? FA_SPLIT_BOTH : FA_SPLIT_LEAF;
}

/* A leaf with a trim point whose surface point lies further than the
 * world flatness from where the leaf's corners put it (their blend at its
 * place in the leaf, in the cover's parameters), in a face whose whole
 * side crowds in a direction the cover takes in log-odds (FaSurface::odds
 * with an even spacing): the part of the parameters by a heavy side lies
 * all along that side's edge, and a trim across it is a slit there that
 * the leaf's triangles from its corners fold over. Split across that
 * direction; 16 when no point strays. */
CtNat8 slit_split(const FaQuadCell *cell, FaSurfaceVertex *const c[4]) {
  const FaSurface *r = g_trimmed;
  if (!(r->criteria.flags & FA_HAS_WORLD_FLATNESS)) return FA_SPLIT_LEAF;
  CtNat8 across = 0;
  for (int k = 0; k < 2; k++)
    if ((r->odds >> k & 1) && r->spacing[k] != 0 && r->spacing[k] != 1)
      across |= k ? FA_SPLIT_V : FA_SPLIT_U;
  if (!across) return FA_SPLIT_LEAF;
  const CtDouble x = r->criteria.values[CV_FACET_CRIT_WORLD_FLATNESS];
  CtDouble box[4];
  cover_box(cell, box);
  const CtDouble du = box[1] - box[0], dv = box[3] - box[2];
  if (!(du > 0) || !(dv > 0)) return FA_SPLIT_LEAF;
  for (CtSegmentLoop l = fa_cover_cell_pieces(cell); l; l = l->next)
    for (CtSegment s = l->first; s; s = s->next) {
      const FaSurfaceVertex *p = vertex_of(s);
      if (p && !fa_point_box_class(s->u, s->v, box).out) {
        const CtDouble a = std::clamp((s->u - box[0]) / du, 0.0, 1.0);
        const CtDouble b = std::clamp((s->v - box[2]) / dv, 0.0, 1.0);
        const CtDouble w[4] = {(1 - a) * (1 - b), a * (1 - b), a * b, (1 - a) * b};
        CtDouble d2 = 0;
        for (int i = 0; i < 3; i++) {
          CtDouble q = p->point[i];
          for (int k = 0; k < 4; k++) q -= w[k] * c[k]->point[i];
          d2 += q * q;
        }
        if (d2 > x * x) return across;
      }
      if (s == l->last || s->next == l->first) break;
    }
  return FA_SPLIT_LEAF;
}

CtNat8 trimmed_decide(FaQuadCell *cell, FaQuadCell *) {
  CtPointer data[4];
  fa_cell_corners(cell, data);
  FaSurfaceVertex *c[4];
  for (int k = 0; k < 4; k++)
    if (!(c[k] = vertex_of(data[k]))) return FA_SPLIT_LEAF;
  FaSurface *r = g_trimmed;
  const CtNat8 code = fa_cell_decision(cell, r, c);
  const bool leaf = code == FA_SPLIT_LEAF || (code && !(code & FA_SPLIT_LEAF));
  if (!leaf || r->u_level >= r->criteria.max_level || r->v_level >= r->criteria.max_level)
    return code;
  CtNat8 split = thin_split(c);
  if (split == FA_SPLIT_LEAF) split = sliver_split(cell, c);
  if (split == FA_SPLIT_LEAF) split = crowded_split(cell);
  if (split == FA_SPLIT_LEAF && r->odds) split = slit_split(cell, c);
  return split == FA_SPLIT_LEAF ? code : split;
}

CtPointer link_always(CtPointer a, CtPointer b) {
  FaSurfaceVertex *p = vertex_of(a), *q = vertex_of(b);
  if (p && q && p != q) q->twin = p;
  return nullptr;
}

CtPointer link_tested(CtPointer a, CtPointer b) {
  FaSurfaceVertex *p = vertex_of(a), *q = vertex_of(b);
  if (p && q && p != q && fa_same_point(p->point, q->point, fa_state->tolerance[0])) q->twin = p;
  return nullptr;
}

bool same(const FaSurfaceVertex *a, const FaSurfaceVertex *b) {
  return a && b && fa_same_point(a->point, b->point, fa_state->tolerance[0]);
}

void twin(FaSurfaceVertex *v, FaSurfaceVertex *to) {
  if (v && to && v != to) v->twin = to;
}

/* The ends of open pieces and points that meet across a seam share one
 * facet vertex. */
void share_trim_ends(CtSegmentLoop trims) {
  for (CtSegmentLoop l = trims; l; l = l->next) {
    if (!(l->flags & (FA_LOOP_OPEN | FA_LOOP_POINT)) || (l->flags & FA_LOOP_CLOSED)) continue;
    FaSurfaceVertex *f = vertex_of(l->first), *last = vertex_of(l->last);
    bool match_last = false;
    if (l->flags & FA_LOOP_OPEN) {
      if (same(f, last))
        twin(f, last);
      else
        match_last = !(f && last && f->facet_vertex && f->facet_vertex == last->facet_vertex);
    }
    for (CtSegmentLoop m = l->next; m; m = m->next) {
      if (!(m->flags & (FA_LOOP_OPEN | FA_LOOP_POINT)) || (m->flags & FA_LOOP_CLOSED)) continue;
      FaSurfaceVertex *s = vertex_of(m->first), *e = vertex_of(m->last);
      if (same(s, f)) twin(s, f);
      if (same(e, f)) twin(e, f);
      if (match_last) {
        if (same(s, last)) twin(s, last);
        if (same(e, last)) twin(e, last);
      }
    }
  }
}

CtSegmentLoop g_side_trims;

CtPointer side_vertex(CtPointer data, CtNat8) {
  FaSurfaceVertex *v = vertex_of(data);
  if (!v) return data;
  for (CtSegmentLoop l = g_side_trims; l; l = l->next)
    for (CtSegment end : {l->first, l->last}) {
      FaSurfaceVertex *e = vertex_of(end);
      if (e != v && same(e, v)) {
        v->twin = e;
        return data;
      }
    }
  return data;
}

void share_trim_edges(FaSurface *r, FaQuadCell *root) {
  auto trims = static_cast<CtSegmentLoop>(r->trim_loops);
  if (r->flags & CV_FACET_SHARE_SEAMS) share_trim_ends(trims);
  CtNat8 sides = (r->flags >> 16) & 15;
  const CtNat8 closed = fa_tree_get_closed(root);
  if (closed & FA_Q_CLOSED_U) sides |= 0xa;
  if (closed & FA_Q_CLOSED_V) sides |= 0x5;
  if (!sides) return;
  g_side_trims = trims;
  fa_tree_map_side_vertices(root, sides, side_vertex);
  g_side_trims = nullptr;
}

void emit_leaf(CtInt32 n, CtPointer *data, CtInt32 flag) {
  if (flag == 0 && n == 4 && g_triangles) {
    fa_emit_surface_triangle(data[0], data[1], data[2]);
    fa_emit_surface_triangle(data[0], data[2], data[3]);
    return;
  }
  fa_emit_surface_polygon(n, data);
}

/* How far (in the cover's parameters) the polyline a trim chord becomes in
 * them may stray from the chord's image, and the most halvings of a chord
 * it takes (each at most doubles its points). */
constexpr CtDouble kBendTolerance = 1e-4;
constexpr int kBendDepth = 10;

/* The cover's point of the trim chord from a to b (the surface's
 * parameters) the fraction t along it. */
void chord_image(const FaSurface *r, const CtDouble a[2], const CtDouble b[2], CtDouble t,
                 CtDouble out[2]) {
  for (int k = 0; k < 2; k++) out[k] = fa_cover_parameter(r, k, a[k] + t * (b[k] - a[k]));
}

/* Whether the chord's image from t0 to t1 strays from the straight line
 * between its ends p and q by more than the bend tolerance, at a quarter,
 * half and three quarters of the way (an image that turns one way and
 * then the other passes through its middle). */
bool chord_bends(const FaSurface *r, const CtDouble a[2], const CtDouble b[2], CtDouble t0,
                 CtDouble t1, const CtDouble p[2], const CtDouble q[2]) {
  const CtDouble d[2] = {q[0] - p[0], q[1] - p[1]};
  const CtDouble l = std::hypot(d[0], d[1]);
  for (CtDouble f : {0.25, 0.5, 0.75}) {
    CtDouble m[2];
    chord_image(r, a, b, t0 + f * (t1 - t0), m);
    const CtDouble off = l > 0 ? std::fabs((m[0] - p[0]) * d[1] - (m[1] - p[1]) * d[0]) / l
                               : std::hypot(m[0] - p[0], m[1] - p[1]);
    if (!(off <= kBendTolerance)) return true;
  }
  return false;
}

struct Bend {
  FaSurface *r;
  CtDouble a[2], b[2];
  FaSurfaceVertex *va, *vb;
  CtSegment tail; /* the last point put on the chord */
  bool failed;
};

/* The point t along the chord, its vertex on the surface (or, between two
 * points of an edge other faces may share, on the edge's straight chord,
 * as make_vertex places it). */
void add_bend_point(Bend *c, CtDouble t) {
  const CtDouble uv[2] = {c->a[0] + t * (c->b[0] - c->a[0]), c->a[1] + t * (c->b[1] - c->a[1])};
  FaSurfaceVertex *v;
  if (c->va && c->vb && c->va->on_edge && c->vb->on_edge) {
    CtDouble p[3];
    for (int k = 0; k < 3; k++) p[k] = c->va->point[k] + t * (c->vb->point[k] - c->va->point[k]);
    v = fa_new_surface_vertex_at(c->r, uv, p);
    if (v) v->on_edge = CV_TRUE;
  } else {
    v = fa_new_surface_vertex(c->r, uv);
  }
  CtSegment s = v ? CvSegmentCreate(uv, v, c->tail->next) : nullptr;
  if (!s) {
    c->failed = true;
    return;
  }
  c->tail->next = s;
  c->tail = s;
}

/* Puts points on the chord from t0 to t1 until its image in the cover's
 * parameters keeps within the bend tolerance of the polyline. */
void follow_bend(Bend *c, CtDouble t0, CtDouble t1, const CtDouble p[2], const CtDouble q[2],
                 int depth) {
  if (c->failed || depth >= kBendDepth || !chord_bends(c->r, c->a, c->b, t0, t1, p, q)) return;
  const CtDouble t = 0.5 * (t0 + t1);
  CtDouble m[2];
  chord_image(c->r, c->a, c->b, t, m);
  follow_bend(c, t0, t, p, m, depth + 1);
  if (!c->failed) add_bend_point(c, t);
  follow_bend(c, t, t1, m, q, depth + 1);
}

/* A trim chord is straight in the surface's parameters: in the cover's,
 * where a crowded direction is taken in its log-odds, one slanted across
 * it bends, and its straight chord there would cut another part of the
 * surface (and could turn a thin loop inside out). Each such chord is
 * given points along it until the polyline follows its image (at most
 * 2^kBendDepth - 1 of them, evenly in the surface's parameter: beside a
 * heavy end the last piece keeps within its parameters' change, some
 * thousandth of the chord). */
void follow_trim_chords(FaSurface *r, CtSegmentLoop trims) {
  for (CtSegmentLoop l = trims; l; l = l->next) {
    if (l->flags & (FA_LOOP_SHARES | FA_LOOP_POINT) || !l->first) continue;
    const bool closed = (l->flags & FA_LOOP_CLOSED) != 0;
    for (CtSegment s = l->first; s;) {
      const bool last = s == l->last || (closed && s->next == l->first);
      CtSegment next = last ? (closed ? l->first : nullptr) : s->next;
      if (!next || next == s) break;
      if (r->interrupt_test && r->interrupt_test()) {
        r->flags |= FA_SURF_INTERRUPTED | FA_SURF_FAILED;
        return;
      }
      const bool slanted = s->u != next->u && s->v != next->v;
      if (slanted) {
        Bend c = {r, {s->u, s->v}, {next->u, next->v}, vertex_of(s), vertex_of(next), s, false};
        CtDouble p[2], q[2];
        chord_image(r, c.a, c.b, 0, p);
        chord_image(r, c.a, c.b, 1, q);
        follow_bend(&c, 0, 1, p, q, 0);
        if (c.failed) fa_2d_note_failure();
        if (last) l->last = c.tail;
      }
      if (last) break;
      s = next;
    }
  }
}

/* The trim points, each once (loops may share them), while they are
 * moved into the cover's parameters; kept between faces. */
std::vector<CtSegment> g_trim_points_seen;

/* Moves the face's trim points into the cover's parameters (their
 * vertices keep the surface's). */
void trims_to_cover(FaSurface *r, CtSegmentLoop trims) {
  g_trim_points_seen.clear();
  for (CtSegmentLoop l = trims; l; l = l->next)
    for (CtSegment s = l->first; s; s = s->next) {
      g_trim_points_seen.push_back(s);
      if (s == l->last || s->next == l->first) break;
    }
  std::sort(g_trim_points_seen.begin(), g_trim_points_seen.end());
  g_trim_points_seen.erase(std::unique(g_trim_points_seen.begin(), g_trim_points_seen.end()),
                           g_trim_points_seen.end());
  for (CtSegment s : g_trim_points_seen) {
    s->u = fa_cover_parameter(r, 0, s->u);
    s->v = fa_cover_parameter(r, 1, s->v);
  }
}

} // namespace

CtDouble fa_cover_parameter(const FaSurface *r, int k, CtDouble u) {
  if (!(r->odds >> k & 1)) return u;
  const CtDouble lo = r->uv[2 * k], hi = r->uv[2 * k + 1];
  if (!(u > lo)) return -FA_COVER_ODDS_END;
  if (!(u < hi)) return FA_COVER_ODDS_END;
  /* Each fraction of the range from the end it is next to, where a
   * crowding parameter keeps its digits. */
  const CtDouble x = std::log((u - lo) / (hi - lo)) - std::log((hi - u) / (hi - lo));
  return std::clamp(x, 1 - FA_COVER_ODDS_END, FA_COVER_ODDS_END - 1);
}

CtDouble fa_surface_parameter(const FaSurface *r, int k, CtDouble x) {
  if (!(r->odds >> k & 1)) return x;
  const CtDouble lo = r->uv[2 * k], hi = r->uv[2 * k + 1];
  if (x <= -FA_COVER_ODDS_END) return lo;
  if (x >= FA_COVER_ODDS_END) return hi;
  const CtDouble u =
      x < 0 ? lo + (hi - lo) / (1 + std::exp(-x)) : hi - (hi - lo) / (1 + std::exp(x));
  return std::clamp(u, lo, hi);
}

void fa_build_trimmed_subdivision(FaSurface *r) {
  g_trimmed = r;
  r->root = nullptr;
  auto *trims = reinterpret_cast<CtSegmentLoop *>(&r->trim_loops);
  const bool refine = (r->flags & FA_SURF_REFINE) != 0;
  if (!refine) r->odds = 0;
  if (r->odds) {
    follow_trim_chords(r, *trims);
    if (r->flags & FA_SURF_FAILED) return;
    trims_to_cover(r, *trims);
  }
  CtDouble box[4];
  for (int k = 0; k < 4; k++) box[k] = fa_cover_parameter(r, k / 2, r->uv[k]);
  if (refine && (r->flags & CV_FACET_SHARE_SEAMS))
    fa_loops_seam_points(box, (r->flags & FA_SURF_U_CLOSED) != 0,
                         (r->flags & FA_SURF_V_CLOSED) != 0, *trims, seam_vertex, trims);
  CtPointer corners[4] = {r->corner[0], r->corner[1], r->corner[2], r->corner[3]};
  FaQuadCell *root = fa_cover_create(box, corners, trims, CV_FALSE, make_vertex);
  if (!root) return;
  for (FaSurfaceVertex *v : r->corner) v->references++; /* the cover's corner segments */
  r->root = root;
  if (!refine) return;
  CtNat8 closed = 0;
  if (r->flags & FA_SURF_U_CLOSED) closed |= FA_Q_CLOSED_U;
  if (r->flags & FA_SURF_V_CLOSED) closed |= FA_Q_CLOSED_V;
  fa_tree_set_closed(root, closed);
  const CtNat8 poles = (r->flags >> 16) & 15;
  fa_tree_set_poles(root, poles);
  const bool even = r->spacing[0] == 1 && r->spacing[1] == 1 && !r->odds;
  if (!even) fa_cover_set_place(split_place);
  fa_cover_subdivide(root, trimmed_decide, make_vertex, nullptr);
  fa_cover_set_place(nullptr);
  if (fa_qsubd_status()) r->flags |= FA_SURF_FAILED;
  if (r->flags & CV_FACET_SHARE_SEAMS) fa_tree_share_seams(root, link_always);
  if (poles)
    fa_tree_share_poles(root, poles, (r->flags & FA_SURF_SHARE_TEST) ? link_tested : link_always);
  if (r->flags & FA_SURF_SHARE_MASK) share_trim_edges(r, root);
}

void fa_emit_trimmed_leaves(FaSurface *r, CtNat32 mode) {
  g_trimmed = r;
  g_triangles = mode == 3;
  fa_cove_set_diagonal_test(diagonal_better);
  if (r->odds) fa_cove_set_region_plane(region_plane);
  fa_cover_emit(r->root, mode, make_vertex, emit_leaf);
  fa_cove_set_region_plane(nullptr);
  fa_cove_set_diagonal_test(nullptr);
}

void fa_release_trimmed_subdivision(FaSurface *r) {
  fa_cover_destroy(r->root, nullptr);
  r->root = nullptr;
  g_trimmed = nullptr;
}
