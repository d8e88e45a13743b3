/* si_illum.cpp - illumination of the current shading point.
 *
 * Walks the evaluation chain from the globals' first light and, for each
 * light that reaches the point, leaves in the light's record the vector
 * toward it (L), the distance, N.L, the colour at the point and one
 * attenuation factor (shadow x fall-off x cone); those lights are linked
 * into the lit list that the reflectance built-ins sum. For positional
 * lights L and N.L stay unnormalised: the built-ins divide by the
 * distance where they need a unit vector, which saves a division for
 * every light that a shader's terms do not look at. */
#include <math.h>

#include "si_internal.h"
#include "si_light.h"
#include "st_light.h"

static CtFloat si_fall_off(CtEnum kind, CtFloat d) {
  switch (kind) {
  case CV_FALL_OFF_INVERSE: return 1.0f / (1.0f + d);
  case CV_FALL_OFF_ISL: return 1.0f / (1.0f + d * d);
  case CV_FALL_OFF_INVERSE_NO_CLAMP: return 1.0f / d;
  case CV_FALL_OFF_ISL_NO_CLAMP: return 1.0f / (d * d);
  default: return 1.0f;
  }
}

/* L toward a positional light at location; false when the light is behind
 * the surface. Fills distance and N.L. */
static bool si_toward(StLightData *light, const CtPoint *location, const CtPoint *pw,
                      const CtVector *n) {
  light->L.x = location->x - pw->x;
  light->L.y = location->y - pw->y;
  light->L.z = location->z - pw->z;
  light->NL = si_dot(n, &light->L);
  if (light->NL <= 0.0f) return false;
  light->distance_squared = si_dot(&light->L, &light->L);
  light->distance = sqrtf(light->distance_squared);
  return true;
}

/* Shadow attenuation; false when the light is fully blocked. */
static bool si_shadow(StLightData *light, bool shadows_on, const CtPoint *pw,
                      const CtVector *direction, const CtVector *ng) {
  light->attenuation = 1.0f;
  if (!shadows_on || !light->shadows || !light->active_shadow) return true;
  CtFloat blocked = light->active_shadow(pw, direction, ng, light);
  light->attenuation = 1.0f - blocked;
  return light->attenuation > 0.0f;
}

static void si_unit_toward(CtVector *out, const StLightData *light) {
  CtFloat inv = 1.0f / light->distance;
  out->x = light->L.x * inv;
  out->y = light->L.y * inv;
  out->z = light->L.z * inv;
}

/* The projector's image at the point, times Cl; false outside its square. */
static bool si_projector_colour(StLightData *light, CtShaderGlobals g, const CtPoint *pw) {
  /* Depth of the point along the axis, measured from the light. */
  CtFloat depth = light->axis_L;
  if (depth <= 0.0f) return false;
  CtVector v = {pw->x - light->location.x, pw->y - light->location.y, pw->z - light->location.z};
  CtFloat s = si_dot(&light->map_x, &v) / depth;
  CtFloat t = si_dot(&light->map_y, &v) / depth;
  if (!(s >= -0.5f && s <= 0.5f && t >= -0.5f && t <= 0.5f)) return false;
  if (si_globals_push() != 0) return false;
  g->s = s + 0.5f;
  g->t = t + 0.5f;
  g->ds = g->dt = depth;
  g->dPds = &light->map_x;
  g->dPdt = &light->map_y;
  CtFloat texel[3] = {0.0f, 0.0f, 0.0f};
  si_texture_lookup_filtered(texel, 3, light->texture);
  si_globals_pop();
  light->colour_at_point.red = texel[0] * light->Cl.red;
  light->colour_at_point.green = texel[1] * light->Cl.green;
  light->colour_at_point.blue = texel[2] * light->Cl.blue;
  return true;
}

typedef void (*SiProgramFunc)(void *self);

