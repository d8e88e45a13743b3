/* si_lgtbi.cpp - reflectance built-ins: the light loops that sum one
 * lighting term (ambient, diffuse, half-vector specular, reflected-vector
 * Phong, and the conductor, dielectric and glass highlights) over the
 * lights that the illumination step found lit at the current point.
 *
 * The integer exponent globals (specular_power, phong_power) are consumed
 * by the first light that gets a highlight: a shader sets them just
 * before calling, the first highlighted light uses the exact integer power
 * by repeated squaring and clears the global, later lights use the real
 * power. */
#include <math.h>

#include "si_internal.h"
#include "si_light.h"
#include "st_light.h"

static inline StLightData *si_lit_first(CtShaderGlobals g) {
  return (StLightData *)(void *)g->lit_light;
}

static inline bool si_positional(CtInt32 kind) {
  return kind == ST_LIGHT_POINT || kind == ST_LIGHT_SPOT || kind == ST_LIGHT_PROGRAMMED ||
         kind == ST_LIGHT_PROJECTOR;
}

static inline void si_add(CtColour *out, const CtColour *c, CtFloat w) {
  out->red += c->red * w;
  out->green += c->green * w;
  out->blue += c->blue * w;
}

static inline void si_black(CtColour *out) { out->red = out->green = out->blue = 0.0f; }

/* c^e, or c^n by repeated squaring when *power holds n (then cleared). */
static CtFloat si_power(CtFloat c, CtDouble e, CtInt32 *power) {
  if (*power != 0) {
    CtInt32 n = *power;
    *power = 0;
    return static_cast<CtFloat>(CvIntPower(c, static_cast<CtNat32>(n)));
  }
  return static_cast<CtFloat>(pow(c, e));
}

void si_light_ambient(CtColour *out) { *out = si_state->globals->ambient; }

void si_light_diffuse(CtColour *out) {
  CtShaderGlobals g = si_state->globals;
  si_black(out);
  for (StLightData *l = si_lit_first(g); l; l = l->next_lit) {
    if (l->kind == ST_LIGHT_DISTANT) si_add(out, &l->colour_at_point, l->NL * l->attenuation);
    else if (si_positional(l->kind))
      si_add(out, &l->colour_at_point, (l->NL / l->distance) * l->attenuation);
    else if (l->kind == ST_LIGHT_EYE) si_add(out, &l->colour_at_point, l->NL);
  }
}

/* Unit vector toward a distant or positional light. */
static void si_unit_light(CtVector *u, const StLightData *l) {
  if (l->kind == ST_LIGHT_DISTANT) {
    *u = l->L;
    return;
  }
  CtFloat inv = static_cast<CtFloat>(1.0 / l->distance);
  u->x = l->L.x * inv;
  u->y = l->L.y * inv;
  u->z = l->L.z * inv;
}

void si_light_specular(CtColour *out, CtDouble e) {
  CtShaderGlobals g = si_state->globals;
  const CtVector *n = g->N;
  si_black(out);
  for (StLightData *l = si_lit_first(g); l; l = l->next_lit) {
    CtFloat c, w;
    if (l->kind == ST_LIGHT_EYE) {
      c = l->NL;
      w = 1.0f;
    } else if (l->kind == ST_LIGHT_DISTANT || si_positional(l->kind)) {
      CtVector u;
      si_unit_light(&u, l);
      CtVector h = {u.x - g->unitI.x, u.y - g->unitI.y, u.z - g->unitI.z};
      CtFloat nh = si_dot(n, &h);
      if (nh <= 0.0f) continue;
      c = nh / sqrtf(si_dot(&h, &h));
      w = l->kind == ST_LIGHT_DISTANT ? l->NL * l->attenuation : l->attenuation;
    } else {
      continue;
    }
    si_add(out, &l->colour_at_point, w * si_power(c, e, &g->specular_power));
  }
}

