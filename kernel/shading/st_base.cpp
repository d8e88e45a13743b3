/* st_base.cpp - the colour shader "base": the incoming colour (the vertex
 * colour, else black); the shading normal is turned towards the geometric
 * normal. */
#include "si_compiled.h"
#include "st_shaders.h"

typedef struct StBase {
  SiInstanceHead head;
  CtColour **Ci;
  CtColour *Co;
  CtVector *Ng;
  CtVector **N;
} StBase;

static const SiGlobalUse st_base_globals[] = {
    SI_GLOBAL_OF(StBase, Ci, "Ci"), SI_GLOBAL_OF(StBase, Co, "Co"), SI_GLOBAL_OF(StBase, Ng, "Ng"),
    SI_GLOBAL_OF(StBase, N, "N")};

static void st_base_evaluate(void *data) {
  StBase *d = (StBase *)data;
  *d->Co = **d->Ci;
  st_face_forward(*d->N, d->Ng);
}

static const SiCompiledShader st_base = {
    "cvh_base_colour", "base", CV_SHADER_CLASS_COLOUR, sizeof(StBase),
    SI_NO_TABLE, SI_TABLE(st_base_globals), CV_FALSE,
    st_base_evaluate, st_base_evaluate, nullptr, nullptr, nullptr};

SI_COMPILED_SHADER(cvh_base_colour, st_base)
