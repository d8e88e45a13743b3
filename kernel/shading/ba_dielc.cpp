/* ba_dielc.cpp - the "dielectric" reflectance: a Fresnel-weighted split of
 * the eye ray into a refracted and a reflected ray, plus a Fresnel
 * highlight; ambient and diffuse light count only when the surface is
 * seen from inside. */
#include "si_compiled.h"
#include "si_light.h"
#include "st_refl.h"

typedef struct StDielectric {
  SiInstanceHead head;
  CtFloat ka, kd, ks, kt, km, roughness, refraction;
  CtDouble e, eta;
  CtColour *Co;
  CtPoint **Pw;
  CtVector *Ng;
  CtVector **N;
  CtVector *unitI;
  CtInt32 *reverse;
} StDielectric;

static const SiParam st_dielectric_params[] = {
    SI_PARAM_FLOAT_OF(StDielectric, ka, "ambient factor", 0.0f),
    SI_PARAM_FLOAT_OF(StDielectric, kd, "diffuse factor", 0.0f),
    SI_PARAM_FLOAT_OF(StDielectric, ks, "specular factor", 0.9f),
    SI_PARAM_FLOAT_OF(StDielectric, kt, "transmission factor", 0.9f),
    SI_PARAM_FLOAT_OF(StDielectric, km, "mirror factor", 0.9f),
    SI_PARAM_FLOAT_OF(StDielectric, roughness, "roughness", 0.1f),
    SI_PARAM_FLOAT_OF(StDielectric, refraction, "refraction", ST_DEFAULT_REFRACTION)};
static const SiGlobalUse st_dielectric_globals[] = {
    SI_GLOBAL_OF(StDielectric, Co, "Co"), SI_GLOBAL_OF(StDielectric, Pw, "Pw"),
    SI_GLOBAL_OF(StDielectric, Ng, "Ng"), SI_GLOBAL_OF(StDielectric, N, "N"),
    SI_GLOBAL_OF(StDielectric, unitI, "unitI"), SI_GLOBAL_OF(StDielectric, reverse, "reverse")};

static void st_dielectric_changed(void *data) {
  StDielectric *p = static_cast<StDielectric *>(data);
  st_refraction_terms(p->roughness, p->refraction, &p->e, &p->eta);
}

static void st_dielectric_evaluate(void *data) {
  StDielectric *p = static_cast<StDielectric *>(data);
  si_normal_correct_for_reflection(*p->N, p->Ng, p->unitI);
  si_flip_normals();
  si_light_illuminate_point();
  CtColour cs = *p->Co, c = {0, 0, 0}, t;
  bool inside = *p->reverse != 0;
  if (inside) st_ambient_diffuse(&c, p->ka, p->kd, &cs);
  CtColour h = {0, 0, 0};
  si_light_dielectric(&t, p->eta, p->e);
  st_add_scaled(&h, p->ks, &t);
  if (inside) st_tint(&h, &cs);
  st_add_scaled(&c, 1.0f, &h);

  CtFloat f, m;
  CtVector reflected, transmitted;
  if (si_fresnel_globals(&f, &reflected, &transmitted, p->eta)) {
    CtFloat k = (1.0f - f) * p->kt;
    CtColour w = {k * cs.red, k * cs.green, k * cs.blue};
    si_trace_secondary_ray(&t, *p->Pw, &transmitted, st_max3(&w));
    st_add_weighted(&c, &w, &t);
    m = inside ? 0.0f : p->km * f;
  } else {
    m = p->km;
  }
  if (m > 0.0f) {
    si_trace_secondary_ray(&t, *p->Pw, &reflected, m);
    st_add_scaled(&c, m, &t);
  }
  *p->Co = c;
  si_flip_normals();
}

static const SiCompiledShader st_dielectric = {
    "cvh_dielectric_reflectance", "dielectric", CV_SHADER_CLASS_REFLECTANCE,
    sizeof(StDielectric), SI_TABLE(st_dielectric_params), SI_TABLE(st_dielectric_globals),
    CV_TRUE, st_dielectric_evaluate, st_dielectric_evaluate, st_dielectric_changed, nullptr,
    nullptr};

SI_COMPILED_SHADER(cvh_dielectric_reflectance, st_dielectric)
