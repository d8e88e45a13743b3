/* sr_link.cpp - the scanline renderer's calls into the shading module,
 * the lights, expansion and view clipping.
 *
 * Shading-global addresses are fetched by name once per update; a global
 * the shading module does not answer (or a kernel started without it)
 * gets stand-in storage in the renderer's own state, so that rendering
 * still works, with black shading, instead of writing through null. */
#include <cstring>

#include "core/ss_control.h"
#include "core/vc_cull.h"
#include "shading/si_internal.h"
#include "shading/si_light.h"
#include "sr_link.h"
#include "core/pg_services.h"

/* Ray tracer control: when 0 the ray tracer answers no ray. */
#define SR_CONTROL_RAYTRACE_ENABLE 0x70008u

template <typename T> static T *sr_global(const char *name, T *stand_in) {
  /* An unknown name (offset 0) gets the stand-in, not the record's
   * reserved bytes. */
  CtPointer p = sr_state->shading && CvShaderFindGlobalOffset(name)
                    ? CvShaderFindGlobalAddress(name)
                    : nullptr;
  return p ? (T *)p : stand_in;
}

void sr_link_fetch_globals(void) {
  SrState *s = sr_state;
  SrGlobalsStandIn *g = &s->stand_in;
  // Has to be set before the first sr_global call, which reads it to decide whether to look up
  // names at all.
  s->shading = CvModuleIsInitialised(CV_MODULE_SHADER, CV_FALSE) == 0;
  s->xi = sr_global("xi", &g->xi);
  s->yi = sr_global("yi", &g->yi);
  s->unitI = sr_global("unitI", &g->unitI);
  s->modI = sr_global("modI", &g->modI);
  s->Co = sr_global("Co", &g->Co);
  s->alpha = sr_global("alpha", &g->alpha);
  s->To = sr_global("To", &g->To);
  s->Pw = sr_global("Pw", &g->Pw);
  s->Cb = sr_global("Cb", &g->Cb);
  s->N = sr_global("N", &g->N);
  s->Ng = sr_global("Ng", &g->Ng);
  s->P = sr_global("P", &g->P);
  s->I = sr_global("I", &g->I);
  s->E = sr_global("E", &g->E);
  s->xp = sr_global("xp", &g->xp);
  s->yp = sr_global("yp", &g->yp);
  s->reverse = sr_global("reverse", &g->reverse);
  // The RGBA store writes alpha as the fourth channel. The state starts zeroed, so without this
  // every shaded pixel would get alpha 0 when the shading module supplies none.
  if (s->alpha == &g->alpha) g->alpha = 1.0f;
}

// Guards the calls into the shading module below; when it is false they do nothing or answer a
// neutral value such as 0, false or null.
static bool sr_shading(void) { return sr_state->shading; }

// The material and the texture-space shader are each optional and are reset independently.
void sr_link_reset_shaders(CtPrim prim) {
  if (!sr_shading()) return;
  CtMaterial m = si_prim_material(prim);
  if (m) si_material_reset(m);
  CtShader t = si_prim_texture_space(prim);
  if (t) CvShaderReset(t);
}

bool sr_link_texspace_is_uv(CtPrim prim) {
  if (!sr_shading()) return false;
  CtShader t = si_prim_texture_space(prim);
  if (!t) return false;
  CtString name = nullptr;
  // A nonzero answer means the enquiry failed, and then the name is not looked at.
  if (CvShaderEnquire(t, nullptr, &name, nullptr, nullptr) || !name) return false;
  return std::strcmp(name, "uv") == 0;
}

CtPref sr_link_expand(CtPrim prim, CtContents contents, CtNat32 flags) {
  return pg_expand_own(prim, contents, flags);
}

CtStatus sr_link_destroy_if_temporary(CtPrim prim) { return pg_prim_destroy_if_temporary(prim); }

CtInt32 sr_link_cull_and_clip(CtPrim prim) { return vc_prim_cull_and_clip(prim); }

CtStatus sr_link_lights_begin_frame(CtInt32 mode) {
  return sr_shading() ? si_lights_begin_frame(mode) : 0;
}

CtStatus sr_link_lights_end_frame(void) { return sr_shading() ? si_lights_end_frame() : 0; }

// On false, Cb is left untouched, so the black that sr_frame_background stored beforehand remains
// the background.
bool sr_link_background(void) {
  if (!sr_shading()) return false;
  CtShader b = CvBackgroundGet();
  if (!b) return false;
  CtData d;
  CvDataSetNull(&d);
  // A failed query and a null function both count as having no evaluate function.
  if (si_shader_get_callback(b, CV_SHADER_SLOT_EVALUATE, &d) || !CvDataGetFunc(&d)) return false;
  si_shader_evaluate(b);
  return true;
}

void sr_link_bind_polygon(CtPrim prim, CtPoly poly) {
  if (sr_shading()) si_shade_bind_polygon(prim, poly);
}

// Without shading, Co is set to black explicitly, since it would otherwise keep whatever colour it
// held before.
void sr_link_shade_vertex(CtPrim prim, CtVert vert) {
  if (sr_shading()) si_shade_vertex(prim, vert);
  else *sr_state->Co = CtColour{0.0f, 0.0f, 0.0f};
}

// Leaves out unchanged when there is no shading module or no material, so the caller must give it
// a value first.
void sr_link_material_colour(CtPrim prim, CtColour *out) {
  if (!sr_shading()) return;
  CtMaterial m = si_prim_material(prim);
  if (m) CvMaterialGetAverageColour(m, out);
}

// A null answer may be passed straight to sr_link_evaluate, which skips it.
void *sr_link_reflectance(CtPrim prim) {
  if (!sr_shading()) return nullptr;
  CtMaterial m = si_prim_material(prim);
  return m ? (void *)CvMaterialGetShader(m, CV_SHADER_CLASS_REFLECTANCE) : nullptr;
}

void sr_link_evaluate(void *shader) {
  if (shader) si_shader_evaluate((CtShader)shader);
}

// Each control is turned off only after its old value has been read, and its flag records that. A
// control that could not be read is left alone, and restore will not write it.
void sr_link_controls_save(void) {
  CtData off;
  // Clearing both flags first keeps a result of an earlier frame from being restored by mistake.
  sr_state->saved.raytrace_saved = sr_state->saved.shadows_saved = false;
  if (sr_state->raytracer && !CvControlGet(SR_CONTROL_RAYTRACE_ENABLE, &sr_state->saved.raytrace)) {
    sr_state->saved.raytrace_saved = true;
    CvDataSetBoolean(&off, CV_FALSE);
    ss_control_set_own(SR_CONTROL_RAYTRACE_ENABLE, &off);
  }
  if (sr_shading() && !CvControlGet(CV_CONTROL_SHADOWS, &sr_state->saved.shadows)) {
    sr_state->saved.shadows_saved = true;
    CvDataSetBoolean(&off, CV_FALSE);
    ss_control_set_own(CV_CONTROL_SHADOWS, &off);
  }
}

void sr_link_controls_restore(void) {
  if (sr_state->saved.raytrace_saved)
    ss_control_set_own(SR_CONTROL_RAYTRACE_ENABLE, &sr_state->saved.raytrace);
  if (sr_state->saved.shadows_saved)
    ss_control_set_own(CV_CONTROL_SHADOWS, &sr_state->saved.shadows);
  // With the flags cleared, a second restore without a new save changes nothing.
  sr_state->saved.raytrace_saved = sr_state->saved.shadows_saved = false;
}
