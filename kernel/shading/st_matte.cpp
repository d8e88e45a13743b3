/* st_matte.cpp - the "matte" reflectance: ambient and diffuse light only,
 * tinted by the surface colour. */
#include <stddef.h>

#include "si_light.h"
#include "st_cshdr.h"

typedef struct StMatte {
  CtInt32 up_to_date;
  CtFloat ka, kd;
  CtColour *Co;
} StMatte;

static const StMatte st_matte_defaults = {0, 1.0f, 1.0f, nullptr};

static const StParam st_matte_params[] = {
    {"ambient factor", CV_TYPE_FLOAT, offsetof(StMatte, ka)},
    {"diffuse factor", CV_TYPE_FLOAT, offsetof(StMatte, kd)},
};

static const StGlobalUse st_matte_globals[] = {{"Co", offsetof(StMatte, Co)}};

static void st_matte_evaluate(void *data) {
  StMatte *p = static_cast<StMatte *>(data);
  si_light_illuminate_point();
  CtColour cs = *p->Co, amb, diff;
  si_light_diffuse(&diff);
  si_light_ambient(&amb);
  p->Co->red = (p->kd * diff.red + p->ka * amb.red) * cs.red;
  p->Co->green = (p->kd * diff.green + p->ka * amb.green) * cs.green;
  p->Co->blue = (p->kd * diff.blue + p->ka * amb.blue) * cs.blue;
}

static const StCompiled st_matte = {
    "cvh_matte_reflectance", "matte", CV_SHADER_CLASS_REFLECTANCE,
    st_matte_params, 2, st_matte_globals, 1, &st_matte_defaults, sizeof(StMatte),
    st_matte_evaluate, nullptr, nullptr, nullptr};

ST_COMPILED_SHADER(st_matte, cvh_matte_reflectance)
