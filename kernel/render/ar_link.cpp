/* ar_link.cpp - the A-buffer renderer's calls into the shading module. */
#include "ar_link.h"

#include "shading/si_internal.h"

template <typename T> static T *ar_global(const char *name, T *stand_in) {
  /* An unknown name (offset 0) gets the stand-in, not the record's
   * reserved bytes. */
  CtPointer p = ar_state->shading && CvShaderFindGlobalOffset(name)
                    ? CvShaderFindGlobalAddress(name)
                    : nullptr;
  return p ? (T *)p : stand_in;
}

void ar_link_fetch_globals(void) {
  ArState *s = ar_state;
  // Must be set before the lookups below, since ar_global reads it; every other function here that
  // tests for the shading module relies on this flag too.
  s->shading = CvModuleIsInitialised(CV_MODULE_SHADER, CV_FALSE) == 0;
  s->xi = ar_global("xi", &s->stand_in.xi);
  s->yi = ar_global("yi", &s->stand_in.yi);
  s->xs = ar_global("xs", &s->stand_in.xs);
  s->ys = ar_global("ys", &s->stand_in.ys);
  s->Co = ar_global("Co", &s->stand_in.Co);
  s->To = ar_global("To", &s->stand_in.To);
  s->unitI = ar_global("unitI", &s->stand_in.unitI);
  s->E = ar_global("E", &s->stand_in.E);
  s->alpha = ar_global("alpha", &s->stand_in.alpha);
  s->xp = ar_global("xp", &s->stand_in.xp);
  s->yp = ar_global("yp", &s->stand_in.yp);
  s->Cb = ar_global("Cb", &s->stand_in.Cb);
}

// A null shader and a failed callback query both give null, so callers need only one test for "no
// function".
static CtFunction ar_shader_function(CtShader shader, CtInt32 slot) {
  CtData d;
  CvDataSetNull(&d);
  if (!shader || si_shader_get_callback(shader, slot, &d)) return nullptr;
  return CvDataGetFunc(&d);
}

void ar_link_fetch_none_transparency(void) {
  ar_state->none_transparency = nullptr;
  if (!ar_state->shading) return;
  CtShader none = CvShaderCreate(CV_SHADER_CLASS_TRANSPARENCY, "none");
  if (!none) return;
  // Only the function's address is kept, for ar_link_opaque to compare with; the temporary shader
  // is destroyed straight after.
  ar_state->none_transparency = ar_shader_function(none, CV_SHADER_SLOT_EVALUATE_FULL);
  CvShaderDestroy(none);
}

void *ar_link_background(CtInt32 slot) {
  if (!ar_state->shading) return nullptr;
  CtShader b = CvBackgroundGet();
  // The slot's function is only tested for; the caller gets the shader itself, to pass to
  // ar_link_evaluate.
  if (!b || !ar_shader_function(b, slot)) return nullptr;
  return b;
}

bool ar_link_uses_unit_i(void *shader) {
  return shader && si_shader_uses_global((CtShader)shader, "unitI") != 0;
}

void ar_link_evaluate(void *shader) {
  if (shader) si_shader_evaluate((CtShader)shader);
}

CtNat32 ar_link_opaque(CtPrim prim) {
  if (!ar_state->shading) return 1;
  CtMaterial m = si_prim_material(prim);
  CtShader t = m ? CvMaterialGetShader(m, CV_SHADER_CLASS_TRANSPARENCY) : nullptr;
  CtFunction f = ar_shader_function(t, CV_SHADER_SLOT_EVALUATE_FULL);
  // Opaque when there is no material, no transparency shader or no full evaluate function, or when
  // that function is the one of "none". The test compares addresses, so
  // ar_link_fetch_none_transparency has to run first.
  return !f || f == ar_state->none_transparency;
}

void ar_link_bind_polygon(ArBind *b, CtPrim prim, CtPoly poly) {
  if (!ar_state->shading) return;
  if (!b->ready) {
    // The lookup is made once per ArBind and reused; later calls bind again only if another lookup
    // has taken its place. ar_link_shade_between reads this lookup, so a bind must come before it.
    si_shade_lookup_polygon(prim, poly, &b->lookup);
    b->ready = 1;
  } else if (si_shade_lookup_bound(&b->lookup)) {
    return;
  }
  si_shade_bind_lookup(&b->lookup);
}

void ar_link_shade_between(ArBind *b, CtVert v0, CtVert v1, CtFloat w0, CtFloat w1, CtFloat t,
                           CtVert scratch) {
  if (ar_state->shading) {
    si_shade_between(&b->lookup, v0, v1, w0, w1, t, scratch);
  } else {
    *ar_state->Co = CtColour{0.0f, 0.0f, 0.0f};
    *ar_state->To = CtColour{0.0f, 0.0f, 0.0f};
    *ar_state->alpha = 1.0f;
  }
}