void si_light_phong(CtColour *out, CtDouble e) {
  CtShaderGlobals g = si_state->globals;
  si_black(out);
  CtVector r;
  si_vec_reflect(&r, &g->unitI, g->N);
  CtFloat rlen = sqrtf(si_dot(&r, &r));
  for (StLightData *l = si_lit_first(g); l; l = l->next_lit) {
    CtFloat c, w;
    if (l->kind == ST_LIGHT_EYE) {
      c = -si_dot(&r, &g->unitI);
      w = 1.0f;
    } else if (l->kind == ST_LIGHT_DISTANT) {
      c = si_dot(&r, &l->L) / rlen;
      w = l->attenuation;
    } else if (si_positional(l->kind)) {
      c = si_dot(&r, &l->L) / (rlen * l->distance);
      w = l->attenuation;
    } else {
      continue;
    }
    if (c <= 0.0f) continue;
    si_add(out, &l->colour_at_point, w * si_power(c, e, &g->phong_power));
  }
}

/* Direction the light travels (toward the point); false for kinds
 * without one. */
static bool si_incident(CtVector *lin, const StLightData *l, const CtShaderGlobals g) {
  if (l->kind == ST_LIGHT_DISTANT) {
    lin->x = -l->L.x;
    lin->y = -l->L.y;
    lin->z = -l->L.z;
  } else if (si_positional(l->kind)) {
    CtFloat inv = static_cast<CtFloat>(-1.0 / l->distance);
    lin->x = l->L.x * inv;
    lin->y = l->L.y * inv;
    lin->z = l->L.z * inv;
  } else if (l->kind == ST_LIGHT_EYE) {
    *lin = g->unitI;
  } else {
    return false;
  }
  return true;
}

void si_light_conductor(CtColour *out, const CtColour *nc, const CtColour *kc, CtDouble e) {
  CtShaderGlobals g = si_state->globals;
  const CtVector *n = g->N;
  CtVector view = {-g->unitI.x, -g->unitI.y, -g->unitI.z};
  si_black(out);
  for (StLightData *l = si_lit_first(g); l; l = l->next_lit) {
    CtVector lin, h;
    if (!si_incident(&lin, l, g)) continue;
    if (si_vec_half(&h, &lin, &view) != 0) h = *n;
    CtColour f;
    si_fresnel_conductor(&f, nullptr, nc, kc, &lin, &h);
    CtFloat w = si_spec_power(n, &h, e) * l->attenuation;
    out->red += f.red * w * l->colour_at_point.red;
    out->green += f.green * w * l->colour_at_point.green;
    out->blue += f.blue * w * l->colour_at_point.blue;
  }
}

/* The dielectric and glass highlights; with_fresnel selects the first. */
static void si_light_transmissive(CtColour *out, CtDouble eta, CtDouble e, bool with_fresnel) {
  CtShaderGlobals g = si_state->globals;
  const CtVector *n = g->N;
  CtVector view = {-g->unitI.x, -g->unitI.y, -g->unitI.z};
  si_black(out);
  for (StLightData *l = si_lit_first(g); l; l = l->next_lit) {
    CtVector lin, h;
    if (!si_incident(&lin, l, g)) continue;
    if (g->reverse) {
      CtInt32 answer = si_vec_transmit_half(&h, &lin, &view, eta);
      if (answer == 1) continue;
      if (answer == 2) h = *n;
    } else if (si_vec_half(&h, &lin, &view) != 0) {
      h = *n;
    }
    CtFloat f = 1.0f;
    if (with_fresnel) {
      if (!si_fresnel(&f, nullptr, nullptr, eta, &lin, &h)) continue;
      if (g->reverse) f = 1.0f - f;
    }
    si_add(out, &l->colour_at_point, l->attenuation * f * si_spec_power(n, &h, e));
  }
}

void si_light_dielectric(CtColour *out, CtDouble eta, CtDouble e) {
  si_light_transmissive(out, eta, e, true);
}

void si_light_glass(CtColour *out, CtDouble eta, CtDouble e) {
  si_light_transmissive(out, eta, e, false);
}
