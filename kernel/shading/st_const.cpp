/* st_const.cpp - the "constant" reflectance: the surface colour as it is.
 * It still runs the illumination step, as every reflectance does. */
#include "si_compiled.h"
#include "si_light.h"
#include "st_refl.h"

typedef struct StConstant {
  SiInstanceHead head;
} StConstant;

static void st_constant_evaluate(void *) { si_light_illuminate_point(); }

static const SiCompiledShader st_constant = {
    "cvh_constant_reflectance", "constant", CV_SHADER_CLASS_REFLECTANCE, sizeof(StConstant),
    SI_NO_TABLE, SI_NO_TABLE, CV_FALSE,
    st_constant_evaluate, st_constant_evaluate, nullptr, nullptr, nullptr};

SI_COMPILED_SHADER(cvh_constant_reflectance, st_constant)
