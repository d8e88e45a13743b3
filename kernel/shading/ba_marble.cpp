/* ba_marble.cpp - the marble colour shaders: "marble" (veins from a
 * colour spline over turbulence, its 13 knots made from the ground and
 * vein colours, with a grain) and "blue marble" (a fixed blue ramp). */
#include <cmath>

#include "ba_pattern.h"
#include "ba_shaders.h"
#include "core/mm_alloc.h"
#include "si_compiled.h"
#include "si_internal.h"

// Two colour shaders turn a surface point into a vein colour: the point is scaled, turbulence is
// taken there, a threshold is subtracted, and the remainder picks a colour from a table of 13
// knots. The first shader builds its table per instance from its parameters and multiplies the
// result by a noise grain; the second reads a constant table. For the first, the table is
// allocated at init, filled at parameters-changed and freed at release, so evaluation relies on
// the changed routine having run after the last parameter edit.
#define BA_KNOTS 13

static const CtColour ba_red = {1, 0, 0};

/* The colour of a turbulence value t less the vein threshold: knot 0 below
 * it, knot 11 beyond a quarter above it, the spline between (red when the
 * spline refuses). */
static CtColour ba_vein_colour(CtFloat x, const CtColour *knots) {
  // The caller has already subtracted its threshold. A remainder of 0.1 becomes 0.4 along the
  // spline, 0.25 becomes exactly 1 and still goes to the spline, and 0.3 becomes 1.2 and takes
  // knot 11.
  if (x < 0) return knots[0];
  x *= 4;
  if (x > 1) return knots[11];
  CtColour c;
  return si_colour_spline(&c, x, BA_KNOTS, knots) ? c : ba_red;
}

/* ---- marble --------------------------------------------------------------- */

typedef struct BaMarble {
  SiInstanceHead head;
  CtFloat scale;
  CtInt32 detail;
  CtColour ground, vein;
  CtFloat contrast, grain, grain_scale;
  CtFloat gr, k, kg; /* derived */
  CtColour *knots;   /* BA_KNOTS knots, owned */
  CtColour *Co;
  CtPoint **P;
} BaMarble;

static const SiParam ba_marble_params[] = {
    SI_PARAM_FLOAT_OF(BaMarble, scale, "scale", 1.0f),
    SI_PARAM_INT_OF(BaMarble, detail, "detail", 4),
    SI_PARAM_COLOUR_OF(BaMarble, ground, "ground colour", 1, 0.75f, 0.85f),
    SI_PARAM_COLOUR_OF(BaMarble, vein, "vein colour", 0.775f, 0.63f, 0.875f),
    SI_PARAM_FLOAT_OF(BaMarble, contrast, "vein contrast", 1.0f),
    SI_PARAM_FLOAT_OF(BaMarble, grain, "grain", 1.0f),
    SI_PARAM_FLOAT_OF(BaMarble, grain_scale, "grain scale", 1.0f)};
static const SiGlobalUse ba_marble_globals[] = {SI_GLOBAL_OF(BaMarble, Co, "Co"),
                                                SI_GLOBAL_OF(BaMarble, P, "P")};

/* The vein knots' offsets from the vein colour (per unit of contrast);
 * knots 0, 1 and 11 are the ground colour. */
static const CtColour ba_vein_offsets[BA_KNOTS] = {{0, 0, 0},
                                                   {0, 0, 0},
                                                   {0.5f, 0.5f, 0.6f},
                                                   {0.3f, 0.3f, 0.38f},
                                                   {0.2f, 0.2f, 0.225f},
                                                   {0.1f, 0.1f, 0.1f},
                                                   {0.06f, 0.06f, 0.06f},
                                                   {0.1f, 0.1f, 0.1f},
                                                   {-0.2f, -0.25f, -0.2f},
                                                   {-0.5f, -0.4f, -0.5f},
                                                   {-0.3f, -0.3f, -0.3f},
                                                   {0, 0, 0},
                                                   {-0.1f, -0.1f, -0.1f}};

static void ba_marble_init(void *data) {
  BaMarble *d = (BaMarble *)data;
  // The knots hold no colours yet; ba_marble_changed fills them. The result may be null, and both
  // the changed and evaluate routines test for that.
  d->knots = (CtColour *)mm_alloc(BA_KNOTS * sizeof(CtColour));
}

static void ba_marble_release(void *data) {
  BaMarble *d = (BaMarble *)data;
  mm_free(d->knots);
  // With the pointer cleared, a later evaluation paints red instead of reading freed memory, and a
  // later change allocates a new table.
  d->knots = nullptr;
}

