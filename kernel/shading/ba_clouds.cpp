/* ba_clouds.cpp - clouds from octaves of noise: the colour shader "solid
 * clouds" (noise of the surface point) and the background shader
 * "clouds" (noise of the image position). The n octaves' weights halve
 * from one to the next and add up to 2. */
#include <cmath>

#include "ba_pattern.h"
#include "ba_shaders.h"
#include "si_compiled.h"
#include "si_internal.h"

// Sums octaves of noise into one blend factor between a background and a cloud colour, once for
// surface points and once for image positions. Both change hooks go through ba_clouds_setup, which
// turns scale and detail into a coordinate factor, an octave count and a first weight. The
// evaluate functions only read these derived fields, so the change hook has to run before them. In
// the loops the coordinates double while the weight halves.
#define BA_MAX_OCTAVES 10

/* The coordinate scale 10/scale (100000 for a scale near 0), the octave
 * count limited to 1..10 and the first octave's weight. */
static void ba_clouds_setup(CtFloat scale, CtInt32 detail, CtFloat *k, CtInt32 *n, CtFloat *w0) {
  *k = std::fabs(scale) >= 0.0001f ? 10 / scale : 100000.0f;
  *n = detail < 1 ? 1 : detail > BA_MAX_OCTAVES ? BA_MAX_OCTAVES : detail;
  *w0 = (CtFloat)(1 / (1 - std::ldexp(1.0, -*n)));
}

/* ---- solid clouds ---------------------------------------------------------- */

typedef struct BaSolidClouds {
  SiInstanceHead head;
  CtFloat scale;
  CtColour background, clouds;
  CtInt32 detail;
  // A scale of 2 gives k = 5, and a negative scale keeps its sign. Detail 2 gives w0 = 1 / (1 -
  // 0.25) = 1.333, so the weights are 1.333 and 0.667.
  CtFloat k, w0; /* derived */
  // Held to at least 1, since a count of 0 would make the divisor for w0 zero.
  CtInt32 n;
  CtColour *Co;
  CtPoint **P;
} BaSolidClouds;

static const SiParam ba_solid_clouds_params[] = {
    SI_PARAM_FLOAT_OF(BaSolidClouds, scale, "scale", 1.0f),
    SI_PARAM_COLOUR_OF(BaSolidClouds, background, "background colour", 0, 0, 1),
    SI_PARAM_COLOUR_OF(BaSolidClouds, clouds, "clouds colour", 1, 1, 1),
    SI_PARAM_INT_OF(BaSolidClouds, detail, "detail", 2)};
static const SiGlobalUse ba_solid_clouds_globals[] = {SI_GLOBAL_OF(BaSolidClouds, Co, "Co"),
                                                      SI_GLOBAL_OF(BaSolidClouds, P, "P")};

static void ba_solid_clouds_changed(void *data) {
  BaSolidClouds *d = (BaSolidClouds *)data;
  ba_clouds_setup(d->scale, d->detail, &d->k, &d->n, &d->w0);
}

// Reads the point through P without changing it; the scaled copy q is what the octaves double.
static void ba_solid_clouds_evaluate(void *data) {
  BaSolidClouds *d = (BaSolidClouds *)data;
  const CtPoint *p = *d->P;
  CtPoint q = {d->k * p->x, d->k * p->y, d->k * p->z};
  CtFloat sum = 0, w = d->w0;
  for (CtInt32 i = 0; i < d->n; i++) {
    // With noise in [0, 1] a term is at most half its weight, so weights adding up to 2 keep the
    // sum within [0, 1]. For detail 2 and noise values 0.2 and 0.9 the sum is 0.3 * 1.333 + 0.4 *
    // 0.667 = 0.667.
    sum += std::fabs(0.5f - si_noise3(&q)) * w;
    // Doubling the coordinates makes the next octave vary twice as fast across the surface, while
    // its halved weight makes it count half as much.
    q = {2 * q.x, 2 * q.y, 2 * q.z};
    w /= 2;
  }
  *d->Co = ba_mix(d->background, d->clouds, sum);
}

