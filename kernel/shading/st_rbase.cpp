/* st_rbase.cpp - the "base" reflectance: the surface colour multiplied by
 * the input colour (the vertex colour, else black). */
#include <stddef.h>

#include "si_light.h"
#include "st_cshdr.h"

typedef struct StBase {
  CtInt32 up_to_date;
  CtColour **Ci; /* address of the pointer slot */
  CtColour *Co;
} StBase;

static const StBase st_base_defaults = {0, nullptr, nullptr};

static const StGlobalUse st_base_globals[] = {
    {"Ci", offsetof(StBase, Ci)},
    {"Co", offsetof(StBase, Co)},
};

static void st_base_evaluate(void *data) {
  StBase *p = static_cast<StBase *>(data);
  si_light_illuminate_point();
  const CtColour *ci = *p->Ci;
  p->Co->red *= ci->red;
  p->Co->green *= ci->green;
  p->Co->blue *= ci->blue;
}

static const StCompiled st_base = {
    "cvh_base_reflectance", "base", CV_SHADER_CLASS_REFLECTANCE,
    nullptr, 0, st_base_globals, 2, &st_base_defaults, sizeof(StBase),
    st_base_evaluate, nullptr, nullptr, nullptr};

ST_COMPILED_SHADER(st_base, cvh_base_reflectance)