static void ba_marble_changed(void *data) {
  BaMarble *d = (BaMarble *)data;
  // A failed allocation at init gets a second try here. If that fails too, the derived values stay
  // unset, which does no harm because evaluate returns before using them.
  if (!d->knots) ba_marble_init(data);
  if (!d->knots) return;
  d->gr = d->grain * 0.5f;
  d->k = ba_inv(d->scale);
  CtFloat g = d->grain_scale * 0.03f;
  // The guard acts after the factor 0.03, so it already takes effect for a grain scale below about
  // 0.0033. A grain scale of 1 gives kg of about 33.3.
  d->kg = std::fabs(g) >= 0.0001f ? 1 / g : 10000;
  CtFloat c = d->contrast * 0.8f;
  for (int i = 0; i < BA_KNOTS; i++) {
    const CtColour &m = ba_vein_offsets[i];
    // The three ground knots make both out-of-range results of ba_vein_colour the plain ground
    // colour. The others move away from the vein colour: at contrast 1, c is 0.8 and knot 9 has
    // red 0.775 - 0.8 * 0.5 = 0.375 with the default vein. Nothing is clamped, so knot 2 reaches
    // red 1.175.
    d->knots[i] = i == 0 || i == 1 || i == 11
                      ? d->ground
                      : CtColour{d->vein.red + c * m.red, d->vein.green + c * m.green,
                                 d->vein.blue + c * m.blue};
  }
}

static void ba_marble_evaluate(void *data) {
  BaMarble *d = (BaMarble *)data;
  if (!d->knots) {
    *d->Co = ba_red;
    return;
  }
  const CtPoint *p = *d->P;
  CtPoint q = {d->k * p->x, d->k * p->y, d->k * p->z};
  // Turbulence below 0.4 or above 0.65 gives bare ground; the veins lie in the band between.
  CtColour c = ba_vein_colour(si_turbulence(&q, d->detail) - 0.4f, d->knots);
  // The grain point is made from q, not from p, so changing the scale resizes the grain together
  // with the veins.
  CtPoint qg = {d->kg * q.x, d->kg * q.y, d->kg * q.z};
  // Noise of 0.5 leaves the colour alone. With the default grain gr is 0.5, so noise of 0.1 gives
  // a factor of 1.2; one factor serves all three channels, so the grain alters brightness and not
  // hue.
  CtFloat m = (0.5f - si_noise3(&qg)) * d->gr + 1;
  *d->Co = {m * c.red, m * c.green, m * c.blue};
}

static const SiCompiledShader ba_marble = {"cvh_marble_colour",
                                           "marble",
                                           CV_SHADER_CLASS_COLOUR,
                                           sizeof(BaMarble),
                                           SI_TABLE(ba_marble_params),
                                           SI_TABLE(ba_marble_globals),
                                           CV_FALSE,
                                           ba_marble_evaluate,
                                           ba_marble_evaluate,
                                           ba_marble_changed,
                                           ba_marble_init,
                                           ba_marble_release};

SI_COMPILED_SHADER(cvh_marble_colour, ba_marble)

/* ---- blue marble ---------------------------------------------------------- */

static const CtColour ba_blue_knots[BA_KNOTS] = {
    {0.5f, 0.5f, 0.7f},  {0.5f, 0.5f, 0.7f}, {0.4f, 0.4f, 0.6f}, {0.4f, 0.4f, 0.6f},
    {0.4f, 0.4f, 0.6f},  {0.5f, 0.5f, 0.7f}, {0.5f, 0.5f, 0.7f}, {0.3f, 0.3f, 0.52f},
    {0.3f, 0.3f, 0.52f}, {0.2f, 0.2f, 0.4f}, {0.2f, 0.2f, 0.4f}, {0.5f, 0.5f, 0.7f},
    {0.2f, 0.2f, 0.4f}};

// Keeps no table of its own, which is why its descriptor has no init or release routine; the only
// derived value is k, refreshed whenever the parameters change.
typedef struct BaBlueMarble {
  SiInstanceHead head;
  CtFloat scale;
  CtInt32 detail;
  CtFloat k; /* derived */
  CtColour *Co;
  CtPoint **P;
} BaBlueMarble;

static const SiParam ba_blue_params[] = {SI_PARAM_FLOAT_OF(BaBlueMarble, scale, "scale", 1.0f),
                                         SI_PARAM_INT_OF(BaBlueMarble, detail, "detail", 3)};
static const SiGlobalUse ba_blue_globals[] = {SI_GLOBAL_OF(BaBlueMarble, Co, "Co"),
                                              SI_GLOBAL_OF(BaBlueMarble, P, "P")};

static void ba_blue_changed(void *data) {
  BaBlueMarble *d = (BaBlueMarble *)data;
  d->k = ba_inv(d->scale);
}

static void ba_blue_evaluate(void *data) {
  BaBlueMarble *d = (BaBlueMarble *)data;
  const CtPoint *p = *d->P;
  // k is the reciprocal of the scale, so a scale of 2 halves the coordinates and makes the pattern
  // twice as large. The band here runs from 0.375 to 0.625, and knots 0 and 11 are equal, so both
  // sides of it get the same colour.
  CtPoint q = {d->k * p->x, d->k * p->y, d->k * p->z};
  *d->Co = ba_vein_colour(si_turbulence(&q, d->detail) - 0.375f, ba_blue_knots);
}

static const SiCompiledShader ba_blue = {"cvh_blue_marble_colour",
                                         "blue marble",
                                         CV_SHADER_CLASS_COLOUR,
                                         sizeof(BaBlueMarble),
                                         SI_TABLE(ba_blue_params),
                                         SI_TABLE(ba_blue_globals),
                                         CV_FALSE,
                                         ba_blue_evaluate,
                                         ba_blue_evaluate,
                                         ba_blue_changed,
                                         nullptr,
                                         nullptr};

SI_COMPILED_SHADER(cvh_blue_marble_colour, ba_blue)
