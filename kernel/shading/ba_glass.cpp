/* ba_glass.cpp - the "glass" reflectance: a highlight, the refracted ray
 * weighted by the transmission factor and the surface colour, and the
 * reflected ray. Seen from inside (reverse) the normals are flipped for
 * the duration of the evaluation and the reflected ray is dropped unless
 * total internal reflection sends the transmitted weight into it. */
#include <stddef.h>

#include "si_light.h"
#include "st_cshdr.h"

#define ST_DEFAULT_REFRACTION 1.59144f

typedef struct StGlass {
  CtInt32 up_to_date;
  CtFloat ks, kt, km, roughness, refraction;
  CtDouble e, eta;
  CtColour *Co;
  CtPoint **Pw;
  CtVector *Ng;
  CtVector **N;
  CtVector *unitI;
  CtInt32 *reverse;
} StGlass;

static const StGlass st_glass_defaults = {
    0, 0.5f, 0.9f, 0.1f, 0.1f, ST_DEFAULT_REFRACTION, 0.0, 0.0, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr};

static const StParam st_glass_params[] = {
    {"specular factor", CV_TYPE_FLOAT, offsetof(StGlass, ks)},
    {"transmission factor", CV_TYPE_FLOAT, offsetof(StGlass, kt)},
    {"mirror factor", CV_TYPE_FLOAT, offsetof(StGlass, km)},
    {"roughness", CV_TYPE_FLOAT, offsetof(StGlass, roughness)},
    {"refraction", CV_TYPE_FLOAT, offsetof(StGlass, refraction)},
};

static const StGlobalUse st_glass_globals[] = {
    {"Co", offsetof(StGlass, Co)},       {"Pw", offsetof(StGlass, Pw)},
    {"Ng", offsetof(StGlass, Ng)},       {"N", offsetof(StGlass, N)},
    {"unitI", offsetof(StGlass, unitI)}, {"reverse", offsetof(StGlass, reverse)},
    {"raytrace", 0},
};

static void st_glass_changed(void *data) {
  StGlass *p = static_cast<StGlass *>(data);
  p->e = st_roughness_exponent(p->roughness, 0.0001f, 10000.0);
  p->eta = p->refraction >= 1.0f ? p->refraction : ST_DEFAULT_REFRACTION;
}

static void st_glass_evaluate(void *data) {
  StGlass *p = static_cast<StGlass *>(data);
  si_normal_correct_for_reflection(*p->N, p->Ng, p->unitI);
  si_flip_normals();
  si_light_illuminate_point();
  CtColour cs = *p->Co, c, t;
  si_light_glass(&c, p->eta, p->e);
  c.red *= p->ks;
  c.green *= p->ks;
  c.blue *= p->ks;
  if (*p->reverse) {
    c.red *= cs.red;
    c.green *= cs.green;
    c.blue *= cs.blue;
  }
  CtFloat m = *p->reverse ? 0.0f : p->km;
  CtVector dir;
  if (p->kt > 0.0f) {
    if (si_vec_refract(&dir, p->unitI, *p->N, p->eta)) {
      CtColour w = {p->kt * cs.red, p->kt * cs.green, p->kt * cs.blue};
      si_trace_secondary_ray(&t, *p->Pw, &dir, st_max3(&w));
      c.red += w.red * t.red;
      c.green += w.green * t.green;
      c.blue += w.blue * t.blue;
    } else {
      m = p->kt;
    }
  }
  if (m > 0.0f) {
    si_vec_reflect(&dir, p->unitI, *p->N);
    si_trace_secondary_ray(&t, *p->Pw, &dir, m);
    c.red += m * t.red;
    c.green += m * t.green;
    c.blue += m * t.blue;
  }
  *p->Co = c;
  si_flip_normals();
}

static const StCompiled st_glass = {
    "cvh_glass_reflectance", "glass", CV_SHADER_CLASS_REFLECTANCE,
    st_glass_params, 5, st_glass_globals, 7, &st_glass_defaults, sizeof(StGlass),
    st_glass_evaluate, st_glass_changed, nullptr, nullptr};

ST_COMPILED_SHADER(st_glass, cvh_glass_reflectance)
