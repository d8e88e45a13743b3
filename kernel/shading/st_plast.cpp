/* st_plast.cpp - the "plastic" reflectance: ambient and diffuse light
 * tinted by the surface colour plus a half-vector highlight in the
 * specular colour. A roughness whose reciprocal is within 0.01 of an
 * integer gives the highlight an exact integer power. */
#include "si_compiled.h"
#include "si_light.h"
#include "st_refl.h"

// Combines tinted ambient and diffuse light with an untinted highlight. st_plastic_changed derives
// the exponent pair and the weighted specular colour from the parameters and keeps them in the
// record, so it has to run before the first evaluation. Evaluation copies Co, gathers the lights,
// publishes n through specular_power, and stores the sum back in Co.
typedef struct StPlastic {
  SiInstanceHead head;
  CtFloat ka, kd, ks, roughness;
  CtColour specular_colour;
  CtDouble e;
  CtInt32 n;
  CtColour ks_colour;
  CtColour *Co;
  CtInt32 *specular_power;
} StPlastic;

static const SiParam st_plastic_params[] = {
    SI_PARAM_FLOAT_OF(StPlastic, ka, "ambient factor", 1.0f),
    SI_PARAM_FLOAT_OF(StPlastic, kd, "diffuse factor", 0.75f),
    SI_PARAM_FLOAT_OF(StPlastic, ks, "specular factor", 0.5f),
    SI_PARAM_FLOAT_OF(StPlastic, roughness, "roughness", 0.1f),
    SI_PARAM_COLOUR_OF(StPlastic, specular_colour, "specular colour", 1, 1, 1)};
static const SiGlobalUse st_plastic_globals[] = {
    SI_GLOBAL_OF(StPlastic, Co, "Co"), SI_GLOBAL_OF(StPlastic, specular_power, "specular_power")};

static void st_plastic_changed(void *data) {
  StPlastic *p = static_cast<StPlastic *>(data);
  p->e = st_roughness_exponent(p->roughness, 0.001f, 1000.0);
  // The default roughness 0.1f gives an e just under 10, which plain truncation would turn into 9;
  // the 0.01 tolerance brings n to 10. A roughness of 0.4 gives e near 2.5 and n = 0.
  p->n = st_integer_exponent(p->e);
  // The product goes into a separate member so that the specular_colour parameter stays as given;
  // scaling it in place would apply ks again at each change. The defaults give 0.5 per channel.
  p->ks_colour = p->specular_colour;
  p->ks_colour.red *= p->ks;
  p->ks_colour.green *= p->ks;
  p->ks_colour.blue *= p->ks;
}

static void st_plastic_evaluate(void *data) {
  StPlastic *p = static_cast<StPlastic *>(data);
  si_light_illuminate_point();
  CtColour cs = *p->Co, amb, diff, spec, c = {0, 0, 0};
  *p->specular_power = p->n;
  si_light_ambient(&amb);
  si_light_diffuse(&diff);
  si_light_specular(&spec, p->e);
  st_add_scaled(&c, p->ka, &amb);
  st_add_scaled(&c, p->kd, &diff);
  st_tint(&c, &cs);
  st_add_weighted(&c, &p->ks_colour, &spec);
  *p->Co = c;
}

static const SiCompiledShader st_plastic = {
    "cvh_plastic_reflectance", "plastic", CV_SHADER_CLASS_REFLECTANCE, sizeof(StPlastic),
    SI_TABLE(st_plastic_params), SI_TABLE(st_plastic_globals), CV_FALSE,
    st_plastic_evaluate, st_plastic_evaluate, st_plastic_changed, nullptr, nullptr};

SI_COMPILED_SHADER(cvh_plastic_reflectance, st_plastic)
