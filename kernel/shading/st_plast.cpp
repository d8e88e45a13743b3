/* st_plast.cpp - the "plastic" reflectance: ambient and diffuse light
 * tinted by the surface colour plus a half-vector highlight in the
 * specular colour. A roughness whose reciprocal is within 0.01 of an
 * integer gives the highlight an exact integer power. */
#include <stddef.h>

#include "si_light.h"
#include "st_cshdr.h"

typedef struct StPlastic {
  CtInt32 up_to_date;
  CtFloat ka, kd, ks, roughness;
  CtColour specular_colour;
  CtDouble e;
  CtInt32 n;
  CtColour ks_colour;
  CtColour *Co;
  CtInt32 *specular_power;
} StPlastic;

static const StPlastic st_plastic_defaults = {
    0, 1.0f, 0.75f, 0.5f, 0.1f, {1.0f, 1.0f, 1.0f}, 0.0, 0, {0, 0, 0}, nullptr, nullptr};

static const StParam st_plastic_params[] = {
    {"ambient factor", CV_TYPE_FLOAT, offsetof(StPlastic, ka)},
    {"diffuse factor", CV_TYPE_FLOAT, offsetof(StPlastic, kd)},
    {"specular factor", CV_TYPE_FLOAT, offsetof(StPlastic, ks)},
    {"roughness", CV_TYPE_FLOAT, offsetof(StPlastic, roughness)},
    {"specular colour", CV_TYPE_COLOUR, offsetof(StPlastic, specular_colour)},
};

static const StGlobalUse st_plastic_globals[] = {
    {"Co", offsetof(StPlastic, Co)},
    {"specular_power", offsetof(StPlastic, specular_power)},
};

static void st_plastic_changed(void *data) {
  StPlastic *p = static_cast<StPlastic *>(data);
  p->e = st_roughness_exponent(p->roughness, 0.001f, 1000.0);
  p->n = st_integer_exponent(p->e);
  p->ks_colour.red = p->ks * p->specular_colour.red;
  p->ks_colour.green = p->ks * p->specular_colour.green;
  p->ks_colour.blue = p->ks * p->specular_colour.blue;
}

static void st_plastic_evaluate(void *data) {
  StPlastic *p = static_cast<StPlastic *>(data);
  si_light_illuminate_point();
  CtColour cs = *p->Co, amb, diff, spec;
  *p->specular_power = p->n;
  si_light_ambient(&amb);
  si_light_diffuse(&diff);
  si_light_specular(&spec, p->e);
  p->Co->red = (p->ka * amb.red + p->kd * diff.red) * cs.red + p->ks_colour.red * spec.red;
  p->Co->green =
      (p->ka * amb.green + p->kd * diff.green) * cs.green + p->ks_colour.green * spec.green;
  p->Co->blue = (p->ka * amb.blue + p->kd * diff.blue) * cs.blue + p->ks_colour.blue * spec.blue;
}

static const StCompiled st_plastic = {
    "cvh_plastic_reflectance", "plastic", CV_SHADER_CLASS_REFLECTANCE,
    st_plastic_params, 5, st_plastic_globals, 2, &st_plastic_defaults, sizeof(StPlastic),
    st_plastic_evaluate, st_plastic_changed, nullptr, nullptr};

ST_COMPILED_SHADER(st_plastic, cvh_plastic_reflectance)
