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
  CtFloat ks, kt, km, roughness, refraction;
  CtDouble e, eta;
  CtColour *Co;
  CtPoint **Pw;
  CtVector *Ng;
  CtVector **N;
  CtVector *unitI;
  CtInt32 *reverse;
} StGlass;

static const SiParam st_glass_params[] = {
    SI_PARAM_FLOAT_OF(StGlass, ks, "specular factor", 0.5f),
    SI_PARAM_FLOAT_OF(StGlass, kt, "transmission factor", 0.9f),
    SI_PARAM_FLOAT_OF(StGlass, km, "mirror factor", 0.1f),
    SI_PARAM_FLOAT_OF(StGlass, roughness, "roughness", 0.1f),
    SI_PARAM_FLOAT_OF(StGlass, refraction, "refraction", ST_DEFAULT_REFRACTION)};
static const SiGlobalUse st_glass_globals[] = {
    SI_GLOBAL_OF(StGlass, Co, "Co"), SI_GLOBAL_OF(StGlass, Pw, "Pw"),
    SI_GLOBAL_OF(StGlass, Ng, "Ng"), SI_GLOBAL_OF(StGlass, N, "N"),
    SI_GLOBAL_OF(StGlass, unitI, "unitI"), SI_GLOBAL_OF(StGlass, reverse, "reverse")};

static void st_glass_changed(void *data) {
  StGlass *p = static_cast<StGlass *>(data);
  st_refraction_terms(p->roughness, p->refraction, &p->e, &p->eta);
}

static void st_glass_evaluate(void *data) {
  StGlass *p = static_cast<StGlass *>(data);
  si_normal_correct_for_reflection(*p->N, p->Ng, p->unitI);
  si_flip_normals();
  si_light_illuminate_point();
  CtColour cs = *p->Co, c = {0, 0, 0}, t;
  si_light_glass(&t, p->eta, p->e);
  st_add_scaled(&c, p->ks, &t);
  if (*p->reverse) st_tint(&c, &cs);
  CtFloat m = *p->reverse ? 0.0f : p->km;
  CtVector dir;
  if (p->kt > 0.0f) {
    if (si_vec_refract(&dir, p->unitI, *p->N, p->eta)) {
      CtColour w = {p->kt * cs.red, p->kt * cs.green, p->kt * cs.blue};
      si_trace_secondary_ray(&t, *p->Pw, &dir, st_max3(&w));
      st_add_weighted(&c, &w, &t);
    } else {
      m = p->kt;
    }
  }
  if (m > 0.0f) {
    si_vec_reflect(&dir, p->unitI, *p->N);
    si_trace_secondary_ray(&t, *p->Pw, &dir, m);
    st_add_scaled(&c, m, &t);
  }
  *p->Co = c;
  si_flip_normals();
}

static const SiCompiledShader st_glass = {
    "cvh_glass_reflectance", "glass", CV_SHADER_CLASS_REFLECTANCE, sizeof(StGlass),
    SI_TABLE(st_glass_params), SI_TABLE(st_glass_globals), CV_TRUE,
    st_glass_evaluate, st_glass_evaluate, st_glass_changed, nullptr, nullptr};

SI_COMPILED_SHADER(cvh_glass_reflectance, st_glass)
