/* si_rayhit.cpp - shading the point where a ray hits a polygon.
 *
 * The hit point's vertex data (normal, colour, texture coordinates, ...)
 * are interpolated from four of the polygon's vertices: the polygon is
 * projected along its dominant axis, a line through the point crosses two
 * of its edges, nearest below and nearest above the point, and the point
 * is weighted between those two crossings, each crossing between its
 * edge's two vertices. The four weights make a scratch vertex that is
 * shaded as any vertex is. */
#include <cstring>

#include "core/pg_services.h"
#include "si_bind.h"
#include "si_internal.h"

#define SI_HIT_FAR 1e20

/* The vertex ring of a polygon, or null. */
static CtVref si_vertex_ring(CtPrim prim, CtPoly poly) {
  CtData d;
  if (!poly || CvPolygonGetProperty(prim, poly, CV_PROP_POLY_VREFS, &d) || !d.value.ptr)
    return nullptr;
  return *(CtVref *)d.value.ptr;
}

static const CtFloat *si_world(CtVert v, CtInt32 offset) {
  return (const CtFloat *)((const unsigned char *)v + offset);
}

/* The crossings below and above the point; 1 when either count of
 * crossings is odd (the point lies inside). */
static CtInt32 si_hit_edges(const CtPoint *p, CtPrim prim, CtPoly poly, const CtVector *np,
                            CtVert refs[4], CtFloat pair[4], CtFloat final_w[2], bool found[2]) {
  found[0] = found[1] = false;
  for (int k = 0; k < 4; k++) refs[k] = nullptr, pair[k] = 0;
  final_w[0] = final_w[1] = 0.5f;
  CtVref ring = si_vertex_ring(prim, poly);
  CtInt32 world = CvContentsFindOffset(CvPrimitiveGetContents(prim), CV_PROP_VERT_WORLD);
  if (!ring || world < 0) return 0;
  CtFloat ax = np->x < 0 ? -np->x : np->x, ay = np->y < 0 ? -np->y : np->y;
  CtFloat az = np->z < 0 ? -np->z : np->z;
  int dom = az >= (ax > ay ? ax : ay) ? 2 : ay > ax ? 1 : 0;
  int u = (dom + 1) % 3, v = (dom + 2) % 3;
  const CtFloat *pp = &p->x;
  const CtDouble pu = pp[u], pv = pp[v];
  CtDouble lower = -SI_HIT_FAR, upper = SI_HIT_FAR;
  CtNat32 lower_count = 0, upper_count = 0;
  for (CtVref node = ring->next;; node = node->next) {
    CtVert sv = CvVertexReferenceGetVert(node), ev = CvVertexReferenceGetVert(node->next);
    const CtFloat *s = si_world(sv, world), *e = si_world(ev, world);
    bool s_beyond = pu > s[u], e_beyond = pu > e[u];
    if (s_beyond != e_beyond) {
      CtDouble us = s[u], ue = e[u];
      CtDouble ws = 0.5, we = 0.5;
      if (ue != us) ws = (ue - pu) / (ue - us), we = (pu - us) / (ue - us);
      CtDouble cv = ws * s[v] + we * e[v];
      if (cv > lower && cv < upper) {
        int slot = cv <= pv ? 0 : 2;
        if (slot == 0)
          lower = cv, lower_count++, found[0] = true;
        else
          upper = cv, upper_count++, found[1] = true;
        refs[slot] = sv, refs[slot + 1] = ev;
        pair[slot] = (CtFloat)ws, pair[slot + 1] = (CtFloat)we;
      } else if (s[v] > upper && e[v] > upper) {
        upper_count++;
      } else if (s[v] < lower && e[v] < lower) {
        lower_count++;
      }
    }
    if (node->next == ring->next) break;
  }
  if (found[0] && found[1] && upper != lower) {
    final_w[0] = (CtFloat)((upper - pv) / (upper - lower));
    final_w[1] = (CtFloat)((pv - lower) / (upper - lower));
  }
  return (lower_count & 1) || (upper_count & 1);
}

