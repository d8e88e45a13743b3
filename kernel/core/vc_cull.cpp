/* vc_cull.cpp - back-face culling and Sutherland-Hodgman clipping of a
 * primitive's polygons in homogeneous screen space.
 *
 * Clipping works on rings of vertex references: vertices that survive are
 * shared with the primitive, and only the intersection vertices are made
 * (as vertex blocks that are not on the vertex ring, so dropping their
 * reference destroys them too). A vertex exactly on a plane is outside.
 * An edge is always cut from its inside end, so polygons that share an
 * edge (and walk it in opposite directions) get bit-identical cuts. */
#include <math.h>

#include "pg_internal.h"
#include "ss_handle.h"
#include "vc_cull.h"
#include "vc_vars.h"

typedef struct VcCullOffsets {
  CtInt32 world, screen, vnext, vrefs, clip;
} VcCullOffsets;

static VcCullOffsets vc_offsets(CtPrim prim) {
  return {pg_offset(prim, CV_PROP_VERT_WORLD), pg_offset(prim, CV_PROP_VERT_SCREEN),
          pg_offset(prim, CV_PROP_VERT_NEXT), pg_offset(prim, CV_PROP_POLY_VREFS),
          pg_offset(prim, CV_PROP_POLY_VREFSCLIP)};
}

static CtHPoint vc_screen(const VcCullOffsets *o, CtVert v) {
  CtHPoint h;
  memcpy(&h, (unsigned char *)v + o->screen, sizeof h);
  return h;
}

/* Drops one reference of a clipped ring; a vertex made by clipping goes
 * with it. The primitive is the one being clipped and the node one of the
 * clip's own rings: neither takes the checks a program's handles take. */
static void vc_drop(CtPrim prim, const VcCullOffsets *o, CtVref node) {
  CtVert v = (CtVert)node->item;
  if (v && o->vnext >= 0 && !pg_get_ptr_at(v, o->vnext)) pg_vertex_destroy_own(prim, v);
  ss_vertex_ref_destroy(node, nullptr);
}

static void vc_drop_ring(CtPrim prim, const VcCullOffsets *o, CtVref ring) {
  while (ring) {
    CtVref node;
    ring = CvVertexReferenceRemove(ring, &node);
    vc_drop(prim, o, node);
  }
}

static CtStatus vc_project_vertex(CtPrim, void *vert, void *context) {
  const VcCullOffsets *o = (const VcCullOffsets *)context;
  CtFloat p[3];
  memcpy(p, (unsigned char *)vert + o->world, sizeof p);
  CtHPoint h;
  vc_world_to_screen(p, &h);
  memcpy((unsigned char *)vert + o->screen, &h, sizeof h);
  return 0;
}

/* True when every vertex of the ring has a finite world and screen
 * position: a polygon with a NaN or infinite corner is not drawn, the
 * primitive's other polygons are. */
static bool vc_ring_finite(const VcCullOffsets *o, CtVref ring) {
  CtVref r = ring;
  do {
    const unsigned char *v = (const unsigned char *)r->item;
    CtFloat p[3];
    memcpy(p, v + o->world, sizeof p);
    const CtHPoint h = vc_screen(o, (CtVert)v);
    if (!isfinite(p[0]) || !isfinite(p[1]) || !isfinite(p[2]) || !isfinite(h.x) || !isfinite(h.y) ||
        !isfinite(h.z) || !isfinite(h.w))
      return false;
    r = r->next;
  } while (r && r != ring);
  return true;
}

typedef struct VcCullContext {
  VcCullOffsets o;
  bool two_sided;
  CtInt32 result;
} VcCullContext;

static CtStatus vc_cull_poly(CtPrim prim, void *poly, void *context) {
  VcCullContext *c = (VcCullContext *)context;
  unsigned char *p = (unsigned char *)poly;
  CtVref own = (CtVref)pg_get_ptr_at(p, c->o.vrefs);
  CtVref clip = (CtVref)pg_get_ptr_at(p, c->o.clip);
  if (clip && clip != own) vc_drop_ring(prim, &c->o, clip);
  pg_set_ptr_at(p, c->o.clip, nullptr);
  if (!own || !vc_ring_finite(&c->o, own)) return 0;
  if (c->two_sided) {
    pg_set_ptr_at(p, c->o.clip, own);
    c->result = 1;
    return 0;
  }
  CtData d;
  CvDataSetNull(&d);
  if (pg_polygon_get_own(prim, (CtPoly)poly, CV_PROP_POLY_PLANE, &d) != 0 || !d.value.ptr) return 0;
  const CtFloat *plane = (const CtFloat *)d.value.ptr;
  const CtDouble *S = vc_state->working.matrices + 16;
  CtDouble facing = plane[0] * S[8] + plane[1] * S[9] + plane[2] * S[10] + plane[3] * S[11];
  if (facing < 0.0) {
    pg_set_ptr_at(p, c->o.clip, own);
    c->result = 1;
  }
  return 0;
}

