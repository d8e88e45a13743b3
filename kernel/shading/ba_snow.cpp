/* ba_snow.cpp - the foreground shader "snow": two layers of flakes drawn
 * in image space over the shaded colour, far flakes first and near ones
 * over them. Each layer divides the image into cells of 1/scale; a cell
 * holds a flake when its presence flag (drawn at parameters-changed from
 * the flake density) is set, shifted inside the cell by a jitter shared by
 * all instances, and its rim wobbles with noise of the image position.
 *
 * The 128 jitters are drawn when the first instance is made and freed
 * with the last; each instance keeps its own layer values and flags. */
#include <cmath>

#include "ba_pattern.h"
#include "ba_shaders.h"
#include "core/mm_alloc.h"
#include "core/ss_rand.h"
#include "si_compiled.h"
#include "si_internal.h"

#define BA_SNOW_CELLS 127
#define BA_SNOW_JITTERS 128

static struct {
  CtFloat *jitter;
  CtInt32 holders;
} ba_snow_shared;

typedef struct BaSnowLayer {
  CtFloat r2, span, noise2, noise_k;
  CtColour flake;
  CtNat8 present[BA_SNOW_CELLS];
} BaSnowLayer;

typedef struct BaSnow {
  SiInstanceHead head;
  CtFloat near_scale, far_scale, size, density, noise_amplitude, noise_scale;
  CtColour flake;
  CtFloat near_k, far_k; /* derived, with: */
  BaSnowLayer layer;
  CtColour *Co;
  CtFloat *xi, *yi;
} BaSnow;

static const SiParam ba_snow_params[] = {
    SI_PARAM_FLOAT_OF(BaSnow, near_scale, "near scale", 0.1f),
    SI_PARAM_FLOAT_OF(BaSnow, far_scale, "far scale", 0.02f),
    SI_PARAM_FLOAT_OF(BaSnow, size, "flake size", 0.4f),
    SI_PARAM_FLOAT_OF(BaSnow, density, "flake density", 0.4f),
    SI_PARAM_FLOAT_OF(BaSnow, noise_amplitude, "noise amplitude", 0.2f),
    SI_PARAM_FLOAT_OF(BaSnow, noise_scale, "noise scale", 0.03f),
    SI_PARAM_COLOUR_OF(BaSnow, flake, "flake colour", 1, 1, 1)};
static const SiGlobalUse ba_snow_globals[] = {
    SI_GLOBAL_OF(BaSnow, Co, "Co"), SI_GLOBAL_OF(BaSnow, xi, "xi"), SI_GLOBAL_OF(BaSnow, yi, "yi")};

static void ba_snow_init(void *) {
  if (!ba_snow_shared.jitter) {
    ba_snow_shared.jitter = (CtFloat *)mm_alloc(BA_SNOW_JITTERS * sizeof(CtFloat));
    if (!ba_snow_shared.jitter) return;
    for (int i = 0; i < BA_SNOW_JITTERS; i++)
      ba_snow_shared.jitter[i] = (CtFloat)(ss_rand_real() - 0.5);
  }
  ba_snow_shared.holders++;
}

static void ba_snow_release(void *) {
  if (ba_snow_shared.holders <= 0) return;
  if (--ba_snow_shared.holders == 0) {
    mm_free(ba_snow_shared.jitter);
    ba_snow_shared.jitter = nullptr;
  }
}

static CtFloat ba_reciprocal_or_one(CtFloat x) { return std::fabs(x) < 0.0001f ? 1 : 1 / x; }

static void ba_snow_changed(void *data) {
  BaSnow *d = (BaSnow *)data;
  d->near_k = ba_reciprocal_or_one(d->near_scale);
  d->far_k = ba_reciprocal_or_one(d->far_scale);
  BaSnowLayer *l = &d->layer;
  l->r2 = 0.25f * d->size * d->size;
  l->span = 1 - d->size;
  l->noise2 = d->noise_amplitude * d->noise_amplitude;
  l->noise_k = ba_reciprocal_or_one(d->noise_scale);
  l->flake = d->flake;
  for (int i = 0; i < BA_SNOW_CELLS; i++) l->present[i] = ss_rand_real() < d->density;
}

static CtFloat ba_unit_fraction(CtFloat x) {
  CtFloat f = std::fmod(x, 1.0f);
  return f < 0 ? f + 1 : f;
}

/* One layer of flakes over Co at the image position (xi, yi); c is the
 * reciprocal of the layer's scale. */
void ba_snow_layer(CtColour *Co, CtFloat xi, CtFloat yi, CtFloat c, const BaSnowLayer *l,
                   const CtFloat *jitter) {
  CtFloat X = xi * c, Y = yi * c;
  CtInt32 cell = (ba_cell(X) + 230 * ba_cell(Y)) % BA_SNOW_CELLS;
  if (cell < 0) cell += BA_SNOW_CELLS;
  if (!l->present[cell]) return;
  CtFloat fx = ba_unit_fraction(X + jitter[cell] * l->span);
  CtFloat fy = ba_unit_fraction(Y + jitter[cell + 1] * l->span);
  CtFloat q = (0.5f - fy) * (0.5f - fy) + (0.5f - fx) * (0.5f - fx);
  if (q >= l->r2) return;
  CtFloat F = q + si_noise2(xi * l->noise_k, yi * l->noise_k) * l->noise2;
  if (F >= 0) {
    if (F < l->r2) *Co = ba_mix(l->flake, *Co, 0.6f * F / l->r2 + 0.4f);
  } else {
    *Co = ba_mix(l->flake, *Co, 0.4f);
  }
}

static void ba_snow_evaluate(void *data) {
  BaSnow *d = (BaSnow *)data;
  if (!ba_snow_shared.jitter) return;
  ba_snow_layer(d->Co, *d->xi, *d->yi, d->far_k, &d->layer, ba_snow_shared.jitter);
  ba_snow_layer(d->Co, *d->xi, *d->yi, d->near_k, &d->layer, ba_snow_shared.jitter);
}

static const SiCompiledShader ba_snow = {"cvh_snow_foreground",
                                         "snow",
                                         CV_SHADER_CLASS_FOREGROUND,
                                         sizeof(BaSnow),
                                         SI_TABLE(ba_snow_params),
                                         SI_TABLE(ba_snow_globals),
                                         CV_FALSE,
                                         ba_snow_evaluate,
                                         ba_snow_evaluate,
                                         ba_snow_changed,
                                         ba_snow_init,
                                         ba_snow_release};

SI_COMPILED_SHADER(cvh_snow_foreground, ba_snow)
