/* ba_chrome.cpp - the colour shader "chrome": a fake reflective look from
 * a fixed colour ramp, looked up by how far the reflected eye direction
 * turns toward a chosen vector, mixed with a base colour. */
#include <cmath>

#include "ba_pattern.h"
#include "ba_shaders.h"
#include "si_compiled.h"
#include "si_internal.h"
#include "si_light.h"

// Colours a point from a 13-knot ramp by the size of the dot product between the reflected eye
// vector and a chosen direction, then mixes in a base colour. ba_chrome_changed prepares the
// direction in v, and ba_chrome_evaluate reads it without checking, so the change hook has to run
// first. The knot count is repeated as a literal in the spline call and must follow any change to
// this table.
static const CtColour ba_chrome_knots[13] = {
    {0.25f, 0.25f, 0.25f}, {0.25f, 0.25f, 0.25f}, {0.9f, 0.9f, 0.9f},
    {0.3f, 0.3f, 0.3f},    {0.4f, 0.4f, 0.4f},    {0.25f, 0.25f, 0.25f},
    {0.85f, 0.85f, 0.85f}, {0.15f, 0.15f, 0.26f}, {1, 1, 1},
    {0.1f, 0.1f, 0.2f},    {0.1f, 0.1f, 0.2f},    {0.6f, 0.6f, 0.65f},
    {0.1f, 0.1f, 0.1f}};

typedef struct BaChrome {
  SiInstanceHead head;
  CtColour base;
  CtVector vector;
  CtFloat mix;
  CtVector v; /* derived: the unit vector */
  CtColour *Co;
  CtVector **N;
  CtVector *unitI;
} BaChrome;

static const SiParam ba_chrome_params[] = {
    SI_PARAM_COLOUR_OF(BaChrome, base, "base colour", 1, 1, 1),
    SI_PARAM_VECTOR_OF(BaChrome, vector, "vector", 0, 1, 0.5f),
    SI_PARAM_FLOAT_OF(BaChrome, mix, "mix", 0.5f)};
static const SiGlobalUse ba_chrome_globals[] = {SI_GLOBAL_OF(BaChrome, Co, "Co"),
                                                SI_GLOBAL_OF(BaChrome, N, "N"),
                                                SI_GLOBAL_OF(BaChrome, unitI, "unitI")};

static void ba_chrome_changed(void *data) {
  BaChrome *d = (BaChrome *)data;
  const CtVector &v = d->vector;
  CtFloat length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The default (0, 1, 0.5) has length 1.118 and becomes about (0, 0.894, 0.447). A vector shorter
  // than 0.001 would mean dividing by zero or nearly so, and is replaced by the default components
  // as they stand; a NaN length fails the test too.
  d->v =
      length >= 0.001f ? CtVector{v.x / length, v.y / length, v.z / length} : CtVector{0, 1, 0.5f};
}

static void ba_chrome_evaluate(void *data) {
  BaChrome *d = (BaChrome *)data;
  CtVector r;
  si_vec_reflect(&r, d->unitI, *d->N);
  // The absolute value gives a reflection toward v and one directly away from it the same colour;
  // one at right angles to v reads the ramp at 0.
  CtFloat x = std::fabs(d->v.x * r.x + d->v.y * r.y + d->v.z * r.z);
  CtColour c;
  *d->Co =
      si_colour_spline(&c, x, 13, ba_chrome_knots) ? ba_mix(c, d->base, d->mix) : CtColour{1, 0, 0};
}

static const SiCompiledShader ba_chrome = {"cvh_chrome_colour",
                                           "chrome",
                                           CV_SHADER_CLASS_COLOUR,
                                           sizeof(BaChrome),
                                           SI_TABLE(ba_chrome_params),
                                           SI_TABLE(ba_chrome_globals),
                                           CV_FALSE,
                                           ba_chrome_evaluate,
                                           ba_chrome_evaluate,
                                           ba_chrome_changed,
                                           nullptr,
                                           nullptr};

SI_COMPILED_SHADER(cvh_chrome_colour, ba_chrome)
