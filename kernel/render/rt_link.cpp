/* rt_link.cpp - the ray tracer's calls into the shading module. */
#include <cstring>

#include "core/mm_alloc.h"
#include "rt_link.h"
#include "shading/si_bind.h"
#include "shading/si_internal.h"
#include "shading/si_light.h"

bool rt_link_shading(void) { return si_state != nullptr; }

CtStatus rt_link_push(void) { return si_state ? si_globals_push() : 0; }
CtStatus rt_link_pop(void) { return si_state ? si_globals_pop() : 0; }

/* Rays hit the same polygons again and again (a floor, the face of a
 * letter): the looked-up bindings of the polygons hit last are kept, by
 * the polygon table's index, for as long as the table lives, which is as
 * long as its polygons stay as they are. */
#define RT_HIT_LOOKUPS 64u

typedef struct RtHitLookup {
  CtInt64 index; /* -1: empty */
  SiPolyLookup lookup;
} RtHitLookup;

static SiPolyLookup *rt_hit_lookup(CtInt64 index, CtPoly hit) {
  RtState *s = rt_state;
  if (index < 0 || !s->polys || s->polys[index].poly != hit) return nullptr;
  if (!s->hit_lookups) {
    RtHitLookup *table = (RtHitLookup *)mm_alloc(RT_HIT_LOOKUPS * sizeof(RtHitLookup));
    if (!table) return nullptr;
    for (CtNat32 k = 0; k < RT_HIT_LOOKUPS; k++) table[k].index = -1;
    s->hit_lookups = table;
  }
  RtHitLookup *e = (RtHitLookup *)s->hit_lookups + ((CtWord)index % RT_HIT_LOOKUPS);
  if (e->index != index) {
    si_shade_lookup_polygon(s->polys[index].prim, hit, &e->lookup);
    e->index = index;
  }
  return &e->lookup;
}

void rt_link_release_hit_lookups(void) {
  mm_free(rt_state->hit_lookups);
  rt_state->hit_lookups = nullptr;
}

void rt_link_shade_hit(const CtPoint *origin, const CtVector *direction, CtPoly hit) {
  if (si_state) {
    SiPolyLookup *lookup = rt_hit_lookup(rt_state->hit_index, hit);
    if (lookup)
      si_shade_ray_hit_lookup(lookup, origin, direction);
    else
      si_shade_ray_hit(origin, direction, hit);
    return;
  }
  CtShaderGlobals g = rt_state->globals;
  if (g) g->Co = CtColour{0, 0, 0}, g->alpha = 1, g->To = CtColour{0, 0, 0};
}

void rt_link_ambient(CtColour *out) {
  if (si_state)
    si_light_ambient(out);
  else
    *out = CtColour{0, 0, 0};
}

void rt_link_evaluate(CtShader shader) {
  if (si_state && shader) si_shader_evaluate(shader);
}

bool rt_link_has_evaluate(CtShader shader) {
  if (!si_state || !shader) return false;
  CtData d;
  CvDataSetNull(&d);
  return si_shader_get_callback(shader, CV_SHADER_SLOT_EVALUATE, &d) == 0 && CvDataGetFunc(&d);
}

CtStatus rt_link_lights_begin_frame(CtInt32 mode) {
  return si_state ? si_lights_begin_frame(mode) : 0;
}

CtStatus rt_link_lights_end_frame(void) { return si_state ? si_lights_end_frame() : 0; }

void rt_link_reset_shaders(CtPrim prim) {
  if (!si_state) return;
  CtMaterial m = si_prim_material(prim);
  if (m) CvMaterialReset(m);
  CtShader t = CvPrimitiveGetTextureSpace(prim);
  if (t) CvShaderReset(t);
}

bool rt_link_texspace_is_uv(CtPrim prim) {
  if (!si_state) return false;
  CtShader t = CvPrimitiveGetTextureSpace(prim);
  CtString name = nullptr;
  if (!t || CvShaderEnquire(t, nullptr, &name, nullptr, nullptr) || !name) return false;
  return std::strcmp(name, "uv") == 0;
}
