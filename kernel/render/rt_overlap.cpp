/* rt_overlap.cpp - whether a polygon overlaps an axis-aligned box (which
 * polygons a cell of the octree keeps).
 *
 * The overlap test is conservative in the octree's favour: a polygon
 * touching the box within 1e-6 is kept. Triangles are decided by separating
 * axes. Other polygons: the test rejects by vertex outcodes and
 * by the polygon's plane against the box corners, accepts a vertex inside
 * the box or an edge whose perpendicular plane cuts the box, and finally
 * asks whether the point where the box's diagonal meets the plane lies in
 * the polygon. */
#include <cmath>

#include "rt_internal.h"
#include "rt_parity.h"

#define RT_EPS 1e-6f

static CtNat32 rt_outcode(const CtFloat *p, const CtFloat box[6]) {
  CtNat32 c = 0;
  for (int k = 0; k < 3; k++) {
    if (p[k] < box[2 * k])
      c |= 1u << (2 * k);
    else if (p[k] > box[2 * k + 1])
      c |= 2u << (2 * k);
  }
  return c;
}

/* The corners of the box where the plane (n, d) is largest and smallest,
 * and those values. */
static void rt_plane_extremes(const CtFloat n[3], CtFloat d, const CtFloat box[6], CtFloat big[3],
                              CtFloat small[3], CtFloat *largest, CtFloat *smallest) {
  for (int k = 0; k < 3; k++) {
    bool up = !std::signbit(n[k]);
    big[k] = up ? box[2 * k + 1] : box[2 * k];
    small[k] = up ? box[2 * k] : box[2 * k + 1];
  }
  *largest = n[0] * big[0] + n[1] * big[1] + n[2] * big[2] + d;
  *smallest = n[0] * small[0] + n[1] * small[1] + n[2] * small[2] + d;
}

/* The axes of the overlap test's projection. */
static void rt_overlap_axes(const CtFloat n[3], CtInt32 *u, CtInt32 *v) {
  CtFloat a = std::fabs(n[0]), b = std::fabs(n[1]), c = std::fabs(n[2]);
  if (a >= b) {
    if (c > a)
      *u = 1, *v = 0;
    else if (b < c)
      *u = 1, *v = 2;
    else
      *u = 2, *v = 1;
  } else {
    if (c <= b && c <= a)
      *u = 2, *v = 0;
    else if (c <= b)
      *u = 0, *v = 2;
    else
      *u = 0, *v = 1;
  }
}

/* Three values in the first three lanes of a vector, the fourth zero, so
 * that the three box axes of one edge are tested at once. */
typedef CtFloat RtLanes __attribute__((vector_size(16)));
typedef CtInt32 RtMask __attribute__((vector_size(16)));

/* x in lane order (x[1], x[2], x[0]) and (x[2], x[0], x[1]): lane k holds
 * the component after and the one two after axis k. */
static inline RtLanes rt_after(const RtLanes x) {
  return __builtin_shufflevector(x, x, 1, 2, 0, 3);
}
static inline RtLanes rt_after2(const RtLanes x) {
  return __builtin_shufflevector(x, x, 2, 0, 1, 3);
}

