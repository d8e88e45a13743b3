/* st_rbase.cpp - the "base" reflectance: the surface colour multiplied by
 * the input colour (the vertex colour, else black). */
#include "si_compiled.h"
#include "si_light.h"
#include "st_refl.h"

typedef struct StBaseReflectance {
  SiInstanceHead head;
  CtColour **Ci; /* address of the pointer slot */
  CtColour *Co;
} StBaseReflectance;

static const SiGlobalUse st_rbase_globals[] = {SI_GLOBAL_OF(StBaseReflectance, Ci, "Ci"),
                                               SI_GLOBAL_OF(StBaseReflectance, Co, "Co")};

static void st_rbase_evaluate(void *data) {
  StBaseReflectance *p = static_cast<StBaseReflectance *>(data);
  si_light_illuminate_point();
  st_tint(p->Co, *p->Ci);
}

static const SiCompiledShader st_rbase = {
    "cvh_base_reflectance", "base", CV_SHADER_CLASS_REFLECTANCE, sizeof(StBaseReflectance),
    SI_NO_TABLE, SI_TABLE(st_rbase_globals), CV_FALSE,
    st_rbase_evaluate, st_rbase_evaluate, nullptr, nullptr, nullptr};

SI_COMPILED_SHADER(cvh_base_reflectance, st_rbase)
