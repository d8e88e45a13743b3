/* si_vecfn.cpp - vector functions of the reflectance shaders: reflection,
 * refraction, half vectors, normal flipping and the correction that keeps
 * reflected eye rays above a surface whose shading normal leans away from
 * its geometric normal; the highlight power and the smooth step. */
#include <math.h>

#include "si_light.h"

// Small vector and scalar helpers that shading code calls on unit vectors. Results go through the
// first pointer, and those that can fail return a code and then leave the output unwritten. Only
// the normal flip touches shared state, the shading globals; the others work purely on their
// arguments. The two half-vector functions share one normalising step and its codes.
void si_vec_reflect(CtVector *r, const CtVector *i, const CtVector *n) {
  CtFloat d = 2.0f * si_dot(i, n);
  CtVector out = {i->x - d * n->x, i->y - d * n->y, i->z - d * n->z};
  *r = out;
}

CtInt32 si_vec_refract(CtVector *t, const CtVector *i, const CtVector *n, CtDouble eta) {
  CtDouble c = si_dot(n, i);
  bool leaving = c > 0.0;
  CtDouble ratio, e;
  if (leaving) {
    ratio = eta;
    e = 1.0 / eta;
  } else {
    c = -c;
    ratio = 1.0 / eta;
    e = eta;
  }
  // The squared normal component of the refracted ray, scaled by e. Leaving with eta 1.5 and c 0.5
  // gives 0.25 + 0.444 - 1, below zero: total internal reflection, so no ray.
  CtDouble k = c * c + e * e - 1.0;
  if (k < 0.0) return 0;
  CtDouble g = sqrt(k);
  CtDouble s = leaving ? g - c : c - g;
  CtVector out = {static_cast<CtFloat>(ratio * (i->x + s * n->x)),
                  static_cast<CtFloat>(ratio * (i->y + s * n->y)),
                  static_cast<CtFloat>(ratio * (i->z + s * n->z))};
  *t = out;
  return 1;
}

// Negates in place, so a second call on the same globals undoes the first.
void si_flip_normals(void) {
  CtShaderGlobals g = si_state->globals;
  if (!g->reverse) return;
  CtVector *n = g->N;
  n->x = -n->x;
  n->y = -n->y;
  n->z = -n->z;
  g->Ng.x = -g->Ng.x;
  g->Ng.y = -g->Ng.y;
  g->Ng.z = -g->Ng.z;
}

void si_normal_correct_for_reflection(CtVector *n, const CtVector *ng, const CtVector *i) {
  CtFloat f = si_dot(n, ng);
  if (f >= 0.999f) return;
  CtFloat gi = si_dot(ng, i);
  CtFloat radicand = 1.0f - gi * gi;
  CtFloat s = radicand > 0.0f ? sqrtf(radicand) : 0.0f;
  // b is the squared cosine of the largest tilt that keeps the reflection above the surface:
  // head-on, s is 0 and b 0.5, allowing 45 degrees.
  CtFloat b = (s + 1.0f) * 0.5f;
  if (f > 0.0f && b <= f * f) return;
  CtFloat rest = 1.0f - f * f;
  if (rest > 0.0f) {
    CtFloat d = sqrtf((1.0f - b) / rest);
    // These weights keep n unit length and make its cosine with ng exactly sqrt(b).
    CtFloat w = sqrtf(b) - f * d;
    n->x = d * n->x + w * ng->x;
    n->y = d * n->y + w * ng->y;
    n->z = d * n->z + w * ng->z;
  } else {
    *n = *ng;
  }
}

static CtInt32 si_normalise_into(CtVector *h, CtFloat x, CtFloat y, CtFloat z) {
  CtFloat len = sqrtf(x * x + y * y + z * z);
  if (len == 0.0f) return 2;
  CtFloat inv = 1.0f / len;
  h->x = x * inv;
  h->y = y * inv;
  h->z = z * inv;
  return 0;
}

CtInt32 si_vec_half(CtVector *h, const CtVector *a, const CtVector *b) {
  return si_normalise_into(h, b->x - a->x, b->y - a->y, b->z - a->z);
}

// Returns 1 when the angle admits no refraction, 2 for a zero-length sum.
CtInt32 si_vec_transmit_half(CtVector *h, const CtVector *lin, const CtVector *v, CtDouble eta) {
  CtDouble c = si_dot(v, lin);
  CtDouble limit = eta >= 1.0 ? 1.0 / eta : eta;
  if (limit > c) return 1;
  CtFloat e = static_cast<CtFloat>(eta);
  return si_normalise_into(h, lin->x - e * v->x, lin->y - e * v->y, lin->z - e * v->z);
}

CtFloat si_spec_power(const CtVector *n, const CtVector *h, CtDouble e) {
  CtFloat d = si_dot(n, h);
  return d >= 0.0f ? static_cast<CtFloat>(pow(d, e)) : 0.0f;
}

// Two parabolas joined at the midpoint: over 0 to 4, x = 1 gives 0.125 and x = 3 gives 0.875.
CtFloat si_smooth_step(CtDouble lo, CtDouble hi, CtDouble x) {
  if (x <= lo) return 0.0f;
  if (x >= hi) return 1.0f;
  CtDouble t = (x - lo) / (hi - lo);
  if (t <= 0.5) return static_cast<CtFloat>(2.0 * t * t);
  CtDouble u = 1.0 - t;
  return static_cast<CtFloat>(1.0 - 2.0 * u * u);
}
