/* sr_span.cpp - the span writers of the scanline stages: a run of visible
 * pixels a..b of one polygon on the current row goes into the row buffer.
 *
 * Flat copies the polygon's colour; Gouraud interpolates the colours of
 * the two edges across the span; Phong interpolates world position and
 * normal and runs the material's reflectance shader per pixel. Across a
 * span every value is interpolated from the edges' exact x positions, so
 * pixel a gets the value at its own centre, not at the edge. */
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "sr_link.h"
#include "sr_scan.h"

static unsigned char *sr_pixel_at(CtInt32 a) {
  SrState *s = sr_state;
  return (unsigned char *)s->row_buffer + (size_t)(a - (CtInt32)s->window[0]) * s->pixel_size;
}

void sr_span_background(CtInt32 a, CtInt32 b) {
  if (b >= a) sr_state->background_fill(sr_pixel_at(a), b - a + 1);
}

void sr_span_flat_nat8(SrPoly *p, SrEdge *, SrEdge *, CtInt32 a, CtInt32 b) {
  const CtNat8 *c = ((SrScanPoly *)p)->flat.bytes;
  unsigned char *px = sr_pixel_at(a);
  for (CtInt32 i = a; i <= b; i++, px += 3) px[0] = c[0], px[1] = c[1], px[2] = c[2];
}

void sr_span_flat_float(SrPoly *p, SrEdge *, SrEdge *, CtInt32 a, CtInt32 b) {
  const CtFloat *c = ((SrScanPoly *)p)->flat.sum;
  CtFloat *px = (CtFloat *)sr_pixel_at(a);
  for (CtInt32 i = a; i <= b; i++, px += 3) px[0] = c[0], px[1] = c[1], px[2] = c[2];
}

void sr_span_flat_rgba(SrPoly *p, SrEdge *, SrEdge *, CtInt32 a, CtInt32 b) {
  const CtFloat *c = ((SrScanPoly *)p)->flat.sum;
  CtFloat *px = (CtFloat *)sr_pixel_at(a);
  for (CtInt32 i = a; i <= b; i++, px += 4) px[0] = c[0], px[1] = c[1], px[2] = c[2], px[3] = 1.0f;
}

/* Position of the edge's current row between its ends, 0 to 1. */
static CtFloat sr_edge_t(const SrEdge *e) { return (CtFloat)(e->y - e->y0) * e->inv_dy; }

/* Offset of pixel a's centre from the left x, and the step per pixel, as
 * fractions of the span's width in 1/256 pixel. */
static void sr_span_steps(const SrEdge *l, const SrEdge *r, CtInt32 a, CtFloat *offset, CtFloat *step) {
  CtInt32 d = r->x - l->x;
  if (d == 0) {
    *offset = 0.0f, *step = 0.0f;
    return;
  }
  *step = 256.0f / (CtFloat)d;
  *offset = (CtFloat)(a * 256 - l->x + 128) * *step / 256.0f;
}

static CtColour sr_lerp_colour(const CtColour &a, const CtColour &b, CtFloat t) {
  return CtColour{a.red + t * (b.red - a.red), a.green + t * (b.green - a.green),
                  a.blue + t * (b.blue - a.blue)};
}

void sr_span_gouraud(SrPoly *, SrEdge *l, SrEdge *r, CtInt32 a, CtInt32 b) {
  SrState *s = sr_state;
  const SrScanEdge *L = (const SrScanEdge *)l, *R = (const SrScanEdge *)r;
  CtColour cl = sr_lerp_colour(L->c0, L->c1, sr_edge_t(l));
  CtColour cr = sr_lerp_colour(R->c0, R->c1, sr_edge_t(r));
  CtFloat offset, step;
  sr_span_steps(l, r, a, &offset, &step);
  CtColour d{cr.red - cl.red, cr.green - cl.green, cr.blue - cl.blue};
  CtColour c{cl.red + offset * d.red, cl.green + offset * d.green, cl.blue + offset * d.blue};
  CtColour inc{step * d.red, step * d.green, step * d.blue};
  void *px = sr_pixel_at(a);
  for (CtInt32 i = a; i <= b; i++) {
    px = s->pixel_store(&c, px);
    c.red += inc.red, c.green += inc.green, c.blue += inc.blue;
  }
}

/* ---- Phong ---- */

void sr_span_phong_reset(void) { sr_state->phong_bound = nullptr; }

