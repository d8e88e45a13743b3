/* rp_triangulate.cpp - cuts every polygon of a solved copy into
 * triangles before the elements are built.
 *
 * This stands in for the geometric operations' primitive triangulation
 * until that lands: each polygon is projected onto the plane of its
 * dominant normal axis and cut by ear clipping; whatever no ear can be
 * found for (a degenerate remainder) is cut into a fan from its first
 * vertex, so every element is a triangle. */
#include <cmath>

#include "core/mm_alloc.h"
#include "rp_internal.h"

namespace {

struct Corner {
  CtVert vert;
  CtFloat u, v;
};

CtFloat cross(const Corner &a, const Corner &b, const Corner &c) {
  return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

/* Whether p lies inside or on the triangle a, b, c (counter-clockwise). */
bool inside(const Corner &a, const Corner &b, const Corner &c, const Corner &p) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

/* One more triangle polygon after poly in the copy's list. */
CtPoly add_triangle(CtPrim copy, CtPoly after, CtVert a, CtVert b, CtVert c) {
  const RpOffsets &o = rp_off();
  CtPoly t = CvPolygonCreate(copy);
  CtVref ring = nullptr;
  for (CtVert v : {a, b, c}) {
    CtVref r = t ? CvVertexReferenceCreate(v) : nullptr;
    if (!r) {
      CvVertexReferenceDestroy(copy, ring, CV_FALSE);
      if (t) CvPolygonDestroy(copy, t);
      rp_memory_failed();
      return nullptr;
    }
    ring = CvVertexReferenceAppend(ring, r);
  }
  if (CvContentsFindOffset(o.contents, CV_PROP_POLY_PRIM) >= 0)
    CvPolygonResetProperty(copy, t, CV_PROP_POLY_PRIM);
  if (o.poly_nverts >= 0) *rp_at<CtNat32>(t, o.poly_nverts) = 3;
  std::memcpy(rp_plane(t), rp_plane(after), 4 * sizeof(CtFloat));
  rp_set_ptr(t, o.poly_vrefs, ring);
  rp_set_pnext(t, rp_pnext(after));
  rp_set_pnext(after, t);
  rp_state->count.vrefs += 3;
  return t;
}

/* Cuts one polygon of n > 3 corners; the polygon keeps the last
 * triangle. */
CtStatus cut_polygon(CtPrim copy, CtPoly poly, Corner *c, CtNat32 n) {
  /* Counter-clockwise in the projection. */
  CtFloat area = 0;
  for (CtNat32 k = 0; k < n; k++) {
    const Corner &p = c[k], &q = c[(k + 1) % n];
    area += p.u * q.v - q.u * p.v;
  }
  if (area < 0)
    for (CtNat32 k = 0; k < n; k++) c[k].u = -c[k].u;
  CtPoly after = poly;
  while (n > 3) {
    CtNat32 ear = n;
    for (CtNat32 k = 0; k < n && ear == n; k++) {
      const Corner &a = c[(k + n - 1) % n], &b = c[k], &d = c[(k + 1) % n];
      if (cross(a, b, d) <= 0) continue;
      bool empty = true;
      for (CtNat32 j = 0; j < n && empty; j++)
        if (j != k && j != (k + 1) % n && j != (k + n - 1) % n && inside(a, b, d, c[j]))
          empty = false;
      if (empty) ear = k;
    }
    if (ear == n) break; /* degenerate: a fan below */
    after =
        add_triangle(copy, after, c[(ear + n - 1) % n].vert, c[ear].vert, c[(ear + 1) % n].vert);
    if (!after) return CV_STATUS_FAILED_MEMORY;
    for (CtNat32 k = ear; k + 1 < n; k++) c[k] = c[k + 1];
    n--;
  }
  /* A fan from the first corner for what is left beyond a triangle. */
  for (; n > 3; n--) {
    after = add_triangle(copy, after, c[0].vert, c[n - 2].vert, c[n - 1].vert);
    if (!after) return CV_STATUS_FAILED_MEMORY;
  }
  /* The polygon itself becomes the last triangle; the corners keep the
   * polygon's order, so every triangle keeps its turn. */
  CtVref tail = rp_vrefs(poly);
  CtVref r = tail->next;
  for (CtNat32 k = 0; k < 3; k++, r = r->next) CvVertexReferenceSetVert(r, c[k].vert);
  /* Drop the references beyond the first three. */
  const CtVref first = tail->next;
  CtVref last_kept = first->next->next;
  while (last_kept->next != first) {
    CtVref extra = last_kept->next;
    last_kept->next = extra->next;
    extra->next = extra;
    CvVertexReferenceDestroy(copy, extra, CV_FALSE);
    rp_state->count.vrefs--;
  }
  rp_set_ptr(poly, rp_off().poly_vrefs, last_kept);
  if (rp_off().poly_nverts >= 0) *rp_at<CtNat32>(poly, rp_off().poly_nverts) = 3;
  return 0;
}

} // namespace

CtStatus rp_triangulate(CtPrim copy) {
  CtPoly first = static_cast<CtPoly>(rp_prim_ptr(copy, CV_PROP_PRIM_POLYS));
  Corner *corners = nullptr;
  CtNat32 capacity = 0;
  CtStatus status = 0;
  for (CtPoly p = first; p && !status;) {
    CtPoly next = rp_pnext(p);
    CtVref tail = rp_vrefs(p);
    CtNat32 n = 0;
    if (tail)
      for (CtVref r = tail->next;; r = r->next) {
        n++;
        if (r == tail) break;
      }
    if (n > 3) {
      if (n > capacity) {
        mm_free(corners);
        capacity = n;
        corners = static_cast<Corner *>(mm_alloc(capacity * sizeof(Corner)));
        if (!corners) {
          rp_memory_failed();
          return CV_STATUS_FAILED_MEMORY;
        }
      }
      const CtFloat *plane = rp_plane(p);
      const CtFloat ax = std::fabs(plane[0]), ay = std::fabs(plane[1]), az = std::fabs(plane[2]);
      const int drop = az >= ax && az >= ay ? 2 : ay >= ax ? 1 : 0;
      const int iu = drop == 0 ? 1 : 0, iv = drop == 2 ? 1 : 2;
      const bool flip = plane[drop] < 0;
      CtVref r = tail->next;
      for (CtNat32 k = 0; k < n; k++, r = r->next) {
        CtVert v = CvVertexReferenceGetVert(r);
        const CtFloat *w = rp_world(v);
        corners[k] = Corner{v, flip ? -w[iu] : w[iu], w[iv]};
      }
      status = cut_polygon(copy, p, corners, n);
    }
    if (next == first || next == p) break;
    p = next;
  }
  mm_free(corners);
  return status;
}