CtInt32 si_hit_edge_weights(const CtPoint *p, CtPrim prim, CtPoly poly, const CtVector *np,
                            CtVert refs[4], CtFloat weights[4]) {
  CtFloat pair[4], final_w[2];
  bool found[2];
  CtInt32 inside = si_hit_edges(p, prim, poly, np, refs, pair, final_w, found);
  for (int k = 0; k < 4; k++) weights[k] = final_w[k / 2] * pair[k];
  return inside;
}

void si_hit_vertex_weights(CtPrim prim, CtPoly poly, const CtVector *np, const CtPoint *p,
                           CtFloat weights[4], CtVert refs[4]) {
  CtVref ring = prim ? si_vertex_ring(prim, poly) : nullptr;
  if (!ring) {
    for (int k = 0; k < 4; k++) refs[k] = nullptr, weights[k] = 0.5f;
    return;
  }
  CtFloat pair[4], final_w[2];
  bool found[2];
  si_hit_edges(p, prim, poly, np, refs, pair, final_w, found);
  CtVert first = CvVertexReferenceGetVert(ring->next);
  if (!found[0]) {
    refs[0] = refs[1] = first;
    pair[0] = 0, pair[1] = 1;
    final_w[0] = 0, final_w[1] = 1;
  }
  if (!found[1]) {
    refs[2] = refs[3] = first;
    pair[2] = 1, pair[3] = 0;
    final_w[0] = 1, final_w[1] = 0;
  }
  for (int k = 0; k < 4; k++) weights[k] = final_w[k / 2] * pair[k];
}

/* Shades the hit once its polygon is bound. */
static CtStatus si_shade_bound_hit(CtPrim prim, CtPoly hit, const CtPoint *origin,
                                   const CtVector *direction, CtInt32 world_only) {
  CtShaderGlobals g = si_state->globals;
  CtPoint point = *g->Pw;
  /* Vertices that carry nothing shading reads but their position: the hit
   * point is the position the weights would form, and shading reads only
   * it, so the vertex can be a block of this frame. */
  alignas(16) unsigned char block[256];
  const bool in_block = world_only >= 0 && (size_t)world_only + sizeof point <= sizeof block;
  CtVert scratch = in_block ? (CtVert)block : CvVertexCreate(prim);
  if (!scratch) return CV_STATUS_WARNING_MEMORY;
  if (world_only >= 0) {
    std::memcpy((unsigned char *)scratch + world_only, &point, sizeof point);
  } else {
    CtVert refs[4];
    CtFloat weights[4];
    si_hit_vertex_weights(prim, hit, &g->Ng, &point, weights, refs);
    if (refs[0]) pg_vertex_interpolate(prim, nullptr, 4, refs, weights, scratch);
  }
  g->unitI = *direction;
  si_shade_point(prim, scratch, origin, CV_FALSE);
  /* The point outlives the scratch vertex (P is the same point when no
   * transform maps it). */
  const CtPoint *in_scratch = g->Pw;
  g->Pw_storage = *g->Pw;
  g->Pw = &g->Pw_storage;
  if (g->P == in_scratch) g->P = &g->Pw_storage;
  if (!in_block) pg_vertex_destroy(prim, scratch);
  return 0;
}

CtStatus si_shade_ray_hit(const CtPoint *origin, const CtVector *direction, CtPoly hit) {
  SiState *s = si_state;
  if (!s || !hit) return 0;
  CtData d;
  if (CvPolygonGetProperty(nullptr, hit, CV_PROP_POLY_PRIM, &d) || !d.value.ptr) return 0;
  CtPrim prim = *(CtPrim *)d.value.ptr;
  si_shade_bind_polygon(prim, hit);
  return si_shade_bound_hit(prim, hit, origin, direction, -1);
}

CtStatus si_shade_ray_hit_lookup(SiPolyLookup *lookup, const CtPoint *origin,
                                 const CtVector *direction) {
  if (!si_state || !lookup || !lookup->prim || !lookup->poly) return 0;
  si_shade_bind_lookup(lookup);
  const CtInt32 world = lookup->vertex_offset[CV_VOFF_WORLD];
  const bool world_only = world >= 0 && lookup->interp_own && lookup->own_count == 1 &&
                          lookup->own[0].offset == world && lookup->own[0].nfloats == 3 &&
                          !lookup->own[0].normalise;
  return si_shade_bound_hit(lookup->prim, lookup->poly, origin, direction, world_only ? world : -1);
}
