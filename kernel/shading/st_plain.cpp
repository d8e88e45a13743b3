/* st_plain.cpp - the colour shader "plain": a constant colour; the shading
 * normal is turned towards the geometric normal. */
#include "si_compiled.h"
#include "st_shaders.h"

// Writes a constant colour to Co and flips the shading normal when it points away from Ng. It
// needs no derived values, so no parameters-changed callback is set.
typedef struct StPlain {
  SiInstanceHead head;
  CtColour colour;
  CtColour *Co;
  CtVector *Ng;
  CtVector **N;
} StPlain;

static const SiParam st_plain_params[] = {SI_PARAM_COLOUR_OF(StPlain, colour, "colour", 1, 1, 1)};
static const SiGlobalUse st_plain_globals[] = {
    SI_GLOBAL_OF(StPlain, Co, "Co"), SI_GLOBAL_OF(StPlain, Ng, "Ng"), SI_GLOBAL_OF(StPlain, N, "N")};

// Only the sign of the dot product matters, so neither vector needs unit length. With n = (0, 0,
// 1) and ng = (0, 0, -1) the product is -1 and n becomes (0, 0, -1); a product of 0 leaves n
// alone.
void st_face_forward(CtVector *n, const CtVector *ng) {
  if (n->x * ng->x + n->y * ng->y + n->z * ng->z < 0) *n = {-n->x, -n->y, -n->z};
}

static void st_plain_evaluate(void *data) {
  StPlain *d = (StPlain *)data;
  *d->Co = d->colour;
  st_face_forward(*d->N, d->Ng);
}

static const SiCompiledShader st_plain = {
    "cvh_plain_colour", "plain", CV_SHADER_CLASS_COLOUR, sizeof(StPlain),
    SI_TABLE(st_plain_params), SI_TABLE(st_plain_globals), CV_FALSE,
    st_plain_evaluate, st_plain_evaluate, nullptr, nullptr, nullptr};

SI_COMPILED_SHADER(cvh_plain_colour, st_plain)