static void sr_vec_lerp(const CtFloat *a, const CtFloat *b, CtFloat t, CtFloat out[3]) {
  for (int k = 0; k < 3; k++) out[k] = a[k] + t * (b[k] - a[k]);
}

static void sr_normalise(CtFloat v[3]) {
  CtFloat l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0) v[0] /= l, v[1] /= l, v[2] /= l;
}

/* World position and normal of an edge at its current row. */
static void sr_phong_edge(const SrEdge *e, CtInt32 world, CtInt32 normal, CtFloat pos[3],
                          CtFloat nrm[3]) {
  SrState *s = sr_state;
  CtFloat t = sr_edge_t(e);
  const unsigned char *v0 = (const unsigned char *)e->v0, *v1 = (const unsigned char *)e->v1;
  CtFloat a[3], b[3];
  std::memcpy(a, v0 + world, sizeof a);
  std::memcpy(b, v1 + world, sizeof b);
  sr_vec_lerp(a, b, t, pos);
  if (normal < 0) {
    nrm[0] = s->Ng->x, nrm[1] = s->Ng->y, nrm[2] = s->Ng->z;
    return;
  }
  std::memcpy(a, v0 + normal, sizeof a);
  std::memcpy(b, v1 + normal, sizeof b);
  /* An end whose normal has a NaN or infinite part takes the polygon's own
   * normal (as the vertex normals are before they are turned for a
   * reversed polygon). */
  const CtFloat sign = *s->reverse ? -1.0f : 1.0f;
  for (CtFloat *n : {a, b})
    if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]))
      n[0] = sign * s->Ng->x, n[1] = sign * s->Ng->y, n[2] = sign * s->Ng->z;
  sr_vec_lerp(a, b, t, nrm);
  sr_normalise(nrm);
  if (*s->reverse) nrm[0] = -nrm[0], nrm[1] = -nrm[1], nrm[2] = -nrm[2];
}

void sr_span_phong(SrPoly *p, SrEdge *l, SrEdge *r, CtInt32 a, CtInt32 b) {
  SrState *s = sr_state;
  if (s->phong_bound != p) {
    s->phong_colour = CtColour{0, 0, 0};
    sr_link_material_colour(p->prim, &s->phong_colour);
    s->phong_shader = sr_link_reflectance(p->prim);
    sr_link_bind_polygon(p->prim, p->poly);
    s->phong_bound = p;
  }
  CtContents c = CvPrimitiveGetContents(p->prim);
  CtInt32 world = CvContentsFindOffset(c, CV_PROP_VERT_WORLD);
  CtInt32 normal = CvContentsFindOffset(c, CV_PROP_VERT_NORMAL);
  if (world < 0) return;
  CtFloat pl[3], nl[3], pr[3], nr[3];
  sr_phong_edge(l, world, normal, pl, nl);
  sr_phong_edge(r, world, normal, pr, nr);
  CtFloat offset, step;
  sr_span_steps(l, r, a, &offset, &step);
  CtFloat dp[3], dn[3];
  CtPoint &pos = s->phong_position;
  CtVector &nrm = s->phong_normal;
  for (int k = 0; k < 3; k++) dp[k] = pr[k] - pl[k], dn[k] = nr[k] - nl[k];
  CtFloat *P = &pos.x, *N = &nrm.x;
  CtFloat cur_p[3], cur_n[3];
  for (int k = 0; k < 3; k++) cur_p[k] = pl[k] + offset * dp[k], cur_n[k] = nl[k] + offset * dn[k];
  *s->P = &pos;
  *s->Pw = &pos;
  *s->N = &nrm;
  void *px = sr_pixel_at(a);
  for (CtInt32 i = a; i <= b; i++) {
    for (int k = 0; k < 3; k++) P[k] = cur_p[k], N[k] = cur_n[k];
    *s->Co = s->phong_colour;
    if (s->perspective) {
      CtVector I{pos.x - s->E->x, pos.y - s->E->y, pos.z - s->E->z};
      *s->I = I;
      CtFloat m = std::sqrt(I.x * I.x + I.y * I.y + I.z * I.z);
      *s->modI = m;
      if (m > 0) *s->unitI = CtVector{I.x / m, I.y / m, I.z / m};
    }
    if (normal >= 0) sr_normalise(N);
    sr_link_evaluate(s->phong_shader);
    px = s->pixel_store(s->Co, px);
    for (int k = 0; k < 3; k++) cur_p[k] += step * dp[k], cur_n[k] += step * dn[k];
  }
}
