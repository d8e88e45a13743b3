/* st_phong.cpp - the "phong" reflectance: as plastic, but the highlight
 * follows the reflected eye vector and its exponent is given directly
 * (at least 1). */
#include <stddef.h>

#include "si_light.h"
#include "st_cshdr.h"

typedef struct StPhong {
  CtInt32 up_to_date;
  CtFloat ka, kd, ks, exponent;
  CtColour specular_colour;
  CtDouble e;
  CtInt32 n;
  CtColour ks_colour;
  CtColour *Co;
  CtInt32 *phong_power;
} StPhong;

static const StPhong st_phong_defaults = {
    0, 1.0f, 0.75f, 0.5f, 10.0f, {1.0f, 1.0f, 1.0f}, 0.0, 0, {0, 0, 0}, nullptr, nullptr};

static const StParam st_phong_params[] = {
    {"ambient factor", CV_TYPE_FLOAT, offsetof(StPhong, ka)},
    {"diffuse factor", CV_TYPE_FLOAT, offsetof(StPhong, kd)},
    {"specular factor", CV_TYPE_FLOAT, offsetof(StPhong, ks)},
    {"exponent", CV_TYPE_FLOAT, offsetof(StPhong, exponent)},
    {"specular colour", CV_TYPE_COLOUR, offsetof(StPhong, specular_colour)},
};

static const StGlobalUse st_phong_globals[] = {
    {"Co", offsetof(StPhong, Co)},
    {"phong_power", offsetof(StPhong, phong_power)},
};

static void st_phong_changed(void *data) {
  StPhong *p = static_cast<StPhong *>(data);
  p->e = p->exponent > 1.0f ? static_cast<CtDouble>(p->exponent) : 1.0;
  p->n = st_integer_exponent(p->e);
  p->ks_colour.red = p->ks * p->specular_colour.red;
  p->ks_colour.green = p->ks * p->specular_colour.green;
  p->ks_colour.blue = p->ks * p->specular_colour.blue;
}

static void st_phong_evaluate(void *data) {
  StPhong *p = static_cast<StPhong *>(data);
  si_light_illuminate_point();
  CtColour cs = *p->Co, amb, diff, spec;
  *p->phong_power = p->n;
  si_light_ambient(&amb);
  si_light_diffuse(&diff);
  si_light_phong(&spec, p->e);
  p->Co->red = (p->ka * amb.red + p->kd * diff.red) * cs.red + p->ks_colour.red * spec.red;
  p->Co->green =
      (p->ka * amb.green + p->kd * diff.green) * cs.green + p->ks_colour.green * spec.green;
  p->Co->blue = (p->ka * amb.blue + p->kd * diff.blue) * cs.blue + p->ks_colour.blue * spec.blue;
}

static const StCompiled st_phong = {
    "cvh_phong_reflectance", "phong", CV_SHADER_CLASS_REFLECTANCE,
    st_phong_params, 5, st_phong_globals, 2, &st_phong_defaults, sizeof(StPhong),
    st_phong_evaluate, st_phong_changed, nullptr, nullptr};

ST_COMPILED_SHADER(st_phong, cvh_phong_reflectance)
