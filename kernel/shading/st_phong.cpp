/* st_phong.cpp - the "phong" reflectance: as plastic, but the highlight
 * follows the reflected eye vector and its exponent is given directly
 * (at least 1). */
#include "si_compiled.h"
#include "si_light.h"
#include "st_refl.h"

// Works out the highlight's exponent and weighted colour once per parameter change and reuses them
// at each evaluation. Evaluation therefore relies on st_phong_changed having filled e, n and
// ks_colour. It reads the surface colour from Co, publishes n through phong_power before asking
// for the highlight, and writes the finished colour back to Co.
typedef struct StPhong {
  SiInstanceHead head;
  CtFloat ka, kd, ks, exponent;
  CtColour specular_colour;
  CtDouble e;
  CtInt32 n;
  CtColour ks_colour;
  CtColour *Co;
  CtInt32 *phong_power;
} StPhong;

static const SiParam st_phong_params[] = {
    SI_PARAM_FLOAT_OF(StPhong, ka, "ambient factor", 1.0f),
    SI_PARAM_FLOAT_OF(StPhong, kd, "diffuse factor", 0.75f),
    SI_PARAM_FLOAT_OF(StPhong, ks, "specular factor", 0.5f),
    SI_PARAM_FLOAT_OF(StPhong, exponent, "exponent", 10.0f),
    SI_PARAM_COLOUR_OF(StPhong, specular_colour, "specular colour", 1, 1, 1)};
static const SiGlobalUse st_phong_globals[] = {
    SI_GLOBAL_OF(StPhong, Co, "Co"), SI_GLOBAL_OF(StPhong, phong_power, "phong_power")};

static void st_phong_changed(void *data) {
  StPhong *p = static_cast<StPhong *>(data);
  // An exponent of 0.3 is raised to 1, while the default 10 passes through unchanged.
  p->e = p->exponent > 1.0f ? static_cast<CtDouble>(p->exponent) : 1.0;
  // An exponent of 10 gives n = 10, but 2.5 gives 0, meaning no integer form; e still carries the
  // full value.
  p->n = st_integer_exponent(p->e);
  p->ks_colour = p->specular_colour;
  p->ks_colour.red *= p->ks;
  p->ks_colour.green *= p->ks;
  p->ks_colour.blue *= p->ks;
}

static void st_phong_evaluate(void *data) {
  StPhong *p = static_cast<StPhong *>(data);
  si_light_illuminate_point();
  CtColour cs = *p->Co, amb, diff, spec, c = {0, 0, 0};
  *p->phong_power = p->n;
  si_light_ambient(&amb);
  si_light_diffuse(&diff);
  si_light_phong(&spec, p->e);
  st_add_scaled(&c, p->ka, &amb);
  st_add_scaled(&c, p->kd, &diff);
  st_tint(&c, &cs);
  // Added after the tint, so the surface colour does not affect the highlight.
  st_add_weighted(&c, &p->ks_colour, &spec);
  *p->Co = c;
}

static const SiCompiledShader st_phong = {
    "cvh_phong_reflectance", "phong", CV_SHADER_CLASS_REFLECTANCE, sizeof(StPhong),
    SI_TABLE(st_phong_params), SI_TABLE(st_phong_globals), CV_FALSE,
    st_phong_evaluate, st_phong_evaluate, st_phong_changed, nullptr, nullptr};

SI_COMPILED_SHADER(cvh_phong_reflectance, st_phong)
