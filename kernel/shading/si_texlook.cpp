/* si_texlook.cpp - texture lookups at the shading globals' s and t: the
 * nearest texel, and the filtered lookup that picks a reduced level from
 * the screen footprint of one texture repeat and blends bilinear samples
 * of two neighbouring levels.
 *
 * Coordinates wrap into [0, 1). Without a screen position or a step in s,
 * and without a view projection to measure the footprint, the filtered
 * lookup falls back to the nearest texel. */
#include <cmath>

#include "si_internal.h"

static const CtDouble si_byte_scale = 1.0 / 255.0;

static CtDouble si_wrap(CtDouble s) {
  CtDouble w = std::fmod(s, 1.0);
  if (w < 0) w += 1.0;
  if (!(w < 1.0)) w = 0.0; /* exactly 1, and NaN, become 0 */
  return w;
}

static void si_texel_out(CtFloat *out, CtInt32 count, const CtNat8 *p, CtInt32 components) {
  if (count == 1) {
    out[0] = (CtFloat)(p[0] * si_byte_scale);
    return;
  }
  if (components == 1) {
    out[0] = out[1] = out[2] = (CtFloat)(p[0] * si_byte_scale);
  } else {
    const CtNat8 *q = components == 4 ? p + 1 : p;
    for (int k = 0; k < 3; k++) out[k] = (CtFloat)(q[k] * si_byte_scale);
  }
}

static void si_zero(CtFloat *out, CtInt32 count) {
  for (CtInt32 k = 0; k < count; k++) out[k] = 0;
}

CtStatus si_texture_lookup(CtFloat *out, CtInt32 count, CtTexture t) {
  if (!t) {
    si_zero(out, count);
    return 0;
  }
  CtShaderGlobals g = si_state->globals;
  CtDouble s = si_wrap(g->s), tt = si_wrap(g->t);
  CtNat32 col = (CtNat32)(t->size * s), row = (CtNat32)(t->size * tt);
  if (col >= t->size) col = t->size - 1;
  if (row >= t->size) row = t->size - 1;
  si_texel_out(out, count, t->texels + (size_t)row * t->row_bytes + (size_t)col * t->components,
               t->components);
  return 0;
}

/* Bilinear sample of level lev (side m), wrapping, into c[0..2]. */
static void si_bilinear(const SiTexture *t, CtInt32 lev, CtDouble s, CtDouble tt, CtDouble *c,
                        CtInt32 count) {
  const CtNat32 m = 1u << lev;
  const bool base = lev == t->n;
  const CtInt32 comp = base ? t->components : 3;
  const size_t stride = base ? (size_t)t->row_bytes : ((size_t)m + (t->bordered ? 2 : 0)) * 3;
  const CtNat8 *p0 = t->level[lev] + (!base && t->bordered ? stride + 3 : 0);
  CtDouble x = m * s, y = m * tt;
  CtNat32 x0 = (CtNat32)x, y0 = (CtNat32)y;
  if (x0 >= m) x0 = m - 1;
  if (y0 >= m) y0 = m - 1;
  CtNat32 x1 = (x0 + 1) % m, y1 = (y0 + 1) % m;
  CtDouble fx = x - x0, fy = y - y0;
  auto at = [&](CtNat32 xx, CtNat32 yy, int k) -> CtDouble {
    const CtNat8 *p = p0 + yy * stride + (size_t)xx * comp;
    if (count == 1 || comp == 1) return p[0];
    return (comp == 4 ? p + 1 : p)[k];
  };
  for (int k = 0; k < (count == 1 ? 1 : 3); k++)
    c[k] = (at(x1, y1, k) * fx + at(x0, y1, k) * (1 - fx)) * fy +
           (at(x1, y0, k) * fx + at(x0, y0, k) * (1 - fx)) * (1 - fy);
}

/* The footprint, in pixels, of one repeat of the texture at P; false when
 * it cannot be measured. */
static bool si_footprint(CtDouble *footprint) {
  const SiViewInfo &view = si_state->view;
  CtShaderGlobals g = si_state->globals;
  if (!view.project) return false;
  CtPoint p = *g->P, ps = p, pt = p;
  ps.x += g->ds * g->dPds->x;
  ps.y += g->ds * g->dPds->y;
  ps.z += g->ds * g->dPds->z;
  pt.x += g->dt * g->dPdt->x;
  pt.y += g->dt * g->dPdt->y;
  pt.z += g->dt * g->dPdt->z;
  CtHPoint h0, hs, ht;
  view.project(&p, &h0);
  view.project(&ps, &hs);
  view.project(&pt, &ht);
  if (h0.w == 0 || hs.w == 0 || ht.w == 0) {
    *footprint = 1;
    return true;
  }
  CtDouble ax = hs.x / hs.w * view.resolution[0] - g->xs, ay = hs.y / hs.w * view.resolution[1] - g->ys;
  CtDouble bx = ht.x / ht.w * view.resolution[0] - g->xs, by = ht.y / ht.w * view.resolution[1] - g->ys;
  CtDouble la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  if (la == 0 || lb == 0) {
    *footprint = 0;
    return true;
  }
  CtDouble c = std::fabs(ax * by - ay * bx);
  CtDouble e1 = std::fmin(la, c / lb), e2 = std::fmin(lb, c / la);
  *footprint = std::fmin(e1, e2);
  return true;
}

CtStatus si_texture_lookup_filtered(CtFloat *out, CtInt32 count, CtTexture t) {
  CtShaderGlobals g = si_state->globals;
  if (g->xs < 0 || g->ds <= 0) return si_texture_lookup(out, count, t);
  if (!t) {
    si_zero(out, count);
    return 0;
  }
  CtDouble w;
  if (!si_footprint(&w)) return si_texture_lookup(out, count, t);
  CtDouble c[3] = {0, 0, 0};
  if (!(w > 1)) { /* a NaN footprint measures nothing either */
    const CtNat8 *p = t->level[0] + (t->n > 0 && t->bordered ? 3 * 3 + 3 : 0);
    CtInt32 comp = t->n > 0 ? 3 : t->components;
    si_texel_out(out, count, p, comp);
    return 0;
  }
  CtDouble L = std::log(w) * 1.442695040889;
  CtInt32 lev = L < t->n ? (CtInt32)L : t->n; /* an infinite footprint is the base */
  CtDouble s = si_wrap(g->s - 0.5 / w), tt = si_wrap(g->t - 0.5 / w);
  si_bilinear(t, lev, s, tt, c, count);
  if (lev < t->n) {
    CtDouble c1[3] = {0, 0, 0};
    si_bilinear(t, lev + 1, s, tt, c1, count);
    CtDouble frac = std::fmod(L, 1.0);
    for (int k = 0; k < 3; k++) c[k] = c[k] + (c1[k] - c[k]) * frac;
  }
  if (count == 1) {
    out[0] = (CtFloat)(c[0] * si_byte_scale);
  } else {
    for (int k = 0; k < 3; k++) out[k] = (CtFloat)(c[k] * si_byte_scale);
  }
  return 0;
}
