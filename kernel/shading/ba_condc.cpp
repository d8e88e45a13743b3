/* ba_condc.cpp - the "conductor" reflectance: a metal with a complex
 * refraction index per colour channel (refraction n, absorption k) whose
 * highlight and reflected ray are weighted by the conductor's Fresnel
 * reflectance. */
#include "si_compiled.h"
#include "si_light.h"
#include "st_refl.h"

// Shades a metal by adding a highlight and one traced reflection to ambient and diffuse light,
// both governed by a refraction and an absorption value per colour channel. st_conductor_changed
// packs the six separate channel parameters into the colours n and k and derives the exponent e.
// st_conductor_evaluate hands these to the lighting and Fresnel calls, so the change hook has to
// run first. The result is gathered in a local colour and replaces Co at the end.
typedef struct StConductor {
  SiInstanceHead head;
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

static const SiParam st_conductor_params[] = {
    SI_PARAM_FLOAT_OF(StConductor, ka, "ambient factor", 0.1f),
    SI_PARAM_FLOAT_OF(StConductor, kd, "diffuse factor", 0.1f),
    SI_PARAM_FLOAT_OF(StConductor, ks, "specular factor", 0.8f),
    SI_PARAM_FLOAT_OF(StConductor, km, "mirror factor", 0.8f),
    SI_PARAM_FLOAT_OF(StConductor, roughness, "roughness", 0.1f),
    SI_PARAM_FLOAT_OF(StConductor, n_red, "refraction red", 0.13764f),
    SI_PARAM_FLOAT_OF(StConductor, n_green, "refraction green", 0.128079f),
    SI_PARAM_FLOAT_OF(StConductor, n_blue, "refraction blue", 0.156556f),
    SI_PARAM_FLOAT_OF(StConductor, k_red, "absorption red", 3.75633f),
    SI_PARAM_FLOAT_OF(StConductor, k_green, "absorption green", 4.37743f),
    SI_PARAM_FLOAT_OF(StConductor, k_blue, "absorption blue", 2.3437f)};
static const SiGlobalUse st_conductor_globals[] = {
    SI_GLOBAL_OF(StConductor, Co, "Co"), SI_GLOBAL_OF(StConductor, Pw, "Pw"),
    SI_GLOBAL_OF(StConductor, Ng, "Ng"), SI_GLOBAL_OF(StConductor, N, "N"),
    SI_GLOBAL_OF(StConductor, unitI, "unitI")};

static void st_conductor_changed(void *data) {
  StConductor *p = static_cast<StConductor *>(data);
  p->e = st_roughness_exponent(p->roughness, 0.0001f, 10000.0);
  // The parameters are single floats while the light and Fresnel calls take whole colours, so a
  // new channel value has no effect until it is copied here.
  p->n = CtColour{p->n_red, p->n_green, p->n_blue};
  p->k = CtColour{p->k_red, p->k_green, p->k_blue};
}

static void st_conductor_evaluate(void *data) {
  StConductor *p = static_cast<StConductor *>(data);
  // Stays ahead of the lighting and Fresnel calls, so that they run after the normal has been
  // corrected.
  si_normal_correct_for_reflection(*p->N, p->Ng, p->unitI);
  si_light_illuminate_point();
  CtColour cs = *p->Co, c = {0, 0, 0}, t;
  st_ambient_diffuse(&c, p->ka, p->kd, &cs);
  // Tested with > 0, so a negative factor switches the term off instead of subtracting light; the
  // mirror term below works the same way.
  if (p->ks > 0.0f) {
    si_light_conductor(&t, &p->n, &p->k, p->e);
    st_add_scaled(&c, p->ks, &t);
  }
  if (p->km > 0.0f) {
    CtColour f;
    CtVector r;
    si_fresnel_conductor_globals(&f, &r, &p->n, &p->k);
    // The Fresnel colour weights each channel on its own, which tints the reflection. With km =
    // 0.8 and f = (0.9, 0.85, 0.7) the weights are (0.72, 0.68, 0.56); the tracer gets a single
    // number made from them, while the returned colour is scaled channel by channel.
    CtColour w = {p->km * f.red, p->km * f.green, p->km * f.blue};
    si_trace_secondary_ray(&t, *p->Pw, &r, st_max3(&w));
    st_add_weighted(&c, &w, &t);
  }
  *p->Co = c;
}

static const SiCompiledShader st_conductor = {
    "cvh_conductor_reflectance", "conductor", CV_SHADER_CLASS_REFLECTANCE, sizeof(StConductor),
    SI_TABLE(st_conductor_params), SI_TABLE(st_conductor_globals), CV_TRUE,
    st_conductor_evaluate, st_conductor_evaluate, st_conductor_changed, nullptr, nullptr};

SI_COMPILED_SHADER(cvh_conductor_reflectance, st_conductor)
