/* ba_wood.cpp - the colour shader "simple wood": rings of light wood
 * around an axis, repeating every "scale" units of distance from it and
 * bent by solid noise. */
#include <cmath>

#include "ba_pattern.h"
#include "ba_shaders.h"
#include "si_compiled.h"
#include "si_internal.h"
#include "si_light.h"

// Colours a point by its distance from an axis line: the distance, divided by the ring spacing and
// shifted by noise, is wrapped to a place within one ring, and a fixed profile turns that into a
// mix of dark and light. The reciprocal scale and the unit axis are prepared when parameters
// change, and evaluation depends on both.
typedef struct BaWood {
  SiInstanceHead head;
  CtFloat scale;
  CtColour light, dark;
  CtPoint origin;
  CtVector axis;
  CtFloat noise;
  CtFloat k;  /* derived: 1/scale */
  CtVector a; /* derived: the unit axis */
  CtColour *Co;
  CtPoint **P;
} BaWood;

static const SiParam ba_wood_params[] = {
    SI_PARAM_FLOAT_OF(BaWood, scale, "scale", 1.0f),
    SI_PARAM_COLOUR_OF(BaWood, light, "light wood colour", 1, 0.965f, 0.8f),
    SI_PARAM_COLOUR_OF(BaWood, dark, "dark wood colour", 0.98f, 0.85f, 0.53f),
    SI_PARAM_POINT_OF(BaWood, origin, "point on axis", 0, 0, 0),
    SI_PARAM_VECTOR_OF(BaWood, axis, "axis direction", 1, 0, 0),
    SI_PARAM_FLOAT_OF(BaWood, noise, "noise", 0.5f)};
static const SiGlobalUse ba_wood_globals[] = {SI_GLOBAL_OF(BaWood, Co, "Co"),
                                              SI_GLOBAL_OF(BaWood, P, "P")};

static void ba_wood_changed(void *data) {
  BaWood *d = (BaWood *)data;
  d->k = ba_inv(d->scale);
  CtFloat length = std::sqrt(d->axis.x * d->axis.x + d->axis.y * d->axis.y + d->axis.z * d->axis.z);
  // The distance formula in ba_wood_evaluate needs a unit axis: (0, 3, 4) becomes (0, 0.6, 0.8).
  // An axis too short to give a direction is replaced by z.
  d->a = length >= 0.001f ? CtVector{d->axis.x / length, d->axis.y / length, d->axis.z / length}
                          : CtVector{0, 0, 1};
}

// The share of light wood at u, from 0 to 1 across a ring: a slow rise up to 0.8, full until 0.83,
// then a quick fall to 0 at 0.9. It is 0 at both ends, so neighbouring rings join without a seam.
CtFloat ba_wood_ring(CtFloat u) {
  return si_smooth_step(0, 0.8, u) * (1 - si_smooth_step(0.83, 0.9, u));
}

static void ba_wood_evaluate(void *data) {
  BaWood *d = (BaWood *)data;
  const CtPoint *p = *d->P;
  CtVector v = {p->x - d->origin.x, p->y - d->origin.y, p->z - d->origin.z};
  CtFloat along = v.x * d->a.x + v.y * d->a.y + v.z * d->a.z;
  // Pythagoras: with the axis along x through the origin, the point (2, 3, 4) gives 29 - 4 = 25
  // and so r = 5.
  CtFloat r2 = v.x * v.x + v.y * v.y + v.z * v.z - along * along;
  // Rounding can leave r2 slightly negative near the axis, where the square root would give NaN.
  CtFloat r = r2 > 0 ? std::sqrt(r2) : 0;
  // The noise is sampled relative to origin, so it moves with the rings, but its frequency does
  // not follow scale.
  CtPoint q = {10 * v.x, 10 * v.y, 10 * v.z};
  CtFloat u = ba_wrap(si_noise3(&q) * d->noise + d->k * r, 1);
  *d->Co = ba_mix(d->dark, d->light, ba_wood_ring(u));
}

static const SiCompiledShader ba_wood = {"cvh_simple_wood_colour",
                                         "simple wood",
                                         CV_SHADER_CLASS_COLOUR,
                                         sizeof(BaWood),
                                         SI_TABLE(ba_wood_params),
                                         SI_TABLE(ba_wood_globals),
                                         CV_FALSE,
                                         ba_wood_evaluate,
                                         ba_wood_evaluate,
                                         ba_wood_changed,
                                         nullptr,
                                         nullptr};

SI_COMPILED_SHADER(cvh_simple_wood_colour, ba_wood)
