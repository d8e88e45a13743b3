/* ba_condc.cpp - the "conductor" reflectance: a metal with a complex
 * refraction index per colour channel (refraction n, absorption k) whose
 * highlight and reflected ray are weighted by the conductor's Fresnel
 * reflectance. */
#include <stddef.h>

#include "si_light.h"
#include "st_cshdr.h"

typedef struct StConductor {
  CtInt32 up_to_date;
  CtFloat ka, kd, ks, km, roughness;
  CtFloat n_red, n_green, n_blue, k_red, k_green, k_blue;
  CtDouble e;
  CtColour n, k;
  CtColour *Co;
  CtPoint **Pw;
  CtVector *Ng;
  CtVector **N;
  CtVector *unitI;
} StConductor;

static const StConductor st_conductor_defaults = {
    0,        0.1f,      0.1f,     0.8f,     0.8f,    0.1f,       0.13764f,  0.128079f,
    0.156556f, 3.75633f, 4.37743f, 2.3437f,  0.0,     {0, 0, 0}, {0, 0, 0}, nullptr,
    nullptr,  nullptr,   nullptr,  nullptr};

static const StParam st_conductor_params[] = {
    {"ambient factor", CV_TYPE_FLOAT, offsetof(StConductor, ka)},
    {"diffuse factor", CV_TYPE_FLOAT, offsetof(StConductor, kd)},
    {"specular factor", CV_TYPE_FLOAT, offsetof(StConductor, ks)},
    {"mirror factor", CV_TYPE_FLOAT, offsetof(StConductor, km)},
    {"roughness", CV_TYPE_FLOAT, offsetof(StConductor, roughness)},
    {"refraction red", CV_TYPE_FLOAT, offsetof(StConductor, n_red)},
    {"refraction green", CV_TYPE_FLOAT, offsetof(StConductor, n_green)},
    {"refraction blue", CV_TYPE_FLOAT, offsetof(StConductor, n_blue)},
    {"absorption red", CV_TYPE_FLOAT, offsetof(StConductor, k_red)},
    {"absorption green", CV_TYPE_FLOAT, offsetof(StConductor, k_green)},
    {"absorption blue", CV_TYPE_FLOAT, offsetof(StConductor, k_blue)},
};

static const StGlobalUse st_conductor_globals[] = {
    {"Co", offsetof(StConductor, Co)}, {"Pw", offsetof(StConductor, Pw)},
    {"Ng", offsetof(StConductor, Ng)}, {"N", offsetof(StConductor, N)},
    {"unitI", offsetof(StConductor, unitI)}, {"raytrace", 0},
};

static void st_conductor_changed(void *data) {
  StConductor *p = static_cast<StConductor *>(data);
  p->e = st_roughness_exponent(p->roughness, 0.0001f, 10000.0);
  p->n = CtColour{p->n_red, p->n_green, p->n_blue};
  p->k = CtColour{p->k_red, p->k_green, p->k_blue};
}

static void st_conductor_evaluate(void *data) {
  StConductor *p = static_cast<StConductor *>(data);
  si_normal_correct_for_reflection(*p->N, p->Ng, p->unitI);
  si_light_illuminate_point();
  CtColour cs = *p->Co, c = {0, 0, 0}, t;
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
  if (p->ks > 0.0f) {
    si_light_conductor(&t, &p->n, &p->k, p->e);
    c.red += p->ks * t.red;
    c.green += p->ks * t.green;
    c.blue += p->ks * t.blue;
  }
  if (p->km > 0.0f) {
    CtColour f;
    CtVector r;
    si_fresnel_conductor_globals(&f, &r, &p->n, &p->k);
    CtColour w = {p->km * f.red, p->km * f.green, p->km * f.blue};
    si_trace_secondary_ray(&t, *p->Pw, &r, st_max3(&w));
    c.red += w.red * t.red;
    c.green += w.green * t.green;
    c.blue += w.blue * t.blue;
  }
  *p->Co = c;
}

static const StCompiled st_conductor = {
    "cvh_conductor_reflectance", "conductor", CV_SHADER_CLASS_REFLECTANCE,
    st_conductor_params, 11, st_conductor_globals, 6, &st_conductor_defaults,
    sizeof(StConductor), st_conductor_evaluate, st_conductor_changed, nullptr, nullptr};

ST_COMPILED_SHADER(st_conductor, cvh_conductor_reflectance)
