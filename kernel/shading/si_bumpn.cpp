/* si_bumpn.cpp - the normal-perturbing built-ins of displacement shaders:
 * a bump map read from a texture's red and green gradients, and normals of
 * a height field given over space or over (s, t), by finite differences. */
#include <cmath>

#include "si_internal.h"

// Works in double and narrows only at the end. A zero-length input gives the zero vector instead
// of dividing by zero.
static void si_normalise(CtVector *out, CtDouble x, CtDouble y, CtDouble z) {
  CtDouble length = std::sqrt(x * x + y * y + z * z);
  CtDouble inv = length > 0 ? 1.0 / length : 0.0;
  *out = {(CtFloat)(x * inv), (CtFloat)(y * inv), (CtFloat)(z * inv)};
}

// With a null texture *out is left unwritten, so the caller must have put a usable normal there. N
// and the derivatives are copied before *out is written, so out may point at the globals' N.
static void si_bump(CtVector *out, CtDouble scale, CtTexture texture, bool filtered) {
  if (!texture) return;
  CtFloat c[3];
  if (filtered) si_texture_lookup_filtered(c, 3, texture);
  else si_texture_lookup(c, 3, texture);
  CtShaderGlobals g = si_state->globals;
  // Maps a texel's 0..1 to -1..1 before scaling: 0.5 gives 0 and leaves N's direction alone, 0.75
  // gives half of scale.
  CtDouble a = (c[0] * 2.0 - 1.0) * scale, b = (c[1] * 2.0 - 1.0) * scale;
  const CtVector n = *g->N, ps = *g->dPds, pt = *g->dPdt;
  si_normalise(out, n.x - a * ps.x - b * pt.x, n.y - a * ps.y - b * pt.y, n.z - a * ps.z - b * pt.z);
}

void si_bump_normal(CtVector *out, CtDouble scale, CtTexture texture) {
  si_bump(out, scale, texture, false);
}

void si_bump_normal_filtered(CtVector *out, CtDouble scale, CtTexture texture) {
  si_bump(out, scale, texture, true);
}

// The right-handed product a x b. out must not overlap a or b, because its components are written
// while they are still being read.
static void si_cross(CtDouble *out, const CtDouble *a, const CtDouble *b) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// A zero vector has no direction to keep and stays zero.
static void si_scale_to(CtDouble *v, CtDouble length) {
  CtDouble l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0)
    for (int k = 0; k < 3; k++) v[k] *= length / l;
}

void si_displace_normal_solid(CtVector *out, const CtPoint *point, SiSolidHeight h, void *data) {
  const CtVector nv = *si_state->globals->N;
  const CtDouble n[3] = {nv.x, nv.y, nv.z};
  CtDouble t1[3], t2[3];
  // Picks a tangent perpendicular to N. When x and y are both tiny, (-y, x, 0) would nearly
  // vanish, so the xz plane is used instead: N = (0, 0, 1) gives t1 = (-1, 0, 0) and t2 = (0, -1,
  // 0), whose cross product is N again.
  if (std::fabs(n[0]) >= 0.001 || std::fabs(n[1]) >= 0.001) {
    t1[0] = -n[1];
    t1[1] = n[0];
    t1[2] = 0;
  } else {
    t1[0] = -n[2];
    t1[1] = 0;
    t1[2] = n[0];
  }
  si_cross(t2, n, t1);
  si_scale_to(t1, 0.01);
  si_scale_to(t2, 0.01);
  CtPoint p1 = {(CtFloat)(point->x + t1[0]), (CtFloat)(point->y + t1[1]), (CtFloat)(point->z + t1[2])};
  CtPoint p2 = {(CtFloat)(point->x + t2[0]), (CtFloat)(point->y + t2[1]), (CtFloat)(point->z + t2[2])};
  CtDouble h0 = h(point, data), h1 = h(&p1, data), h2 = h(&p2, data);
  CtDouble a[3], b[3], c[3];
  for (int k = 0; k < 3; k++) {
    a[k] = (t1[k] + (h1 - h0) * n[k]) * 100;
    b[k] = (t2[k] + (h2 - h0) * n[k]) * 100;
  }
  si_cross(c, a, b);
  si_normalise(out, c[0], c[1], c[2]);
}

// The step of 0.01 is taken forward, so h must also accept values just beyond the range of s and
// t, such as 1.01.
void si_displace_normal_st(CtVector *out, CtDouble s, CtDouble t, SiStHeight h, void *data) {
  CtShaderGlobals g = si_state->globals;
  const CtVector nv = *g->N, ps = *g->dPds, pt = *g->dPdt;
  CtDouble h0 = h(s, t, data), hs = h(s + 0.01, t, data), ht = h(s, t + 0.01, data);
  const CtDouble a[3] = {0.01 * ps.x + (hs - h0) * nv.x, 0.01 * ps.y + (hs - h0) * nv.y,
                         0.01 * ps.z + (hs - h0) * nv.z};
  const CtDouble b[3] = {0.01 * pt.x + (ht - h0) * nv.x, 0.01 * pt.y + (ht - h0) * nv.y,
                         0.01 * pt.z + (ht - h0) * nv.z};
  CtDouble c[3];
  // The order b, a fixes the side the normal faces: equal heights give dPdt x dPds, whatever the
  // sign of N.
  si_cross(c, b, a);
  si_normalise(out, c[0], c[1], c[2]);
}