static bool si_illuminate(StLightData *light, CtShaderGlobals g, bool shadows_on) {
  const CtVector *n = g->N;
  const CtPoint *pw = g->Pw;
  CtVector direction;
  switch (light->kind) {
  case ST_LIGHT_DISTANT:
    light->L = light->axis;
    light->NL = si_dot(n, &light->L);
    if (light->NL <= 0.0f) return false;
    light->colour_at_point = light->Cl;
    light->distance = light->distance_squared = ST_FAR_DISTANCE;
    return si_shadow(light, shadows_on, pw, &light->axis, &g->Ng);

  case ST_LIGHT_POINT:
    if (!si_toward(light, &light->location, pw, n)) return false;
    light->colour_at_point = light->Cl;
    si_unit_toward(&direction, light);
    if (!si_shadow(light, shadows_on, pw, &direction, &g->Ng)) return false;
    light->attenuation *= si_fall_off(light->fall_off, light->distance);
    return true;

  case ST_LIGHT_SPOT: {
    if (!si_toward(light, &light->location, pw, n)) return false;
    light->colour_at_point = light->Cl;
    light->axis_L = si_dot(&light->axis, &light->L);
    CtFloat c = light->axis_L / light->distance;
    light->cos_axis = c;
    if (c <= light->cos_outer) return false;
    si_unit_toward(&direction, light);
    if (!si_shadow(light, shadows_on, pw, &direction, &g->Ng)) return false;
    light->attenuation *= static_cast<CtFloat>(pow(c, light->beam_distribution));
    light->attenuation *= si_fall_off(light->fall_off, light->distance);
    light->attenuation *= si_smooth_step(light->cos_outer, light->cos_inner, c);
    return true;
  }

  case ST_LIGHT_PROGRAMMED: {
    SiPrototype *program = static_cast<SiPrototype *>(light->program);
    if (!program || !program->slot[CV_SHADER_SLOT_EVALUATE_FULL]) return false;
    reinterpret_cast<SiProgramFunc>(program->slot[CV_SHADER_SLOT_EVALUATE_FULL])(light->self);
    light->colour_at_point = g->light_colour;
    light->L = g->light_direction;
    light->NL = si_dot(n, &light->L);
    if (light->NL <= 0.0f) return false;
    light->distance_squared = si_dot(&light->L, &light->L);
    light->distance = sqrtf(light->distance_squared);
    si_unit_toward(&direction, light);
    return si_shadow(light, shadows_on, pw, &direction, &g->Ng);
  }

  case ST_LIGHT_EYE:
    light->colour_at_point = light->Cl;
    light->NL = -si_dot(n, &g->unitI);
    light->attenuation = 1.0f;
    /* Only surfaces that face the eye are lit: a negative term would
     * darken what the other lights add. */
    return light->NL > 0.0f;

  case ST_LIGHT_PROJECTOR:
    if (!si_toward(light, &light->location, pw, n)) return false;
    light->axis_L = si_dot(&light->axis, &light->L);
    light->cos_axis = light->axis_L / light->distance;
    if (!si_projector_colour(light, g, pw)) return false;
    si_unit_toward(&direction, light);
    if (!si_shadow(light, shadows_on, pw, &direction, &g->Ng)) return false;
    light->attenuation *= si_fall_off(light->fall_off, light->distance);
    return true;

  default: /* ambient lights are never chained here; area lights never light */
    return false;
  }
}

CtInt32 si_light_illuminate_point(void) {
  SiState *st = si_state;
  CtShaderGlobals g = st->globals;
  bool shadows_on = st->shadows && g->receives_shadows;
  StLightData *first = nullptr, *last = nullptr;
  for (StLightData *light = (StLightData *)(void *)g->first_light; light; light = light->next) {
    light->lit = 0;
    if (!si_illuminate(light, g, shadows_on)) continue;
    light->lit = 1;
    if (last) last->next_lit = light;
    else first = light;
    last = light;
  }
  if (last) last->next_lit = nullptr;
  g->lit_light = (decltype(g->lit_light))(void *)first;
  return 0;
}