static inline RtLanes rt_abs(const RtLanes x) {
  return (RtLanes)((RtMask)x & RtMask{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
}

/* A triangle against the box by separating axes: its plane, then the nine
 * cross products of its edges with the box's axes (the box's own axes are
 * the bounds test of the caller). The box grows by RT_EPS on every side. */
static CtInt32 rt_triangle_box_overlap(const RtBox *bx, const CtFloat *verts,
                                       const RtPolygon *polygon) {
  const CtFloat *c = bx->centre, *h = bx->half, *plane = polygon->plane;
  const CtFloat dist = plane[0] * c[0] + plane[1] * c[1] + plane[2] * c[2] + plane[3];
  const CtFloat reach =
      h[0] * std::fabs(plane[0]) + h[1] * std::fabs(plane[1]) + h[2] * std::fabs(plane[2]);
  if (dist > reach + RT_EPS || dist < -reach - RT_EPS) return 1;
  const RtLanes centre = {c[0], c[1], c[2], 0}, half = {h[0], h[1], h[2], 0};
  const RtLanes h_after = rt_after(half), h_after2 = rt_after2(half);
  RtLanes v[3], v_after[3], v_after2[3];
  for (int i = 0; i < 3; i++) {
    const CtFloat *p = verts + 3 * i;
    v[i] = RtLanes{p[0], p[1], p[2], 0} - centre;
    v_after[i] = rt_after(v[i]), v_after2[i] = rt_after2(v[i]);
  }
  /* Most triangles tested overlap the box: every axis is tested, and the
   * answer read once. */
  RtMask apart = {0, 0, 0, 0};
  for (int i = 0; i < 3; i++) {
    const int o = i == 0 ? 2 : i - 1;
    const CtFloat *ed = polygon->edges + 3 * i;
    const RtLanes e = {ed[0], ed[1], ed[2], 0};
    const RtLanes ep = rt_after(e), eq = rt_after2(e);
    /* Axis k x e: the edge's two ends project alike, the third vertex apart. */
    const RtLanes pa = ep * v_after2[i] - eq * v_after[i];
    const RtLanes po = ep * v_after2[o] - eq * v_after[o];
    const RtLanes r = h_after * rt_abs(eq) + h_after2 * rt_abs(ep);
    apart |= ((pa > r) & (po > r)) | ((pa < -r) & (po < -r));
  }
  return apart[0] | apart[1] | apart[2] ? 2 : 0;
}

void rt_box_prepare(RtBox *out, const CtFloat box[6]) {
  for (int k = 0; k < 6; k++) out->bounds[k] = box[k];
  for (int k = 0; k < 3; k++) {
    out->centre[k] = (box[2 * k] + box[2 * k + 1]) * 0.5f;
    out->half[k] = (box[2 * k + 1] - box[2 * k]) * 0.5f + RT_EPS;
  }
}

CtInt32 rt_polygon_box_overlap(const CtFloat box[6], const RtPolygon *polygon) {
  RtBox bx;
  rt_box_prepare(&bx, box);
  return rt_polygon_prepared_box_overlap(&bx, polygon);
}

CtInt32 rt_polygon_prepared_box_overlap(const RtBox *bx, const RtPolygon *polygon) {
  const CtFloat *box = bx->bounds;
  const CtFloat *verts = rt_state->verts + (size_t)polygon->first * 3;
  const CtNat32 count = polygon->count;
  if (count == 0) return 63;

  /* The vertices' bounds decide at once when they lie all beyond one face
   * of the box (the outcodes' AND is then non-zero) or all inside it. */
  const CtFloat *pb = polygon->bounds;
  bool inside = true;
  for (int k = 0; k < 3; k++) {
    if (pb[2 * k + 1] < box[2 * k]) return (CtInt32)(1u << (2 * k));
    if (pb[2 * k] > box[2 * k + 1]) return (CtInt32)(2u << (2 * k));
    inside = inside && pb[2 * k] >= box[2 * k] && pb[2 * k + 1] <= box[2 * k + 1];
  }
  if (inside) return 0;
  if (count == 3) {
    /* A corner inside the box decides at once (small triangles mostly). */
    for (int i = 0; i < 3; i++) {
      const CtFloat *p = verts + 3 * i;
      if (p[0] >= box[0] && p[0] <= box[1] && p[1] >= box[2] && p[1] <= box[3] && p[2] >= box[4] &&
          p[2] <= box[5])
        return 0;
    }
    return rt_triangle_box_overlap(bx, verts, polygon);
  }

  /* 1. Vertex outcodes. */
  CtNat32 all = 63;
  CtNat32 codes[64];
  const bool keep = count <= 64;
  for (CtNat32 i = 0; i < count; i++) {
    CtNat32 c = rt_outcode(verts + (size_t)i * 3, box);
    if (c == 0) return 0;
    all &= c;
    if (keep) codes[i] = c;
  }
  if (all) return (CtInt32)all;

  /* 2. The plane against the box. */
  const CtFloat *n = polygon->plane;
  CtFloat big[3], small[3], largest, smallest;
  rt_plane_extremes(n, n[3], box, big, small, &largest, &smallest);
  if (largest < -RT_EPS || smallest > RT_EPS) return 1;

  /* 3-4. Where the segment between the two corners meets the plane. */
  CtInt32 u, v;
  rt_overlap_axes(n, &u, &v);
  CtFloat ws = 0.5f, wb = 0.5f;
  if (largest != smallest)
    ws = largest / (largest - smallest), wb = -smallest / (largest - smallest);
  CtFloat q[3] = {small[0] * ws + big[0] * wb, small[1] * ws + big[1] * wb,
                  small[2] * ws + big[2] * wb};

  /* 5. Edges that may cut the box. */
  for (CtNat32 i = 0; i < count; i++) {
    CtNat32 j = i ? i - 1 : count - 1;
    const CtFloat *e = verts + (size_t)i * 3, *s = verts + (size_t)j * 3;
    CtNat32 ce = keep ? codes[i] : rt_outcode(e, box), cs = keep ? codes[j] : rt_outcode(s, box);
    if ((ce & cs) || ce == cs) continue;
    CtFloat ed[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
    CtFloat m[3] = {ed[1] * n[2] - ed[2] * n[1], ed[2] * n[0] - ed[0] * n[2],
                    ed[0] * n[1] - ed[1] * n[0]};
    CtFloat md = -(m[0] * e[0] + m[1] * e[1] + m[2] * e[2]);
    CtFloat b2[3], s2[3], l2, s2v;
    rt_plane_extremes(m, md, box, b2, s2, &l2, &s2v);
    if (!(l2 < -RT_EPS || s2v > RT_EPS)) return 0;
  }
  /* 6. The crossing point in the polygon. */
  return rt_crossing_parity(verts, 3, count, u, v, q[u], q[v], RT_EPS) ? 0 : 1;
}
