/* sr_shade.cpp - vertex shading of the flat and Gouraud stages, run by
 * the edge set-up as it makes each edge.
 *
 * Flat shades the vertex that precedes each kept edge and averages the
 * colours over the kept edges. Gouraud shades both ends of every edge and
 * keeps the last shaded vertex with its colour, so that the vertex shared
 * by consecutive edges of a polygon is shaded once. */
#include "sr_link.h"
#include "sr_pixel.h"
#include "sr_scan.h"

void sr_flat_bind(SrPoly *p) {
  SrScanPoly *sp = (SrScanPoly *)p;
  sr_link_bind_polygon(p->prim, p->poly);
  sp->flat.sum[0] = sp->flat.sum[1] = sp->flat.sum[2] = 0.0f;
}

void sr_flat_accumulate(SrEdge *e, CtVert previous, CtVert) {
  SrScanPoly *sp = (SrScanPoly *)e->poly;
  sr_link_shade_vertex(sp->head.prim, previous);
  const CtColour *c = sr_state->Co;
  sp->flat.sum[0] += c->red, sp->flat.sum[1] += c->green, sp->flat.sum[2] += c->blue;
}

/* The sums become the average over the edges kept (at least one). */
static void sr_flat_average(SrScanPoly *sp, CtFloat out[3]) {
  CtFloat k = 1.0f / (CtFloat)sp->head.live_edges;
  for (int i = 0; i < 3; i++) out[i] = sp->flat.sum[i] * k;
}

void sr_flat_done_nat8(SrPoly *p) {
  SrScanPoly *sp = (SrScanPoly *)p;
  CtFloat avg[3];
  sr_flat_average(sp, avg);
  for (int i = 0; i < 3; i++) sp->flat.bytes[i] = sr_float_to_byte(avg[i]);
  sp->flat.bytes[3] = 0;
}

void sr_flat_done_float(SrPoly *p) {
  SrScanPoly *sp = (SrScanPoly *)p;
  sr_flat_average(sp, sp->flat.sum);
}

void sr_gouraud_bind(SrPoly *p) {
  sr_link_bind_polygon(p->prim, p->poly);
  sr_state->cached_vertex = nullptr;
}

/* The colour of a vertex, from the one-entry cache or shaded now. */
static CtColour sr_gouraud_colour(CtPrim prim, CtVert v, bool remember) {
  SrState *s = sr_state;
  if (v == s->cached_vertex) return s->cached_colour;
  sr_link_shade_vertex(prim, v);
  CtColour c = *s->Co;
  if (remember) s->cached_vertex = v, s->cached_colour = c;
  return c;
}

void sr_gouraud_vertices(SrEdge *e, CtVert previous, CtVert current) {
  SrScanEdge *se = (SrScanEdge *)e;
  CtPrim prim = e->poly->prim;
  se->c0 = sr_gouraud_colour(prim, previous, false);
  se->c1 = sr_gouraud_colour(prim, current, true);
}

void sr_gouraud_vertices_reversed(SrEdge *e, CtVert previous, CtVert current) {
  SrScanEdge *se = (SrScanEdge *)e;
  CtPrim prim = e->poly->prim;
  se->c1 = sr_gouraud_colour(prim, previous, false);
  se->c0 = sr_gouraud_colour(prim, current, true);
}
