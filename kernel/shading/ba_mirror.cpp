/* ba_mirror.cpp - the "mirror" reflectance: a little ambient and diffuse
 * light, a highlight, and the colour seen along the reflected eye ray
 * (black while no ray tracer answers secondary rays). */
#include "si_compiled.h"
#include "si_light.h"
#include "st_refl.h"

// Adds up ambient and diffuse light, a specular highlight and a traced reflection, then replaces
// the surface colour with the sum. Co is both input and output: it is copied first and overwritten
// last. The exponent e is worked out from the roughness at parameters-changed, so evaluation
// depends on that having run.
typedef struct StMirror {
  SiInstanceHead head;
  CtFloat ka, kd, ks, km, roughness;
  CtDouble e;
  CtColour *Co;
  CtPoint **Pw;
  CtVector *Ng;
  CtVector **N;
  CtVector *unitI;
} StMirror;

static const SiParam st_mirror_params[] = {
    SI_PARAM_FLOAT_OF(StMirror, ka, "ambient factor", 0.1f),
    SI_PARAM_FLOAT_OF(StMirror, kd, "diffuse factor", 0.1f),
    SI_PARAM_FLOAT_OF(StMirror, ks, "specular factor", 0.8f),
    SI_PARAM_FLOAT_OF(StMirror, km, "mirror factor", 0.8f),
    SI_PARAM_FLOAT_OF(StMirror, roughness, "roughness", 0.0625f)};
static const SiGlobalUse st_mirror_globals[] = {
    SI_GLOBAL_OF(StMirror, Co, "Co"), SI_GLOBAL_OF(StMirror, Pw, "Pw"),
    SI_GLOBAL_OF(StMirror, Ng, "Ng"), SI_GLOBAL_OF(StMirror, N, "N"),
    SI_GLOBAL_OF(StMirror, unitI, "unitI")};

static void st_mirror_changed(void *data) {
  StMirror *p = static_cast<StMirror *>(data);
  p->e = st_roughness_exponent(p->roughness, 0.0001f, 10000.0);
}

static void st_mirror_evaluate(void *data) {
  StMirror *p = static_cast<StMirror *>(data);
  // The normal is corrected before anything else because the reflected direction below is built
  // from the same N.
  si_normal_correct_for_reflection(*p->N, p->Ng, p->unitI);
  si_light_illuminate_point();
  // Only the ambient and diffuse part receives cs; the highlight and the reflection are added
  // without the surface colour.
  CtColour cs = *p->Co, c = {0, 0, 0}, t;
  st_ambient_diffuse(&c, p->ka, p->kd, &cs);
  if (p->ks > 0.0f) {
    si_light_specular(&t, p->e);
    st_add_scaled(&c, p->ks, &t);
  }
  if (p->km > 0.0f) {
    CtVector r;
    si_vec_reflect(&r, p->unitI, *p->N);
    // km goes along with the ray as its weight, and the returned colour is still scaled by km
    // here. A km of zero or less traces no ray.
    si_trace_secondary_ray(&t, *p->Pw, &r, p->km);
    st_add_scaled(&c, p->km, &t);
  }
  *p->Co = c;
}

static const SiCompiledShader st_mirror = {
    "cvh_mirror_reflectance", "mirror", CV_SHADER_CLASS_REFLECTANCE, sizeof(StMirror),
    SI_TABLE(st_mirror_params), SI_TABLE(st_mirror_globals), CV_TRUE,
    st_mirror_evaluate, st_mirror_evaluate, st_mirror_changed, nullptr, nullptr};

SI_COMPILED_SHADER(cvh_mirror_reflectance, st_mirror)
