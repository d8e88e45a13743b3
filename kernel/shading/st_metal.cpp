/* st_metal.cpp - the "metal" reflectance: ambient light and a
 * half-vector highlight, both tinted by the surface colour (no diffuse
 * term). */
#include <stddef.h>

#include "si_light.h"
#include "st_cshdr.h"

typedef struct StMetal {
  CtInt32 up_to_date;
  CtFloat ka, ks, roughness;
  CtDouble e;
  CtInt32 n;
  CtColour *Co;
  CtInt32 *specular_power;
} StMetal;

static const StMetal st_metal_defaults = {0, 1.0f, 1.0f, 0.25f, 0.0, 0, nullptr, nullptr};

static const StParam st_metal_params[] = {
    {"ambient factor", CV_TYPE_FLOAT, offsetof(StMetal, ka)},
    {"specular factor", CV_TYPE_FLOAT, offsetof(StMetal, ks)},
    {"roughness", CV_TYPE_FLOAT, offsetof(StMetal, roughness)},
};

static const StGlobalUse st_metal_globals[] = {
    {"Co", offsetof(StMetal, Co)},
    {"specular_power", offsetof(StMetal, specular_power)},
};

static void st_metal_changed(void *data) {
  StMetal *p = static_cast<StMetal *>(data);
  p->e = st_roughness_exponent(p->roughness, 0.001f, 1000.0);
  p->n = st_integer_exponent(p->e);
}

static void st_metal_evaluate(void *data) {
  StMetal *p = static_cast<StMetal *>(data);
  si_light_illuminate_point();
  CtColour cs = *p->Co, amb, spec;
  *p->specular_power = p->n;
  si_light_specular(&spec, p->e);
  si_light_ambient(&amb);
  p->Co->red = (p->ks * spec.red + p->ka * amb.red) * cs.red;
  p->Co->green = (p->ks * spec.green + p->ka * amb.green) * cs.green;
  p->Co->blue = (p->ks * spec.blue + p->ka * amb.blue) * cs.blue;
}

static const StCompiled st_metal = {
    "cvh_metal_reflectance", "metal", CV_SHADER_CLASS_REFLECTANCE,
    st_metal_params, 3, st_metal_globals, 2, &st_metal_defaults, sizeof(StMetal),
    st_metal_evaluate, st_metal_changed, nullptr, nullptr};

ST_COMPILED_SHADER(st_metal, cvh_metal_reflectance)