CtInt32 vc_prim_cull(CtPrim prim) {
  if (!prim || !vc_state || !pg_state) return 0;
  if (!pg_get_ptr(prim, prim->data, CV_PROP_PRIM_VERTS)) return 0;
  VcCullContext c = {vc_offsets(prim), (prim->flags & CV_PRIM_FLAG_SIDED) != 0, 0};
  if (c.o.world < 0 || c.o.screen < 0 || c.o.vrefs < 0 || c.o.clip < 0) return 0;
  CvViewEvaluate(nullptr);
  pg_ring_walk(prim, 3, vc_project_vertex, &c.o);
  pg_ring_walk(prim, 1, vc_cull_poly, &c);
  return c.result;
}

/* A vertex between a and b: weight t on b, 1 - t on a, screen position
 * interpolated in homogeneous space. */
static CtVert vc_cut(CtPrim prim, const VcCullOffsets *o, CtVert a, CtVert b, CtFloat t) {
  CtVert v = pg_vertex_create_own(prim);
  if (!v) return nullptr;
  CtVert ends[2] = {a, b};
  CtFloat weights[2] = {1.0f - t, t};
  pg_vertex_interpolate(prim, nullptr, 2, ends, weights, v);
  CtHPoint ha = vc_screen(o, a), hb = vc_screen(o, b);
  CtHPoint h = {ha.x + t * (hb.x - ha.x), ha.y + t * (hb.y - ha.y), ha.z + t * (hb.z - ha.z),
                ha.w + t * (hb.w - ha.w)};
  memcpy((unsigned char *)v + o->screen, &h, sizeof h);
  if (o->vnext >= 0) pg_set_ptr_at(v, o->vnext, nullptr);
  return v;
}

/* Appends a reference to a new vertex where the plane cuts the edge a-b
 * (plane values fa and fb, exactly one of them inside); false on failure.
 *
 * The cut is always interpolated from the edge's inside end towards its
 * outside end, whichever way the polygon walks the edge. Two polygons that
 * share an edge walk it in opposite directions; interpolating from the end
 * each one happened to meet first would round differently in each, and
 * the renderers would see the shared edge end at two points a fraction of
 * a pixel apart (a gap or an overlap along the seam). With the ends in a
 * fixed order both polygons compute the same vertex, to the last bit, in
 * screen space and in every interpolated property. */
static bool vc_append_cut(CtPrim prim, const VcCullOffsets *o, CtVref *out, CtVert a, CtFloat fa,
                          CtVert b, CtFloat fb) {
  CtVert in = a, outside = b;
  CtFloat fin = fa, fout = fb;
  if (fa <= 0.0f) {
    in = b;
    outside = a;
    fin = fb;
    fout = fa;
  }
  CtVert v = vc_cut(prim, o, in, outside, fin / (fin - fout));
  CtVref ref = v ? ss_vertex_ref_create(v) : nullptr;
  if (!ref) {
    if (v) pg_vertex_destroy_own(prim, v);
    return false;
  }
  *out = ss_gref_splice(*out, ref);
  return true;
}

/* One plane: the ring in, the clipped ring out (null when nothing is left
 * or memory ran out). The rings are the clip's own, made from the
 * polygon's ring in this call: their nodes are taken off and spliced
 * without a look at their records. */
static CtVref vc_clip_plane(CtPrim prim, const VcCullOffsets *o, CtVref in, VcPlane plane) {
  CtVref out = nullptr, first;
  in = ss_gref_take(in, &first);
  CtVert v0 = (CtVert)first->item;
  CtHPoint h0 = vc_screen(o, v0);
  const CtFloat f0 = plane(&h0);
  if (f0 > 0.0f) out = ss_gref_splice(out, first);
  CtVref prev_node = first;
  CtVert prev = v0;
  CtFloat p = f0;
  bool ok = true;
  while (in) {
    CtVref node;
    in = ss_gref_take(in, &node);
    CtVert cur = (CtVert)node->item;
    CtHPoint h = vc_screen(o, cur);
    CtFloat v = plane(&h);
    if (ok && ((p <= 0.0f) != (v <= 0.0f))) ok = vc_append_cut(prim, o, &out, prev, p, cur, v);
    if (p <= 0.0f && prev_node != first) vc_drop(prim, o, prev_node);
    if (v > 0.0f) out = ss_gref_splice(out, node);
    prev_node = node;
    prev = cur;
    p = v;
  }
  /* The closing edge, from the last vertex back to the first. */
  if (prev_node != first) {
    if (ok && ((p <= 0.0f) != (f0 <= 0.0f))) ok = vc_append_cut(prim, o, &out, prev, p, v0, f0);
    if (p <= 0.0f) vc_drop(prim, o, prev_node);
  }
  if (f0 <= 0.0f) vc_drop(prim, o, first);
  if (!ok) {
    vc_drop_ring(prim, o, out);
    return nullptr;
  }
  return out;
}

