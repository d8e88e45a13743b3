/* ba_mirror.cpp - the "mirror" reflectance: a little ambient and diffuse
 * light, a highlight, and the colour seen along the reflected eye ray
 * (black while no ray tracer answers secondary rays). */
#include <stddef.h>

#include "si_light.h"
#include "st_cshdr.h"

typedef struct StMirror {
  CtInt32 up_to_date;
  CtFloat ka, kd, ks, km, roughness;
  CtDouble e;
  CtColour *Co;
  CtPoint **Pw;
  CtVector *Ng;
  CtVector **N;
  CtVector *unitI;
} StMirror;

static const StMirror st_mirror_defaults = {0,       0.1f,    0.1f,    0.8f,    0.8f,
                                            0.0625f, 0.0,     nullptr, nullptr, nullptr,
                                            nullptr, nullptr};

static const StParam st_mirror_params[] = {
    {"ambient factor", CV_TYPE_FLOAT, offsetof(StMirror, ka)},
    {"diffuse factor", CV_TYPE_FLOAT, offsetof(StMirror, kd)},
    {"specular factor", CV_TYPE_FLOAT, offsetof(StMirror, ks)},
    {"mirror factor", CV_TYPE_FLOAT, offsetof(StMirror, km)},
    {"roughness", CV_TYPE_FLOAT, offsetof(StMirror, roughness)},
};

static const StGlobalUse st_mirror_globals[] = {
    {"Co", offsetof(StMirror, Co)}, {"Pw", offsetof(StMirror, Pw)},
    {"Ng", offsetof(StMirror, Ng)}, {"N", offsetof(StMirror, N)},
    {"unitI", offsetof(StMirror, unitI)}, {"raytrace", 0},
};

static void st_mirror_changed(void *data) {
  StMirror *p = static_cast<StMirror *>(data);
  p->e = st_roughness_exponent(p->roughness, 0.0001f, 10000.0);
}

static void st_mirror_evaluate(void *data) {
  StMirror *p = static_cast<StMirror *>(data);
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
    si_light_specular(&t, p->e);
    c.red += p->ks * t.red;
    c.green += p->ks * t.green;
    c.blue += p->ks * t.blue;
  }
  if (p->km > 0.0f) {
    CtVector r;
    si_vec_reflect(&r, p->unitI, *p->N);
    si_trace_secondary_ray(&t, *p->Pw, &r, p->km);
    c.red += p->km * t.red;
    c.green += p->km * t.green;
    c.blue += p->km * t.blue;
  }
  *p->Co = c;
}

static const StCompiled st_mirror = {
    "cvh_mirror_reflectance", "mirror", CV_SHADER_CLASS_REFLECTANCE,
    st_mirror_params, 5, st_mirror_globals, 6, &st_mirror_defaults, sizeof(StMirror),
    st_mirror_evaluate, st_mirror_changed, nullptr, nullptr};

ST_COMPILED_SHADER(st_mirror, cvh_mirror_reflectance)
