/* rt_link.cpp - the ray tracer's calls into the shading module. */
#include <cstring>

#include "rt_link.h"
#include "shading/si_internal.h"
#include "shading/si_light.h"

bool rt_link_shading(void) { return si_state != nullptr; }

CtStatus rt_link_push(void) { return si_state ? si_globals_push() : 0; }
CtStatus rt_link_pop(void) { return si_state ? si_globals_pop() : 0; }

void rt_link_shade_hit(const CtPoint *origin, const CtVector *direction, CtPoly hit) {
  if (si_state) {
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
  CtMaterial m = CvPrimitiveGetMaterial(prim);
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
