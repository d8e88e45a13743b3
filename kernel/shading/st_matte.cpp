/* st_matte.cpp - the "matte" reflectance: ambient and diffuse light only,
 * tinted by the surface colour. */
#include "si_compiled.h"
#include "si_light.h"
#include "st_refl.h"

// Relights the surface colour in place: Co supplies the colour on entry and takes the shaded
// result on exit. The lights are gathered before the diffuse and ambient sums are asked for. Both
// sums are weighted, added and only then tinted.
typedef struct StMatte {
  SiInstanceHead head;
  CtFloat ka, kd;
  CtColour *Co;
} StMatte;

static const SiParam st_matte_params[] = {
    SI_PARAM_FLOAT_OF(StMatte, ka, "ambient factor", 1.0f),
    SI_PARAM_FLOAT_OF(StMatte, kd, "diffuse factor", 1.0f)};
static const SiGlobalUse st_matte_globals[] = {SI_GLOBAL_OF(StMatte, Co, "Co")};

static void st_matte_evaluate(void *data) {
  StMatte *p = static_cast<StMatte *>(data);
  si_light_illuminate_point();
  CtColour cs = *p->Co, amb, diff, c = {0, 0, 0};
  si_light_diffuse(&diff);
  si_light_ambient(&amb);
  st_add_scaled(&c, p->kd, &diff);
  st_add_scaled(&c, p->ka, &amb);
  // With both factors at 1, diffuse 0.5 and ambient 0.1 on a surface channel of 0.5 give 0.6 * 0.5
  // = 0.3.
  st_tint(&c, &cs);
  *p->Co = c;
}

static const SiCompiledShader st_matte = {
    "cvh_matte_reflectance", "matte", CV_SHADER_CLASS_REFLECTANCE, sizeof(StMatte),
    SI_TABLE(st_matte_params), SI_TABLE(st_matte_globals), CV_FALSE,
    st_matte_evaluate, st_matte_evaluate, nullptr, nullptr, nullptr};

SI_COMPILED_SHADER(cvh_matte_reflectance, st_matte)
