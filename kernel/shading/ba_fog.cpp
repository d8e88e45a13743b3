/* ba_fog.cpp - the distance foreground shaders: "fog" (the shaded colour
 * fades exponentially into the fog colour with the distance from the eye)
 * and "depth cue" (a linear fade between a near and a far distance). */
#include <cmath>

#include "ba_pattern.h"
#include "ba_shaders.h"
#include "si_compiled.h"

// Blends the shaded colour toward a fixed colour by the distance in modI, exponentially for fog
// and linearly for the depth cue. Each change hook turns the raw distances into a divisor that
// cannot be zero or negative, and the matching evaluate function divides by it unchecked, so the
// hook has to run first. Both shaders read Co as their input and overwrite it with the blend.
typedef struct BaFog {
  SiInstanceHead head;
  CtFloat distance;
  CtColour fog;
  CtFloat d; /* derived: the distance, 1 when not positive */
  CtColour *Co;
  CtFloat *modI;
} BaFog;

static const SiParam ba_fog_params[] = {SI_PARAM_FLOAT_OF(BaFog, distance, "distance", 1000.0f),
                                        SI_PARAM_COLOUR_OF(BaFog, fog, "fog colour", 1, 1, 1)};
static const SiGlobalUse ba_fog_globals[] = {SI_GLOBAL_OF(BaFog, Co, "Co"),
                                             SI_GLOBAL_OF(BaFog, modI, "modI")};

static void ba_fog_changed(void *data) {
  BaFog *d = (BaFog *)data;
  d->d = d->distance > 0 ? d->distance : 1;
}

static void ba_fog_evaluate(void *data) {
  // The factor is the share of the surface colour that is kept: 1 at distance 0, about 0.368 where
  // modI equals d, and about 0.135 at twice that. It nears 0 far away, so no clamp is needed for
  // distances of 0 or more.
  BaFog *d = (BaFog *)data;
  CtFloat keep = std::exp2(-*d->modI / d->d * 1.4426950408889634f);
  *d->Co = ba_mix(d->fog, *d->Co, keep);
}

static const SiCompiledShader ba_fog = {"cvh_fog_foreground",
                                        "fog",
                                        CV_SHADER_CLASS_FOREGROUND,
                                        sizeof(BaFog),
                                        SI_TABLE(ba_fog_params),
                                        SI_TABLE(ba_fog_globals),
                                        CV_FALSE,
                                        ba_fog_evaluate,
                                        ba_fog_evaluate,
                                        ba_fog_changed,
                                        nullptr,
                                        nullptr};

SI_COMPILED_SHADER(cvh_fog_foreground, ba_fog)

typedef struct BaDepthCue {
  SiInstanceHead head;
  CtFloat near_distance, far_distance;
  CtColour background;
  // With near 100 and far 600 these become 100 and 500. A negative near distance counts as 0, and
  // range is measured from that corrected value.
  CtFloat near, range; /* derived */
  CtColour *Co;
  CtFloat *modI;
} BaDepthCue;

static const SiParam ba_cue_params[] = {
    SI_PARAM_FLOAT_OF(BaDepthCue, near_distance, "near", 0.0f),
    SI_PARAM_FLOAT_OF(BaDepthCue, far_distance, "far", 1000.0f),
    SI_PARAM_COLOUR_OF(BaDepthCue, background, "background colour", 0, 0, 0)};
static const SiGlobalUse ba_cue_globals[] = {SI_GLOBAL_OF(BaDepthCue, Co, "Co"),
                                             SI_GLOBAL_OF(BaDepthCue, modI, "modI")};

static void ba_cue_changed(void *data) {
  BaDepthCue *d = (BaDepthCue *)data;
  d->near = d->near_distance > 0 ? d->near_distance : 0;
  // When far does not lie beyond near, the range of 1 avoids dividing by zero or a negative number
  // and gives a sharp fade: near 500 and far 200 fade between 500 and 501.
  d->range = d->near < d->far_distance ? d->far_distance - d->near : 1;
}

static void ba_cue_evaluate(void *data) {
  BaDepthCue *d = (BaDepthCue *)data;
  // For near 100 and range 500, a distance of 350 gives 0.5. Unlike the fog's factor, this is the
  // share lost to the background, so the colours go to ba_mix in the other order.
  CtFloat a = (*d->modI - d->near) / d->range;
  // Without the limits, points nearer than near or beyond far would push the blend past its two
  // end colours.
  a = a < 0 ? 0 : a > 1 ? 1 : a;
  *d->Co = ba_mix(*d->Co, d->background, a);
}

static const SiCompiledShader ba_cue = {"cvh_depth_cue_foreground",
                                        "depth cue",
                                        CV_SHADER_CLASS_FOREGROUND,
                                        sizeof(BaDepthCue),
                                        SI_TABLE(ba_cue_params),
                                        SI_TABLE(ba_cue_globals),
                                        CV_FALSE,
                                        ba_cue_evaluate,
                                        ba_cue_evaluate,
                                        ba_cue_changed,
                                        nullptr,
                                        nullptr};

SI_COMPILED_SHADER(cvh_depth_cue_foreground, ba_cue)
