/* ba_stripe.cpp - the striped colour shaders of the advanced library:
 * "wrapped t stripe" and "wrapped s stripe" (one stripe at the start of
 * every period of t or s) and "wrapped diagonal" (the same profile across
 * the diagonal of every (s, t) square). */
#include "ba_pattern.h"
#include "ba_shaders.h"
#include "si_compiled.h"
#include "si_light.h"

// Paints one soft-edged stripe per period, along s, along t or across the diagonal. Each evaluate
// routine reduces its coordinates to a position within the period, and the shared paint step turns
// that position into a blend of background and stripe. The reciprocal size and the end of the
// falling edge are prepared at parameters-changed, which must run before evaluation.
typedef struct BaStripe {
  SiInstanceHead head;
  CtFloat size, width;
  CtColour background, stripe;
  CtFloat fuzz;
  CtFloat k, e; /* derived: 1/size and width + fuzz */
  CtColour *Co;
  CtFloat *s, *t;
} BaStripe;

static const SiParam ba_stripe_params[] = {
    SI_PARAM_FLOAT_OF(BaStripe, size, "size", 1.0f),
    SI_PARAM_FLOAT_OF(BaStripe, width, "width", 0.2f),
    SI_PARAM_COLOUR_OF(BaStripe, background, "background colour", 1, 1, 1),
    SI_PARAM_COLOUR_OF(BaStripe, stripe, "stripe colour", 1, 0, 0),
    SI_PARAM_FLOAT_OF(BaStripe, fuzz, "fuzz", 0.1f)};
static const SiGlobalUse ba_t_stripe_globals[] = {SI_GLOBAL_OF(BaStripe, Co, "Co"),
                                                  SI_GLOBAL_OF(BaStripe, t, "t")};
// Only s is requested, so the evaluate routine paired with this table must not read t; the table
// above is the reverse case.
static const SiGlobalUse ba_s_stripe_globals[] = {SI_GLOBAL_OF(BaStripe, Co, "Co"),
                                                  SI_GLOBAL_OF(BaStripe, s, "s")};
static const SiGlobalUse ba_diagonal_globals[] = {SI_GLOBAL_OF(BaStripe, Co, "Co"),
                                                  SI_GLOBAL_OF(BaStripe, s, "s"),
                                                  SI_GLOBAL_OF(BaStripe, t, "t")};

static void ba_stripe_changed(void *data) {
  BaStripe *d = (BaStripe *)data;
  // A size below 0.0001 in magnitude gives k = 10000 instead of a division by zero.
  d->k = ba_inv(d->size);
  d->e = d->width + d->fuzz;
}

/* The stripe's profile at u in a period: rises over fuzz, falls from width
 * to width + fuzz. */
static void ba_stripe_paint(BaStripe *d, CtFloat u) {
  // With the defaults, f climbs from 0 to 1 over u 0 to 0.1, stays 1 up to 0.2 and is back to 0 at
  // 0.3. If fuzz exceeds width the two ramps overlap and f never reaches 1; if width + fuzz
  // exceeds 1 the period ends before the fall is complete.
  CtFloat f = si_smooth_step(0, d->fuzz, u) * (1 - si_smooth_step(d->width, d->e, u));
  *d->Co = ba_mix(d->background, d->stripe, f);
}

static void ba_t_stripe_evaluate(void *data) {
  BaStripe *d = (BaStripe *)data;
  // The coordinate is scaled first and wrapped to a period of 1 afterwards, so width and fuzz are
  // fractions of the size. At size 2, t = 2.5 gives 1.25 and then 0.25.
  ba_stripe_paint(d, ba_wrap(d->k * *d->t, 1));
}

static void ba_s_stripe_evaluate(void *data) {
  BaStripe *d = (BaStripe *)data;
  ba_stripe_paint(d, ba_wrap(d->k * *d->s, 1));
}

static void ba_diagonal_evaluate(void *data) {
  BaStripe *d = (BaStripe *)data;
  CtFloat u = ba_wrap(d->k * *d->s, 1), v = ba_wrap(d->k * *d->t, 1);
  CtFloat w = u - v;
  // Brings the difference back into one period: u = 0.5, v = 0.2 gives 0.3, and u = 0.2, v = 0.5
  // gives -0.3 and then 0.7. The stripe stays unbroken across square borders, because a step of 1
  // in u or v is made up for here.
  if (v >= u) w += 1;
  ba_stripe_paint(d, w);
}

// The three descriptors differ only in names, globals and evaluate routine. They share the
// parameter table and ba_stripe_changed, so a change to either affects all of them.
#define BA_STRIPE_SHADER(var, reg, user, globals, evaluate)        \
  static const SiCompiledShader var = {reg,                        \
                                       user,                       \
                                       CV_SHADER_CLASS_COLOUR,     \
                                       sizeof(BaStripe),           \
                                       SI_TABLE(ba_stripe_params), \
                                       SI_TABLE(globals),          \
                                       CV_FALSE,                   \
                                       evaluate,                   \
                                       evaluate,                   \
                                       ba_stripe_changed,          \
                                       nullptr,                    \
                                       nullptr};

BA_STRIPE_SHADER(ba_t_stripe, "cvh_wrapped_t_stripe_colour", "wrapped t stripe",
                 ba_t_stripe_globals, ba_t_stripe_evaluate)
BA_STRIPE_SHADER(ba_s_stripe, "cvh_wrapped_s_stripe_colour", "wrapped s stripe",
                 ba_s_stripe_globals, ba_s_stripe_evaluate)
BA_STRIPE_SHADER(ba_diagonal, "cvh_wrapped_diagonal_colour", "wrapped diagonal",
                 ba_diagonal_globals, ba_diagonal_evaluate)

SI_COMPILED_SHADER(cvh_wrapped_t_stripe_colour, ba_t_stripe)
SI_COMPILED_SHADER(cvh_wrapped_s_stripe_colour, ba_s_stripe)
SI_COMPILED_SHADER(cvh_wrapped_diagonal_colour, ba_diagonal)
