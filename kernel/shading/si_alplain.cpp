/* si_alplain.cpp - the transparency shader "alpha_plain": a transparency
 * colour becomes both a transmission (1 - colour) and a coverage (the
 * mean of the colour). The renderer front end registers it itself, after
 * the shader libraries have started, through cvh_alpha_plain_transparency. */
#include "si_compiled.h"

typedef struct SiAlphaPlain {
  SiInstanceHead head;
  CtColour colour;
  /* Derived. */
  CtColour transmission;
  CtFloat coverage;
  CtColour *To;
  CtFloat *alpha;
} SiAlphaPlain;

static const SiParam si_alplain_params[] = {
    SI_PARAM_COLOUR_OF(SiAlphaPlain, colour, "colour", 1, 1, 1)};
static const SiGlobalUse si_alplain_globals[] = {SI_GLOBAL_OF(SiAlphaPlain, To, "To"),
                                                 SI_GLOBAL_OF(SiAlphaPlain, alpha, "alpha")};

static void si_alplain_changed(void *data) {
  SiAlphaPlain *d = (SiAlphaPlain *)data;
  const CtColour c = d->colour;
  d->transmission = {1 - c.red, 1 - c.green, 1 - c.blue};
  d->coverage = (c.red + c.green + c.blue) / 3;
}

static void si_alplain_evaluate(void *data) {
  SiAlphaPlain *d = (SiAlphaPlain *)data;
  *d->To = d->transmission;
  *d->alpha = d->coverage;
}

static const SiCompiledShader si_alplain = {
    "cvh_alpha_plain_transparency", "alpha_plain", CV_SHADER_CLASS_TRANSPARENCY,
    sizeof(SiAlphaPlain), SI_TABLE(si_alplain_params), SI_TABLE(si_alplain_globals), CV_FALSE,
    si_alplain_evaluate, si_alplain_evaluate, si_alplain_changed, nullptr, nullptr};

SI_COMPILED_SHADER(cvh_alpha_plain_transparency, si_alplain)
