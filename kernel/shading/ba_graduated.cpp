/* ba_graduated.cpp - the background shader "graduated": a vertical blend
 * from the top colour to the bottom colour, computed once per pixel row. */
#include "ba_pattern.h"
#include "ba_shaders.h"
#include "si_compiled.h"

// Blends two colours down the picture and caches the result for one pixel row at a time. A
// parameter change marks the cache empty; each evaluation then compares the current row number
// with the cached one, mixes afresh only when they differ, and writes the cached colour out. The
// colour is therefore constant along a row, and edited colours show up only after the changed
// routine has run.
typedef struct BaGraduated {
  SiInstanceHead head;
  CtColour top, bottom;
  CtInt32 row;     /* derived: the row the colour is for, -1 for none */
  CtColour colour; /* derived */
  CtColour *Cb;
  CtFloat *yi;
  CtNat32 *yp;
} BaGraduated;

static const SiParam ba_graduated_params[] = {
    SI_PARAM_COLOUR_OF(BaGraduated, top, "top colour", 0, 0, 0),
    SI_PARAM_COLOUR_OF(BaGraduated, bottom, "bottom colour", 1, 1, 1)};
static const SiGlobalUse ba_graduated_globals[] = {SI_GLOBAL_OF(BaGraduated, Cb, "Cb"),
                                                   SI_GLOBAL_OF(BaGraduated, yi, "yi"),
                                                   SI_GLOBAL_OF(BaGraduated, yp, "yp")};

static void ba_graduated_changed(void *data) {
  BaGraduated *d = (BaGraduated *)data;
  // Without this reset, a row already cached would keep the blend of the old top and bottom
  // colours. Cb is written below, so the global pointers must be bound before this runs.
  d->row = -1;
  d->colour = d->top;
  *d->Cb = d->colour;
}

static void ba_graduated_evaluate(void *data) {
  BaGraduated *d = (BaGraduated *)data;
  if ((CtInt32)*d->yp != d->row) {
    // yi 0 gives top and 1 gives bottom; with the default colours 0.25 gives a grey of 0.25. Later
    // pixels of the row reuse this yi.
    d->colour = ba_mix(d->top, d->bottom, *d->yi);
    d->row = (CtInt32)*d->yp;
  }
  *d->Cb = d->colour;
}

static const SiCompiledShader ba_graduated = {"cvh_graduated_background",
                                              "graduated",
                                              CV_SHADER_CLASS_BACKGROUND,
                                              sizeof(BaGraduated),
                                              SI_TABLE(ba_graduated_params),
                                              SI_TABLE(ba_graduated_globals),
                                              CV_FALSE,
                                              ba_graduated_evaluate,
                                              ba_graduated_evaluate,
                                              ba_graduated_changed,
                                              nullptr,
                                              nullptr};

SI_COMPILED_SHADER(cvh_graduated_background, ba_graduated)