static const SiCompiledShader ba_solid_clouds = {"cvh_solid_clouds_colour",
                                                 "solid clouds",
                                                 CV_SHADER_CLASS_COLOUR,
                                                 sizeof(BaSolidClouds),
                                                 SI_TABLE(ba_solid_clouds_params),
                                                 SI_TABLE(ba_solid_clouds_globals),
                                                 CV_FALSE,
                                                 ba_solid_clouds_evaluate,
                                                 ba_solid_clouds_evaluate,
                                                 ba_solid_clouds_changed,
                                                 nullptr,
                                                 nullptr};

SI_COMPILED_SHADER(cvh_solid_clouds_colour, ba_solid_clouds)

/* ---- clouds background ------------------------------------------------------ */

typedef struct BaCloudsBackground {
  SiInstanceHead head;
  CtFloat scale;
  // These have the same defaults as in the solid shader, but evaluation passes them to ba_mix in
  // the opposite order, so the same sum pulls toward the other colour.
  CtColour background, clouds;
  CtInt32 detail;
  CtFloat k, w0; /* derived */
  CtInt32 n;
  CtColour *Cb;
  CtFloat *xi, *yi;
} BaCloudsBackground;

static const SiParam ba_clouds_bg_params[] = {
    SI_PARAM_FLOAT_OF(BaCloudsBackground, scale, "scale", 1.0f),
    SI_PARAM_COLOUR_OF(BaCloudsBackground, background, "background colour", 0, 0, 1),
    SI_PARAM_COLOUR_OF(BaCloudsBackground, clouds, "clouds colour", 1, 1, 1),
    SI_PARAM_INT_OF(BaCloudsBackground, detail, "detail", 2)};
static const SiGlobalUse ba_clouds_bg_globals[] = {SI_GLOBAL_OF(BaCloudsBackground, Cb, "Cb"),
                                                   SI_GLOBAL_OF(BaCloudsBackground, xi, "xi"),
                                                   SI_GLOBAL_OF(BaCloudsBackground, yi, "yi")};

// Has to run again after a change of scale or detail, since evaluation looks only at k, n and w0.
static void ba_clouds_bg_changed(void *data) {
  BaCloudsBackground *d = (BaCloudsBackground *)data;
  ba_clouds_setup(d->scale, d->detail, &d->k, &d->n, &d->w0);
}

static void ba_clouds_bg_evaluate(void *data) {
  BaCloudsBackground *d = (BaCloudsBackground *)data;
  // The image position takes the place of the surface point, so the pattern stays fixed to the
  // image and does not follow objects in the scene.
  CtDouble x = d->k * *d->xi, y = d->k * *d->yi;
  CtFloat sum = 0, a = d->w0;
  for (CtInt32 i = 0; i < d->n; i++) {
    // The same folded noise as in the solid shader, in two dimensions: values on either side of
    // 0.5 at equal distance count alike, and noise of exactly 0.5 adds nothing.
    sum += a * std::fabs(0.5f - si_noise2(x, y));
    x *= 2;
    y *= 2;
    a /= 2;
  }
  *d->Cb = ba_mix(d->clouds, d->background, sum);
}

static const SiCompiledShader ba_clouds_bg = {"cvh_clouds_background",
                                              "clouds",
                                              CV_SHADER_CLASS_BACKGROUND,
                                              sizeof(BaCloudsBackground),
                                              SI_TABLE(ba_clouds_bg_params),
                                              SI_TABLE(ba_clouds_bg_globals),
                                              CV_FALSE,
                                              ba_clouds_bg_evaluate,
                                              ba_clouds_bg_evaluate,
                                              ba_clouds_bg_changed,
                                              nullptr,
                                              nullptr};

SI_COMPILED_SHADER(cvh_clouds_background, ba_clouds_bg)
