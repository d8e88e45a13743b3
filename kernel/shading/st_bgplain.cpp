/* st_bgplain.cpp - the background shader "plain": one colour behind the
 * whole scene. Its parameters-changed writes Cb too, so a renderer that
 * evaluates the background once per frame sees the colour at once. */
#include "si_compiled.h"
#include "st_shaders.h"

typedef struct StPlainBackground {
  SiInstanceHead head;
  CtColour colour;
  CtColour *Cb;
} StPlainBackground;

static const SiParam st_bgplain_params[] = {
    SI_PARAM_COLOUR_OF(StPlainBackground, colour, "colour", 0, 0, 0)};
static const SiGlobalUse st_bgplain_globals[] = {SI_GLOBAL_OF(StPlainBackground, Cb, "Cb")};

static void st_bgplain_evaluate(void *data) {
  StPlainBackground *d = (StPlainBackground *)data;
  *d->Cb = d->colour;
}

static const SiCompiledShader st_bgplain = {"cvh_plain_background",
                                            "plain",
                                            CV_SHADER_CLASS_BACKGROUND,
                                            sizeof(StPlainBackground),
                                            SI_TABLE(st_bgplain_params),
                                            SI_TABLE(st_bgplain_globals),
                                            CV_FALSE,
                                            st_bgplain_evaluate,
                                            st_bgplain_evaluate,
                                            st_bgplain_evaluate,
                                            nullptr,
                                            nullptr};

SI_COMPILED_SHADER(cvh_plain_background, st_bgplain)
