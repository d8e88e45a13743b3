/* ba_dielc.cpp - the "dielectric" reflectance: a Fresnel-weighted split
 * of the eye ray into a refracted and a reflected ray, plus a Fresnel
 * highlight; ambient and diffuse light count only when the surface is
 * seen from inside. */
#include <stddef.h>

#include "si_light.h"
#include "st_cshdr.h"

#define ST_DEFAULT_REFRACTION 1.59144f

typedef struct StDielectric {
  CtInt32 up_to_date;
  CtFloat ka, kd, ks, kt, km, roughness, refraction;
  CtDouble e, eta;
  CtColour *Co;
  CtPoint **Pw;
  CtVector *Ng;
  CtVector **N;
  CtVector *unitI;
  CtInt32 *reverse;
} StDielectric;

static const StDielectric st_dielectric_defaults = {
    0,   0.0f, 0.0f,    0.9f,    0.9f,    0.9f,    0.1f,    ST_DEFAULT_REFRACTION,
    0.0, 0.0,  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

static const StParam st_dielectric_params[] = {
    {"ambient factor", CV_TYPE_FLOAT, offsetof(StDielectric, ka)},
    {"diffuse factor", CV_TYPE_FLOAT, offsetof(StDielectric, kd)},
    {"specular factor", CV_TYPE_FLOAT, offsetof(StDielectric, ks)},
    {"transmission factor", CV_TYPE_FLOAT, offsetof(StDielectric, kt)},
    {"mirror factor", CV_TYPE_FLOAT, offsetof(StDielectric, km)},
    {"roughness", CV_TYPE_FLOAT, offsetof(StDielectric, roughness)},
    {"refraction", CV_TYPE_FLOAT, offsetof(StDielectric, refraction)},
};

static const StGlobalUse st_dielectric_globals[] = {
    {"Co", offsetof(StDielectric, Co)},       {"Pw", offsetof(StDielectric, Pw)},
    {"Ng", offsetof(StDielectric, Ng)},       {"N", offsetof(StDielectric, N)},
    {"unitI", offsetof(StDielectric, unitI)}, {"reverse", offsetof(StDielectric, reverse)},
    {"raytrace", 0},
};

static void st_dielectric_changed(void *data) {
  StDielectric *p = static_cast<StDielectric *>(data);
  p->e = st_roughness_exponent(p->roughness, 0.0001f, 10000.0);
  p->eta = p->refraction >= 1.0f ? p->refraction : ST_DEFAULT_REFRACTION;
}

static void st_dielectric_evaluate(void *data) {
  StDielectric *p = static_cast<StDielectric *>(data);
  si_normal_correct_for_reflection(*p->N, p->Ng, p->unitI);
  si_flip_normals();
  si_light_illuminate_point();
  CtColour cs = *p->Co, c = {0, 0, 0}, t;
  bool inside = *p->reverse != 0;
  if (inside) {
    if (p->ka > 0.0f) {
      si_light_ambient(&t);
      c.red += p->ka * t.red;
      c.green += p->ka * t.green;
      c.blue += p->ka * t.blue;
    }
    if (p->kd > 0.0f) {
      si_light_diffuse(&t);
      c.red += p->kd * t.red;
      c.green += p->kd * t.green;
      c.blue += p->kd * t.blue;
    }
    c.red *= cs.red;
    c.green *= cs.green;
    c.blue *= cs.blue;
  }
  si_light_dielectric(&t, p->eta, p->e);
  CtColour tint = inside ? cs : CtColour{1.0f, 1.0f, 1.0f};
  c.red += p->ks * t.red * tint.red;
  c.green += p->ks * t.green * tint.green;
  c.blue += p->ks * t.blue * tint.blue;

  CtFloat f;
  CtVector reflected, transmitted;
  CtFloat m;
  if (si_fresnel_globals(&f, &reflected, &transmitted, p->eta)) {
    CtFloat k = (1.0f - f) * p->kt;
    CtColour w = {k * cs.red, k * cs.green, k * cs.blue};
    si_trace_secondary_ray(&t, *p->Pw, &transmitted, st_max3(&w));
    c.red += w.red * t.red;
    c.green += w.green * t.green;
    c.blue += w.blue * t.blue;
    m = inside ? 0.0f : p->km * f;
  } else {
    m = p->km;
  }
  if (m > 0.0f) {
    si_trace_secondary_ray(&t, *p->Pw, &reflected, m);
    c.red += m * t.red;
    c.green += m * t.green;
    c.blue += m * t.blue;
  }
  *p->Co = c;
  si_flip_normals();
}

static const StCompiled st_dielectric = {
    "cvh_dielectric_reflectance", "dielectric", CV_SHADER_CLASS_REFLECTANCE,
    st_dielectric_params, 7, st_dielectric_globals, 7, &st_dielectric_defaults,
    sizeof(StDielectric), st_dielectric_evaluate, st_dielectric_changed, nullptr, nullptr};

ST_COMPILED_SHADER(st_dielectric, cvh_dielectric_reflectance)
