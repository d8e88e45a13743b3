/* si_fresn.cpp - Fresnel terms of dielectric and conductor boundaries and
 * the secondary-ray request that goes to the ray tracer.
 *
 * The secondary ray is forwarded to the trace entry that the module
 * fetched at its last update; without the ray tracer that entry answers
 * black, so reflective shaders still render, just without reflections. */
#include <math.h>

#include "si_internal.h"
#include "si_light.h"

// Computes how much light a boundary reflects, with optional mirror and refracted directions, and
// hands secondary rays to the installed tracer. The dielectric and conductor routines take
// explicit vectors; their globals variants feed them unitI and N from the current shading record,
// so si_state must be set up first. The formulas expect unit vectors, with i travelling toward the
// surface: a negative dot product with the normal means entering.
CtInt32 si_fresnel(CtFloat *f, CtVector *r, CtVector *t, CtDouble eta, const CtVector *i,
                   const CtVector *n) {
  CtDouble c = si_dot(n, i);
  if (r) {
    CtFloat c2 = static_cast<CtFloat>(2.0 * c);
    CtVector out = {i->x - c2 * n->x, i->y - c2 * n->y, i->z - c2 * n->z};
    *r = out;
  }
  bool leaving = c > 0.0;
  CtDouble index, scale;
  if (leaving) {
    index = 1.0 / eta;
    scale = eta;
  } else {
    c = -c;
    index = eta;
    scale = 1.0 / eta;
  }
  // Negative k means total reflection. Leaving with eta 1.5 at c = 0.6 gives 0.36 + 0.444 - 1 =
  // -0.196: f becomes 1, r is already written and t stays untouched.
  CtDouble k = c * c + index * index - 1.0;
  if (k < 0.0) {
    *f = 1.0f;
    return 0;
  }
  CtDouble g = sqrt(k);
  if (t) {
    // Replaces the normal part of i by g on the same side; the sum has length index, which scale
    // brings back to 1. r must not share storage with i or n, as both are read again here.
    CtDouble s = leaving ? g - c : c - g;
    CtVector out = {static_cast<CtFloat>(scale * (i->x + s * n->x)),
                    static_cast<CtFloat>(scale * (i->y + s * n->y)),
                    static_cast<CtFloat>(scale * (i->z + s * n->z))};
    *t = out;
  }
  // Head-on with eta 1.5, g is 1.5, a is -0.2 in size 0.2, b is 1, and f is 0.04.
  CtDouble a = (g - c) / (g + c);
  CtDouble b = (c * (g + c) - 1.0) / (c * (g - c) + 1.0);
  *f = static_cast<CtFloat>(0.5 * a * a * (1.0 + b * b));
  return 1;
}

CtInt32 si_fresnel_globals(CtFloat *f, CtVector *r, CtVector *t, CtDouble eta) {
  CtShaderGlobals g = si_state->globals;
  return si_fresnel(f, r, t, eta, &g->unitI, g->N);
}

static CtFloat si_conductor_channel(CtDouble c, CtDouble n, CtDouble k) {
  CtDouble s2 = 1.0 - c * c;
  CtDouble big_a = n * n - k * k - s2;
  CtDouble big_b = -2.0 * n * k;
  CtDouble m = sqrt(big_a * big_a + big_b * big_b);
  CtDouble a2 = (m + big_a) * 0.5;
  CtDouble a, b;
  // A zero a2 would divide by zero below. The sign of b is free, since only its square is used.
  if (a2 > 0.0) {
    a = sqrt(a2);
    b = big_b * 0.5 / a;
  } else {
    a = a2;
    b = sqrt(-big_a);
  }
  CtDouble fs = 0.5 * (b * b + (a - c) * (a - c)) / (b * b + (a + c) * (a + c));
  CtDouble bc = b * c;
  CtDouble p = c * (a + c) - 1.0, q = c * (a - c) + 1.0;
  return static_cast<CtFloat>(fs + fs * (bc * bc + p * p) / (bc * bc + q * q));
}

void si_fresnel_conductor(CtColour *f, CtVector *r, const CtColour *n, const CtColour *k,
                          const CtVector *i, const CtVector *nrm) {
  CtDouble ni = si_dot(nrm, i);
  if (r) {
    CtFloat c2 = static_cast<CtFloat>(2.0 * ni);
    CtVector out = {i->x - c2 * nrm->x, i->y - c2 * nrm->y, i->z - c2 * nrm->z};
    *r = out;
  }
  CtDouble c = fabs(ni);
  f->red = si_conductor_channel(c, n->red, k->red);
  f->green = si_conductor_channel(c, n->green, k->green);
  f->blue = si_conductor_channel(c, n->blue, k->blue);
}

void si_fresnel_conductor_globals(CtColour *f, CtVector *r, const CtColour *n, const CtColour *k) {
  CtShaderGlobals g = si_state->globals;
  si_fresnel_conductor(f, r, n, k, &g->unitI, g->N);
}

typedef CtInt32 (*SiTraceFunc)(CtColour *out, const CtPoint *origin, const CtVector *direction,
                               CtDouble weight);

void si_trace_secondary_ray(CtColour *out, const CtPoint *origin, const CtVector *direction,
                            CtDouble weight) {
  CtFunction trace = si_state->rt_trace;
  // Black is set first, so out is defined even when no tracer is installed.
  out->red = out->green = out->blue = 0.0f;
  if (trace) reinterpret_cast<SiTraceFunc>(trace)(out, origin, direction, weight);
}
