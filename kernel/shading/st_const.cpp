/* st_const.cpp - the "constant" reflectance: the surface colour as it is.
 * It still runs the illumination step, as every reflectance does. */
#include "si_light.h"
#include "st_cshdr.h"

typedef struct StConstant {
  CtInt32 up_to_date;
} StConstant;

static const StConstant st_constant_defaults = {0};

static void st_constant_evaluate(void *) { si_light_illuminate_point(); }

static const StCompiled st_constant = {
    "cvh_constant_reflectance", "constant", CV_SHADER_CLASS_REFLECTANCE,
    nullptr, 0, nullptr, 0, &st_constant_defaults, sizeof(StConstant),
    st_constant_evaluate, nullptr, nullptr, nullptr};

ST_COMPILED_SHADER(st_constant, cvh_constant_reflectance)
