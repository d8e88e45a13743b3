/* ba_check.cpp - the two-colour check shaders: "wrapped checker" (squares
 * over (s, t); its full evaluation blends the colours across a narrow
 * band at the square edges) and "cubes" (a three-dimensional checker of
 * the surface point). */
#include "ba_pattern.h"
#include "ba_shaders.h"
#include "si_compiled.h"
#include "si_light.h"

// Chooses between two colours by whether each coordinate, multiplied by k, falls in the upper or
// lower half of its unit period. Parameters-changed stores k and must run before an evaluation,
// which reads the globals through pointers and writes the result to Co. One record, parameter list
// and parameters-changed function serve both shaders. The checker's full evaluation makes the same
// choice as its plain one, then mixes the colours close to a square's edge.
typedef struct BaCheck {
  SiInstanceHead head;
  CtFloat size;
  CtColour odd, even;
  CtFloat k; /* derived: 1/size */
  CtColour *Co;
  CtFloat *s, *t; /* checker */
  CtPoint **P;    /* cubes */
} BaCheck;

static const SiParam ba_check_params[] = {
    SI_PARAM_FLOAT_OF(BaCheck, size, "size", 1.0f),
    SI_PARAM_COLOUR_OF(BaCheck, odd, "odd colour", 1, 1, 1),
    SI_PARAM_COLOUR_OF(BaCheck, even, "even colour", 0, 0, 0)};
static const SiGlobalUse ba_checker_globals[] = {
    SI_GLOBAL_OF(BaCheck, Co, "Co"), SI_GLOBAL_OF(BaCheck, s, "s"), SI_GLOBAL_OF(BaCheck, t, "t")};
static const SiGlobalUse ba_cubes_globals[] = {SI_GLOBAL_OF(BaCheck, Co, "Co"),
                                               SI_GLOBAL_OF(BaCheck, P, "P")};

#define BA_CHECK_EDGE 0.05f

static void ba_check_changed(void *data) {
  BaCheck *d = (BaCheck *)data;
  d->k = ba_inv(d->size);
}

// A period holds two squares each way, so a square is size / 2 wide. With size 1, (0.25, 0.75)
// falls in different halves and gets the even colour.
static void ba_checker_evaluate(void *data) {
  BaCheck *d = (BaCheck *)data;
  CtFloat u = ba_wrap(d->k * *d->s, 1), v = ba_wrap(d->k * *d->t, 1);
  *d->Co = (u > 0.5f) == (v > 0.5f) ? d->odd : d->even;
}

/* Distance from a coordinate in [0, 1] to the nearest square edge, in
 * squares (0 .. 0.5). */
static CtFloat ba_edge_distance(CtFloat u) {
  // Edges lie at u = 0, 0.5 and 1. For u = 0.98, e goes from 1.96 to 0.96 and the result is 0.04.
  CtFloat e = 2 * u;
  if (e > 1) e -= 1;
  return e > 0.5f ? 1 - e : e;
}

static void ba_checker_evaluate_full(void *data) {
  BaCheck *d = (BaCheck *)data;
  CtFloat u = ba_wrap(d->k * *d->s, 1), v = ba_wrap(d->k * *d->t, 1);
  bool same = (u > 0.5f) == (v > 0.5f);
  CtFloat du = ba_edge_distance(u), dv = ba_edge_distance(v), f;
  bool near_u = du <= BA_CHECK_EDGE, near_v = dv <= BA_CHECK_EDGE;
  // f is worked out as if the halves differed, so 1 means the even colour. Distances are never
  // negative, so the step runs from 0.5 on an edge to 1 at 0.05, where it joins the interior. Near
  // a corner the two steps a and b combine as 0.5 + 2(a - 0.5)(b - 0.5), which is b when a is 1,
  // so the cases join without a seam.
  if (!near_u && !near_v)
    f = 1;
  else if (!near_v)
    f = si_smooth_step(-BA_CHECK_EDGE, BA_CHECK_EDGE, du);
  else if (!near_u)
    f = si_smooth_step(-BA_CHECK_EDGE, BA_CHECK_EDGE, dv);
  else
    f = 0.5f + (0.5f - si_smooth_step(-BA_CHECK_EDGE, BA_CHECK_EDGE, dv)) *
                   (1 - 2 * si_smooth_step(-BA_CHECK_EDGE, BA_CHECK_EDGE, du));
  // On an edge f is 0.5 and this leaves it so, which makes the colours of the two sides meet.
  if (same) f = 1 - f;
  *d->Co = ba_mix(d->odd, d->even, f);
}

// Each coordinate in the lower half flips the sign, so crossing one cube face changes the colour.
// With size 1, (0.75, 0.75, 0.25) flips once and gets the even colour.
static void ba_cubes_evaluate(void *data) {
  BaCheck *d = (BaCheck *)data;
  const CtPoint *p = *d->P;
  int sign = 1;
  const CtFloat coordinates[3] = {p->x, p->y, p->z};
  for (CtFloat c : coordinates)
    if (ba_wrap(d->k * c, 1) <= 0.5f) sign = -sign;
  *d->Co = sign > 0 ? d->odd : d->even;
}

static const SiCompiledShader ba_checker = {"cvh_wrapped_checker_colour",
                                            "wrapped checker",
                                            CV_SHADER_CLASS_COLOUR,
                                            sizeof(BaCheck),
                                            SI_TABLE(ba_check_params),
                                            SI_TABLE(ba_checker_globals),
                                            CV_FALSE,
                                            ba_checker_evaluate,
                                            ba_checker_evaluate_full,
                                            ba_check_changed,
                                            nullptr,
                                            nullptr};
static const SiCompiledShader ba_cubes = {"cvh_cubes_colour",
                                          "cubes",
                                          CV_SHADER_CLASS_COLOUR,
                                          sizeof(BaCheck),
                                          SI_TABLE(ba_check_params),
                                          SI_TABLE(ba_cubes_globals),
                                          CV_FALSE,
                                          ba_cubes_evaluate,
                                          ba_cubes_evaluate,
                                          ba_check_changed,
                                          nullptr,
                                          nullptr};

SI_COMPILED_SHADER(cvh_wrapped_checker_colour, ba_checker)
SI_COMPILED_SHADER(cvh_cubes_colour, ba_cubes)
