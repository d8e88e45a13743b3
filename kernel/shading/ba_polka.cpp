/* ba_polka.cpp - the polka-dot colour shaders: "wrapped polka" (dots on
 * an (s, t) grid) and "solid polka" (balls on a grid of the surface
 * point's space). Squared distances drive the soft edge. */
#include "ba_pattern.h"
#include "ba_shaders.h"
#include "si_compiled.h"
#include "si_light.h"

// Repeats a round spot in square or cubic cells and blends it into a background. The changed
// routine turns the parameters into a cell size and two squared radii; an evaluate routine
// measures the offset from the cell centre along two or three axes, sums the squares, and the
// shared paint step picks the colour. Both shaders use this one struct, but each binds only the
// coordinate pointers its own evaluate routine reads.
typedef struct BaPolka {
  SiInstanceHead head;
  CtFloat scale, separation, radius, softness;
  CtColour background, spot;
  CtFloat c, h, r1, r2; /* derived: cell size, half of it, squared radii */
  CtColour *Co;
  CtFloat *s, *t; /* wrapped */
  CtPoint **P;    /* solid */
} BaPolka;

static const SiParam ba_polka_params[] = {
    SI_PARAM_FLOAT_OF(BaPolka, scale, "scale", 1.0f),
    SI_PARAM_FLOAT_OF(BaPolka, separation, "separation", 1.0f),
    SI_PARAM_FLOAT_OF(BaPolka, radius, "radius", 0.4f),
    SI_PARAM_FLOAT_OF(BaPolka, softness, "edge softness", 0.1f),
    SI_PARAM_COLOUR_OF(BaPolka, background, "background colour", 1, 1, 1),
    SI_PARAM_COLOUR_OF(BaPolka, spot, "spot colour", 1, 0, 0)};
// P is not requested here, nor s and t in the solid table, so an evaluate routine that needs
// another coordinate must first have it added to its table.
static const SiGlobalUse ba_wrapped_polka_globals[] = {
    SI_GLOBAL_OF(BaPolka, Co, "Co"), SI_GLOBAL_OF(BaPolka, s, "s"), SI_GLOBAL_OF(BaPolka, t, "t")};
static const SiGlobalUse ba_solid_polka_globals[] = {SI_GLOBAL_OF(BaPolka, Co, "Co"),
                                                     SI_GLOBAL_OF(BaPolka, P, "P")};

static void ba_polka_changed(void *data) {
  BaPolka *d = (BaPolka *)data;
  // The scale multiplies lengths here, so the points themselves stay unscaled. The defaults give a
  // cell of 1, a half of 0.5, and squared radii of 0.16 and 0.25.
  d->c = d->separation * d->scale;
  d->h = d->c / 2;
  CtFloat a = d->radius * d->scale, b = (d->radius + d->softness) * d->scale;
  d->r1 = a * a;
  d->r2 = b * b;
}

static CtFloat ba_polka_offset(const BaPolka *d, CtFloat x) {
  /* A zero cell size leaves every point at the centre's distance 0. */
  return d->c != 0 ? d->h - ba_wrap(x, d->c) : 0;
}

static void ba_polka_paint(BaPolka *d, CtFloat q) {
  *d->Co = ba_mix(d->spot, d->background, si_smooth_step(d->r1, d->r2, q));
}

static void ba_wrapped_polka_evaluate(void *data) {
  BaPolka *d = (BaPolka *)data;
  CtFloat dx = ba_polka_offset(d, *d->s), dy = ba_polka_offset(d, *d->t);
  // Only the spot of the point's own cell is looked at, so a radius above half the separation
  // makes neighbouring spots meet at the cell borders. With the defaults, s = 0.3 and t = 0.5 give
  // 0.04, inside the spot.
  ba_polka_paint(d, dx * dx + dy * dy);
}

static void ba_solid_polka_evaluate(void *data) {
  BaPolka *d = (BaPolka *)data;
  const CtPoint *p = *d->P;
  CtFloat dx = ba_polka_offset(d, p->x), dy = ba_polka_offset(d, p->y);
  CtFloat dz = ba_polka_offset(d, p->z);
  // A surface shows the slice it cuts through the balls: with the defaults, a plane 0.3 from the
  // centres leaves 0.16 - 0.09 = 0.07, a disc of radius about 0.26.
  ba_polka_paint(d, dx * dx + dy * dy + dz * dz);
}

static const SiCompiledShader ba_wrapped_polka = {"cvh_wrapped_polka_colour",
                                                  "wrapped polka",
                                                  CV_SHADER_CLASS_COLOUR,
                                                  sizeof(BaPolka),
                                                  SI_TABLE(ba_polka_params),
                                                  SI_TABLE(ba_wrapped_polka_globals),
                                                  CV_FALSE,
                                                  ba_wrapped_polka_evaluate,
                                                  ba_wrapped_polka_evaluate,
                                                  ba_polka_changed,
                                                  nullptr,
                                                  nullptr};
static const SiCompiledShader ba_solid_polka = {"cvh_solid_polka_colour",
                                                "solid polka",
                                                CV_SHADER_CLASS_COLOUR,
                                                sizeof(BaPolka),
                                                SI_TABLE(ba_polka_params),
                                                SI_TABLE(ba_solid_polka_globals),
                                                CV_FALSE,
                                                ba_solid_polka_evaluate,
                                                ba_solid_polka_evaluate,
                                                ba_polka_changed,
                                                nullptr,
                                                nullptr};

SI_COMPILED_SHADER(cvh_wrapped_polka_colour, ba_wrapped_polka)
SI_COMPILED_SHADER(cvh_solid_polka_colour, ba_solid_polka)
