/* st_metal.cpp - the "metal" reflectance: ambient light and a half-vector
 * highlight, both tinted by the surface colour (no diffuse term). */
#include "si_compiled.h"
#include "si_light.h"
#include "st_refl.h"

// Splits the work between a parameter step and an evaluation step. When parameters change, the
// roughness becomes the highlight exponent e and its integer form n, both kept in the record.
// Evaluation reads them from there, so the parameter step has to run first. It then replaces the
// colour in Co by the weighted, tinted sum of highlight and ambient light.
typedef struct StMetal {
  SiInstanceHead head;
  CtFloat ka, ks, roughness;
  CtDouble e;
  CtInt32 n;
  CtColour *Co;
  CtInt32 *specular_power;
} StMetal;

static const SiParam st_metal_params[] = {
    SI_PARAM_FLOAT_OF(StMetal, ka, "ambient factor", 1.0f),
    SI_PARAM_FLOAT_OF(StMetal, ks, "specular factor", 1.0f),
    SI_PARAM_FLOAT_OF(StMetal, roughness, "roughness", 0.25f)};
static const SiGlobalUse st_metal_globals[] = {
    SI_GLOBAL_OF(StMetal, Co, "Co"), SI_GLOBAL_OF(StMetal, specular_power, "specular_power")};

static void st_metal_changed(void *data) {
  StMetal *p = static_cast<StMetal *>(data);
  // The default roughness 0.25 gives e = 4 and n = 4. A roughness smaller in size than 0.001 gives
  // 1000, which also keeps zero out of the division.
  p->e = st_roughness_exponent(p->roughness, 0.001f, 1000.0);
  p->n = st_integer_exponent(p->e);
}

static void st_metal_evaluate(void *data) {
  StMetal *p = static_cast<StMetal *>(data);
  si_light_illuminate_point();
  CtColour cs = *p->Co, amb, spec, c = {0, 0, 0};
  *p->specular_power = p->n;
  si_light_specular(&spec, p->e);
  si_light_ambient(&amb);
  st_add_scaled(&c, p->ks, &spec);
  st_add_scaled(&c, p->ka, &amb);
  st_tint(&c, &cs);
  *p->Co = c;
}

static const SiCompiledShader st_metal = {
    "cvh_metal_reflectance", "metal", CV_SHADER_CLASS_REFLECTANCE, sizeof(StMetal),
    SI_TABLE(st_metal_params), SI_TABLE(st_metal_globals), CV_FALSE,
    st_metal_evaluate, st_metal_evaluate, st_metal_changed, nullptr, nullptr};

SI_COMPILED_SHADER(cvh_metal_reflectance, st_metal)
