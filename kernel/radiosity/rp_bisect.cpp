/* rp_bisect.cpp - longest-edge bisection of triangle elements, kept
 * conforming: a split edge's neighbour is split at the same midpoint,
 * after being bisected on its own longest edge first when that is
 * another edge (which may in turn propagate further). */
#include "core/pg_services.h"
#include "core/ss_diagn.h"
#include "rp_internal.h"
#include "rp_msgs.h"
#include "core/ss_flist.h"

namespace {

CtVert make_midpoint(RpEntity *e, CtVert a, CtVert b) {
  RpState *s = rp_state;
  CtVert m = CvVertexCreate(e->copy);
  if (!m) {
    rp_memory_failed();
    return nullptr;
  }
  CtVert ends[2] = {a, b};
  CtFloat weights[2] = {0.5f, 0.5f};
  pg_vertex_interpolate(e->copy, nullptr, 2, ends, weights, m);
  /* The radiosity before the current step; this step's energy is
   * gathered afresh. */
  const CtFloat *ca = rp_colour(a), *cb = rp_colour(b), *da = rp_delta(a), *db = rp_delta(b);
  CtFloat *c = rp_colour(m);
  for (int k = 0; k < 3; k++) c[k] = 0.5f * ((ca[k] - da[k]) + (cb[k] - db[k]));
  std::memset(rp_delta(m), 0, 3 * sizeof(CtFloat));
  *rp_vedges(m) = nullptr;
  const bool visible = !s->view_dependence || rp_eye_visible(rp_world(m));
  *rp_vflags(m) = visible ? RP_VERT_FLAG_VISIBLE : 0;
  CtVert first = rp_first_vertex(e->copy);
  rp_set_ptr(m, rp_off().vert_next, first ? rp_vnext(first) : nullptr);
  if (first)
    rp_set_ptr(first, rp_off().vert_next, m);
  else
    rp_set_prim_ptr(e->copy, CV_PROP_PRIM_VERTS, m);
  s->count.vertices++;
  return m;
}

RpEdge *new_edge(CtVert a, CtVert b, CtPoly p0, CtPoly p1) {
  RpState *s = rp_state;
  auto *e = static_cast<RpEdge *>(ss_flist_allocate_own(s->edge_pool));
  if (!e) {
    rp_memory_failed();
    return nullptr;
  }
  *e = RpEdge{{p0, p1}, {a, b}, *rp_vedges(a)};
  *rp_vedges(a) = e;
  s->count.edges++;
  return e;
}

RpEdge *find_edge(CtVert a, CtVert b) {
  for (RpEdge *e = *rp_vedges(a); e; e = e->next)
    if (e->vertex[1] == b) return e;
  for (RpEdge *e = *rp_vedges(b); e; e = e->next)
    if (e->vertex[1] == a) return e;
  return nullptr;
}

bool joins(const RpEdge *e, CtVert a, CtVert b) {
  return (e->vertex[0] == a && e->vertex[1] == b) || (e->vertex[0] == b && e->vertex[1] == a);
}

/* Puts poly on the edge's side that runs from a to its other vertex. */
void set_side(RpEdge *e, CtPoly poly, CtVert a) { e->poly[e->vertex[0] == a ? 0 : 1] = poly; }

/* A ring of three references; null when memory runs out. */
CtVref make_ring(CtPrim copy, CtVert a, CtVert b, CtVert c) {
  CtVref ring = nullptr;
  for (CtVert v : {a, b, c}) {
    CtVref r = CvVertexReferenceCreate(v);
    if (!r) {
      CvVertexReferenceDestroy(copy, ring, CV_FALSE);
      return nullptr;
    }
    ring = CvVertexReferenceAppend(ring, r);
  }
  return ring;
}

/* The triangle's side k (vertex k to k + 1), whose edge has been cut at m,
 * splits the triangle into (k, m, k + 2), kept in t, and (m, k + 1, k + 2),
 * a new polygon placed after t in the ring. Null when memory runs out. */
CtPoly split_at(RpEntity *e, CtPoly t, int k, CtVert m) {
  RpState *s = rp_state;
  CtVert v[3];
  rp_triangle(t, v);
  CtVert x = v[k], y = v[(k + 1) % 3], z = v[(k + 2) % 3];
  RpEdge **te = rp_edges(t);
  RpEdge *yz = te[(k + 1) % 3], *zx = te[(k + 2) % 3];
  RpEdge *xm = find_edge(x, m), *my = find_edge(m, y);
  if (!xm) xm = new_edge(x, m, nullptr, nullptr);
  if (!my) my = new_edge(m, y, nullptr, nullptr);
  RpEdge *zm = xm && my ? new_edge(z, m, nullptr, nullptr) : nullptr;
  CtPoly t2 = zm ? CvPolygonCreate(e->copy) : nullptr;
  CtVref ring = t2 ? make_ring(e->copy, m, y, z) : nullptr;
  if (!ring) {
    if (t2) pg_polygon_destroy(e->copy, t2);
    rp_memory_failed();
    return nullptr;
  }
  s->count.vrefs += 3;
  const RpOffsets &o = rp_off();
  if (CvContentsFindOffset(o.contents, CV_PROP_POLY_PRIM) >= 0)
    pg_polygon_reset_property(e->copy, t2, CV_PROP_POLY_PRIM);
  if (o.poly_nverts >= 0) *rp_at<CtNat32>(t2, o.poly_nverts) = 3;
  std::memcpy(rp_plane(t2), rp_plane(t), 4 * sizeof(CtFloat));
  rp_set_ptr(t2, o.poly_vrefs, ring);
  *rp_pflags(t2) = 0;
  *rp_patch(t2) = *rp_patch(t);
  /* t keeps its ring with y replaced by m. */
  CtVref r = rp_vrefs(t)->next;
  for (int j = 0; j < (k + 1) % 3; j++) r = r->next;
  CvVertexReferenceSetVert(r, m);
  te[k] = xm, te[(k + 1) % 3] = zm, te[(k + 2) % 3] = zx;
  set_side(xm, t, x);
  set_side(zm, t, m);
  if (joins(zx, z, x)) set_side(zx, t, z);
  RpEdge **ne = rp_edges(t2);
  ne[0] = my, ne[1] = yz, ne[2] = zm;
  set_side(my, t2, m);
  if (joins(yz, y, z)) set_side(yz, t2, y);
  set_side(zm, t2, z);
  rp_triangle_geometry(t);
  rp_triangle_geometry(t2);
  rp_set_pnext(t2, rp_pnext(t));
  rp_set_pnext(t, t2);
  if (o.poly_prev >= 0) {
    rp_set_ptr(t2, o.poly_prev, t);
    rp_set_ptr(rp_pnext(t2), o.poly_prev, t2);
  }
  s->count.elements++;
  if ((e->kind & RP_KIND_MASK) == RP_KIND_LIGHT) s->count.light_elements++;
  if (s->split_watch) s->split_watch->made(s->split_watch, t, t2);
  return t2;
}

/* The side of t joining a and b, or -1. */
int side_of(CtPoly t, CtVert a, CtVert b) {
  CtVert v[3];
  rp_triangle(t, v);
  for (int k = 0; k < 3; k++) {
    CtVert p = v[k], q = v[(k + 1) % 3];
    if ((p == a && q == b) || (p == b && q == a)) return k;
  }
  return -1;
}

CtNat32 split_longest(RpEntity *e, CtPoly t, RpSource *shooters, bool check_area);

/* n held the side a-b, whose edge is now cut at m. */
CtNat32 conform(RpEntity *e, CtPoly n, CtVert a, CtVert b, CtVert m, bool longest,
                RpSource *shooters) {
  CtNat32 added = 0;
  CtPoly h = n;
  if (!longest) {
    added = split_longest(e, n, shooters, false);
    if (side_of(h, a, b) < 0) h = rp_pnext(n);
  }
  const int k = side_of(h, a, b);
  if (k < 0 || !split_at(e, h, k, m)) return added;
  return added + 1;
}

CtNat32 split_longest(RpEntity *e, CtPoly t, RpSource *shooters, bool check_area) {
  RpState *s = rp_state;
  /* Elements below the minimum area are never split; nor, whatever the
   * minimum, elements a billionth of the scene's area. */
  if (check_area && (*rp_area(t) < s->min_element_area ||
                     *rp_area(t) <= (s->light_area + s->receiver_area) * 1e-9f))
    return 0;
  /* Past the budget no split starts; one under way conforms to the end. */
  if (check_area && s->count.elements >= s->element_budget) {
    if (!s->over_budget) {
      s->over_budget = CV_TRUE;
      ss_diag_begin(CV_SEVERITY_WARNING, RP_MSG_OVER_BUDGET, CV_MODULE_RADIOSITY);
      ss_diag_arg_nat(s->element_budget);
      ss_diag_post();
    }
    return 0;
  }
  *rp_pflags(t) &= ~RP_POLY_FLAG_SKIP;
  RpEdge **te = rp_edges(t);
  RpEdge *l = te[3];
  int k = l == te[0] ? 0 : l == te[1] ? 1 : 2;
  CtVert v[3];
  rp_triangle(t, v);
  CtVert a = v[k], b = v[(k + 1) % 3];
  CtPoly n = l->poly[0] == t ? l->poly[1] : l->poly[0];
  const bool n_longest = n && rp_edges(n)[3] == l;
  CtVert m = make_midpoint(e, a, b);
  if (!m) return 0;
  /* The edge keeps its first vertex and now ends at m; a new edge from m
   * takes over its second half with both polygons. */
  RpEdge *half = new_edge(m, l->vertex[1], l->poly[0], l->poly[1]);
  if (!half) return 0;
  l->vertex[1] = m;
  if (shooters) rp_gather(e, shooters, m);
  if (!split_at(e, t, k, m)) return 0;
  CtNat32 added = 1;
  if (n) added += conform(e, n, a, b, m, n_longest, shooters);
  return added;
}

} // namespace

CtNat32 rp_bisect(RpEntity *e, CtPoly element, RpSource *shooters) {
  return split_longest(e, element, shooters, true);
}