/* A copy of the polygon's vertex ring, which passed ss_ring_check, whose
 * nodes, as a vertex ring's do, hold nothing (a vertex is no object the
 * handle records know); null when memory ran out. */
static CtVref vc_ring_copy(CtVref own) {
  CtVref copy = nullptr;
  for (CtVref r = own->next;; r = r->next) {
    CtVref node = ss_vertex_ref_create(r->item);
    if (!node) {
      ss_vertex_ref_destroy(copy, nullptr);
      return nullptr;
    }
    copy = ss_gref_splice(copy, node);
    if (r == own) return copy;
  }
}

/* True when every vertex of the ring lies inside every plane of the
 * view: clipping it would cut nothing and keep every vertex in its order.
 * A plane value that is no number counts as outside, as the clip has it. */
static bool vc_ring_inside(const VcCullOffsets *o, CtVref ring, const VcPlane planes[6]) {
  CtVref r = ring;
  do {
    const CtHPoint h = vc_screen(o, (CtVert)r->item);
    for (int k = 0; k < 6; k++)
      if (!(planes[k](&h) > 0.0f)) return false;
    r = r->next;
  } while (r != ring);
  return true;
}

/* The clip of one polygon; with keep_inside, a polygon wholly inside the
 * view is drawn through its own ring, which the clip would only copy. */
static CtInt32 vc_clip_polygon(CtPrim prim, CtPoly poly, bool keep_inside) {
  if (!prim || !poly || !vc_state) return 0;
  VcCullOffsets o = vc_offsets(prim);
  if (o.vrefs < 0 || o.clip < 0 || o.screen < 0) return 0;
  unsigned char *p = (unsigned char *)poly;
  CtVref own = (CtVref)pg_get_ptr_at(p, o.vrefs);
  CtVref clip = (CtVref)pg_get_ptr_at(p, o.clip);
  if (!clip || !own) return 0;
  if (clip != own) vc_drop_ring(prim, &o, clip);
  pg_set_ptr_at(p, o.clip, nullptr);
  if (ss_ring_check(own, SS_KIND_NONE, "CvGenericReferenceCopy")) return 0;
  const struct VcView *w = &vc_state->working;
  if (keep_inside && vc_ring_inside(&o, own, w->planes)) {
    pg_set_ptr_at(p, o.clip, own);
    return 1;
  }
  CtVref ring = vc_ring_copy(own);
  if (!ring) return 0;
  for (int k = 0; k < 6 && ring; k++) ring = vc_clip_plane(prim, &o, ring, w->planes[k]);
  if (!ring) return 0;
  pg_set_ptr_at(p, o.clip, ring);
  return 1;
}

CtInt32 vc_poly_clip(CtPrim prim, CtPoly poly) { return vc_clip_polygon(prim, poly, false); }

typedef struct VcClipAll {
  CtInt32 result;
} VcClipAll;

/* The polygons of a primitive culled and clipped for drawing: whatever
 * reads their clipped rings takes a polygon's own ring as well (as the
 * cull leaves it for a front face), so one inside the view keeps it. */
static CtStatus vc_clip_one(CtPrim prim, void *poly, void *context) {
  ((VcClipAll *)context)->result |= vc_clip_polygon(prim, (CtPoly)poly, true);
  return 0;
}

CtInt32 vc_prim_clip(CtPrim prim, CtPoly poly) {
  if (!prim || !vc_state || !pg_state) return 0;
  if (poly) return vc_poly_clip(prim, poly);
  VcClipAll all = {0};
  pg_ring_walk(prim, 1, vc_clip_one, &all);
  return all.result;
}

CtInt32 vc_prim_cull_and_clip(CtPrim prim) {
  CtInt32 culled = vc_prim_cull(prim);
  CtInt32 clipped = culled ? vc_prim_clip(prim, nullptr) : 0;
  return culled && clipped ? 1 : 0;
}
