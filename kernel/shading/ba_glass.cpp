/* ba_glass.cpp - the "glass" reflectance: a highlight, the refracted ray
 * weighted by the transmission factor and the surface colour, and the
 * reflected ray. Seen from inside (reverse) the normals are flipped for
 * the duration of the evaluation and the reflected ray is dropped, unless
 * total internal reflection sends the transmitted weight into it. */
#include "si_compiled.h"
#include "si_light.h"
#include "st_refl.h"

typedef struct StGlass {
  SiInstanceHead head;
  CtFloat ks, kt, km;
  StRefractive ray;
} StGlass;

static const SiParam st_glass_params[] = {
    SI_PARAM_FLOAT_OF(StGlass, ks, "specular factor", 0.5f),
    SI_PARAM_FLOAT_OF(StGlass, kt, "transmission factor", 0.9f),
    SI_PARAM_FLOAT_OF(StGlass, km, "mirror factor", 0.1f),
    SI_PARAM_FLOAT_OF(StGlass, ray.roughness, "roughness", 0.1f),
    SI_PARAM_FLOAT_OF(StGlass, ray.refraction, "refraction", ST_DEFAULT_REFRACTION)};
static const SiGlobalUse st_glass_globals[] = {ST_REFRACTIVE_GLOBALS(StGlass)};

static void st_glass_evaluate(void *data) {
  StGlass *p = static_cast<StGlass *>(data);
  const StRefractive *r = &p->ray;
  CtColour cs = st_refractive_begin(r), c = {0, 0, 0}, t;
  si_light_glass(&t, r->eta, r->e);
  st_add_scaled(&c, p->ks, &t);
  if (*r->reverse) st_tint(&c, &cs);
  CtFloat m = *r->reverse ? 0.0f : p->km;
  CtVector dir;
  if (p->kt > 0.0f) {
    if (si_vec_refract(&dir, r->unitI, *r->N, r->eta)) {
      CtColour w = {p->kt * cs.red, p->kt * cs.green, p->kt * cs.blue};
      si_trace_secondary_ray(&t, *r->Pw, &dir, st_max3(&w));
      st_add_weighted(&c, &w, &t);
    } else {
      m = p->kt;
    }
  }
  if (m > 0.0f) {
    si_vec_reflect(&dir, r->unitI, *r->N);
    st_refractive_mirror(r, &c, &dir, m);
  }
  st_refractive_end(r, &c);
}

static const SiCompiledShader st_glass = {"cvh_glass_reflectance",
                                          "glass",
                                          CV_SHADER_CLASS_REFLECTANCE,
                                          sizeof(StGlass),
                                          SI_TABLE(st_glass_params),
                                          SI_TABLE(st_glass_globals),
                                          CV_TRUE,
                                          st_glass_evaluate,
                                          st_glass_evaluate,
                                          st_refractive_changed<StGlass>,
                                          nullptr,
                                          nullptr};

SI_COMPILED_SHADER(cvh_glass_reflectance, st_glass)
