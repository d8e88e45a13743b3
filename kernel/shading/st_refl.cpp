/* st_refl.cpp - helpers of the reflectance shaders: exponents and the
 * ambient-and-diffuse term. */
#include <math.h>

#include "st_refl.h"

#include "si_light.h"

// Turns roughness into exponents, sums ambient and diffuse light, and brackets the glass-like
// evaluations. st_refractive_begin and st_refractive_end belong together, with mirror rays added
// to the caller's colour in between.
CtInt32 st_integer_exponent(CtDouble e) {
  CtInt32 n = static_cast<CtInt32>(e);
  CtDouble f = e - n;
  if (f < 0.01) return n;
  // For 9.995 the cast gives 9 and f = 0.995, so the result is 10.
  if (1.0 - f < 0.01) return n + 1;
  return 0;
}

CtDouble st_roughness_exponent(CtFloat roughness, CtFloat limit, CtDouble cap) {
  return fabsf(roughness) >= limit ? 1.0 / static_cast<CtDouble>(roughness) : cap;
}

void st_ambient_diffuse(CtColour *out, CtFloat ka, CtFloat kd, const CtColour *cs) {
  CtColour c = {0, 0, 0}, t;
  if (ka > 0.0f) {
    si_light_ambient(&t);
    st_add_scaled(&c, ka, &t);
  }
  if (kd > 0.0f) {
    si_light_diffuse(&t);
    st_add_scaled(&c, kd, &t);
  }
  // The result is built in c and stored last, so out and cs may be the same colour.
  st_tint(&c, cs);
  *out = c;
}

void st_refraction_terms(CtFloat roughness, CtFloat refraction, CtDouble *e, CtDouble *eta) {
  *e = st_roughness_exponent(roughness, 0.0001f, 10000.0);
  *eta = refraction >= 1.0f ? refraction : ST_DEFAULT_REFRACTION;
}

CtColour st_refractive_begin(const StRefractive *r) {
  si_normal_correct_for_reflection(*r->N, r->Ng, r->unitI);
  si_flip_normals();
  si_light_illuminate_point();
  return *r->Co;
}

void st_refractive_mirror(const StRefractive *r, CtColour *c, const CtVector *direction,
                          CtFloat m) {
  CtColour t;
  si_trace_secondary_ray(&t, *r->Pw, direction, m);
  st_add_scaled(c, m, &t);
}

void st_refractive_end(const StRefractive *r, const CtColour *c) {
  *r->Co = *c;
  // Undoes the flip made in st_refractive_begin; skipping it would leave the normals reversed.
  si_flip_normals();
}
