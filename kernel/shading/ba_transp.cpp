/* ba_transp.cpp - the transparency shaders of the advanced library:
 * "wrapped image" (an image file's colour at (s, t) as the transmission),
 * "wrapped grid" (opaque grid lines around holes, repeating over (s, t),
 * with soft edges) and "eroded" (holes where a solid noise falls below a
 * coverage level). */
#include <cmath>

#include "ba_shaders.h"
#include "si_compiled.h"
#include "si_internal.h"
#include "si_light.h"

/* ---- wrapped image ---------------------------------------------------------- */

typedef struct BaImageTransparency {
  SiInstanceHead head;
  // May be null; ba_image_t_changed then passes an empty name to the reader.
  char *file_name;
  /* Holder rule: a reference. */
  CtTexture texture; /* derived: read from the file, or null */
  // The lookups write straight through this pointer. Alpha is not bound, so this shader leaves it
  // as it was.
  CtColour *To;
  CtFloat *s, *t;
} BaImageTransparency;

static const SiParam ba_image_t_params[] = {
    SI_PARAM_STRING_OF(BaImageTransparency, file_name, "file name")};
static const SiGlobalUse ba_image_t_globals[] = {SI_GLOBAL_OF(BaImageTransparency, To, "To"),
                                                 SI_GLOBAL_OF(BaImageTransparency, s, "s"),
                                                 SI_GLOBAL_OF(BaImageTransparency, t, "t")};

// Must run before the first ba_image_t_changed, which releases whatever texture holds: an unset
// pointer would be destroyed there as if it were a real texture.
static void ba_image_t_init(void *data) { ((BaImageTransparency *)data)->texture = nullptr; }

// Gives up the instance's own reference and nulls the field, so a second call does nothing. It is
// both the release entry of the table and the first step of ba_image_t_changed.
static void ba_image_t_release(void *data) {
  BaImageTransparency *d = (BaImageTransparency *)data;
  if (d->texture) CvTextureDestroy(d->texture);
  d->texture = nullptr;
}

static void ba_image_t_changed(void *data) {
  BaImageTransparency *d = (BaImageTransparency *)data;
  // The old reference has to go before the field is overwritten, or it would leak. If the read
  // then yields null, the previous image is already gone and does not linger.
  ba_image_t_release(data);
  d->texture = CvTextureRead(d->file_name ? d->file_name : "", 3);
}

static void ba_image_t_evaluate(void *data) {
  BaImageTransparency *d = (BaImageTransparency *)data;
  si_texture_lookup(&d->To->red, 3, d->texture);
}

// Differs from ba_image_t_evaluate only in taking a filtered sample; both read the texture that
// ba_image_t_changed stored.
static void ba_image_t_evaluate_full(void *data) {
  BaImageTransparency *d = (BaImageTransparency *)data;
  si_texture_lookup_filtered(&d->To->red, 3, d->texture);
}

static const SiCompiledShader ba_image_t = {"cvh_wrapped_image_transparency",
                                            "wrapped image",
                                            CV_SHADER_CLASS_TRANSPARENCY,
                                            sizeof(BaImageTransparency),
                                            SI_TABLE(ba_image_t_params),
                                            SI_TABLE(ba_image_t_globals),
                                            CV_FALSE,
                                            ba_image_t_evaluate,
                                            ba_image_t_evaluate_full,
                                            ba_image_t_changed,
                                            ba_image_t_init,
                                            ba_image_t_release};

SI_COMPILED_SHADER(cvh_wrapped_image_transparency, ba_image_t)

/* ---- wrapped grid ----------------------------------------------------------- */

typedef struct BaGridTransparency {
  SiInstanceHead head;
  CtFloat scale, width, height, grid, transparency;
  /* Derived: the periods and the edges as fractions of them. */
  CtFloat ps, pt;
  // e holds the edges across s and k those across t. In each, entries 0 and 1 bound the fade from
  // line to hole, and entries 2 and 3 the fade from hole back to line.
  CtFloat e[4], k[4];
  CtColour *To;
  CtFloat *s, *t, *alpha;
} BaGridTransparency;

static const SiParam ba_grid_t_params[] = {
    SI_PARAM_FLOAT_OF(BaGridTransparency, scale, "scale", 1.0f),
    SI_PARAM_FLOAT_OF(BaGridTransparency, width, "width", 0.8f),
    SI_PARAM_FLOAT_OF(BaGridTransparency, height, "height", 0.8f),
    SI_PARAM_FLOAT_OF(BaGridTransparency, grid, "grid size", 0.2f),
    SI_PARAM_FLOAT_OF(BaGridTransparency, transparency, "transparency", 0.0f)};
static const SiGlobalUse ba_grid_t_globals[] = {
    SI_GLOBAL_OF(BaGridTransparency, To, "To"), SI_GLOBAL_OF(BaGridTransparency, s, "s"),
    SI_GLOBAL_OF(BaGridTransparency, t, "t"), SI_GLOBAL_OF(BaGridTransparency, alpha, "alpha")};

// Works out the cell once per parameter change, so that evaluation only has to wrap and compare.
// With the defaults the period is 0.8 + 0.2 = 1 and both edge sets are 0.05, 0.15, 0.85 and 0.95.
// Lengths are taken as absolute values, so a negative scale gives the same grid as a positive one.
static void ba_grid_t_changed(void *data) {
  BaGridTransparency *d = (BaGridTransparency *)data;
  CtFloat g = std::fabs(d->scale * d->grid), l = std::fabs(d->scale * d->width);
  CtFloat f = std::fabs(d->scale * d->height);
  d->ps = std::fabs((d->width + d->grid) * d->scale);
  d->pt = std::fabs(d->scale * (d->grid + d->height));
  // Both periods are divisors, below and in ba_grid_t_evaluate, so a zero period becomes 1.
  if (d->ps == 0) d->ps = 1;
  if (d->pt == 0) d->pt = 1;
  // The line is centred on the cell border, half of it in each neighbouring cell. Its nominal edge
  // lies at g / 2, and the fade reaches g / 4 to either side: for g = 0.2 it runs from 0.05 to
  // 0.15 around 0.1.
  const CtFloat edges[4] = {g / 4, 3 * g / 4, g / 4 + l, 3 * g / 4 + l};
  const CtFloat kedges[4] = {g / 4, 3 * g / 4, g / 4 + f, 3 * g / 4 + f};
  for (int i = 0; i < 4; i++) d->e[i] = edges[i] / d->ps, d->k[i] = kedges[i] / d->pt;
}

/* The remainder of x by p, in [0, p) for negative x as well. */
static CtFloat ba_frac(CtFloat x, CtFloat p) {
  // fmod keeps the sign of x, so a negative remainder is moved up by one period: x = -0.25 with p
  // = 1 gives -0.25, then 0.75. The period must not be zero.
  CtFloat r = std::fmod(x, p);
  // Negative zero also has its sign bit set; without the second test it would come out as p, the
  // far end of the cell, instead of 0.
  return std::signbit(x) && x != 0 ? r + p : r;
}

// The pattern goes into alpha alone, while To gets the same grey everywhere. Alpha is 1 on the
// lines and 0 in the holes.
static void ba_grid_t_evaluate(void *data) {
  BaGridTransparency *d = (BaGridTransparency *)data;
  // Dividing by the period puts a and b in the same units as e and k. With the defaults, s = 1.3
  // gives a = 0.3, which lies between 0.15 and 0.85 and so is clear of the lines across s.
  CtFloat a = ba_frac(*d->s, d->ps) / d->ps, b = ba_frac(*d->t, d->pt) / d->pt;
  // A product of four steps: it is 1 only where both a and b are past their first fade and short
  // of their second, and any single factor of 0 makes the point fully line.
  CtFloat inside = (1 - si_smooth_step(d->k[2], d->k[3], b)) *
                   (1 - si_smooth_step(d->e[2], d->e[3], a)) * si_smooth_step(d->k[0], d->k[1], b) *
                   si_smooth_step(d->e[0], d->e[1], a);
  *d->alpha = 1 - inside;
  *d->To = {d->transparency, d->transparency, d->transparency};
}

// One function fills both evaluate slots, and init and release are null because the instance owns
// nothing that needs freeing.
static const SiCompiledShader ba_grid_t = {"cvh_wrapped_grid_transparency",
                                           "wrapped grid",
                                           CV_SHADER_CLASS_TRANSPARENCY,
                                           sizeof(BaGridTransparency),
                                           SI_TABLE(ba_grid_t_params),
                                           SI_TABLE(ba_grid_t_globals),
                                           CV_FALSE,
                                           ba_grid_t_evaluate,
                                           ba_grid_t_evaluate,
                                           ba_grid_t_changed,
                                           nullptr,
                                           nullptr};

SI_COMPILED_SHADER(cvh_wrapped_grid_transparency, ba_grid_t)

/* ---- eroded ------------------------------------------------------------------- */

typedef struct BaErodedTransparency {
  SiInstanceHead head;
  CtFloat scale, coverage, fuzz;
  // k turns P into noise space; lo and hi bound the noise values over which alpha fades.
  CtFloat k, lo, hi; /* derived */
  CtPoint **P;
  CtFloat *alpha;
} BaErodedTransparency;

static const SiParam ba_eroded_t_params[] = {
    SI_PARAM_FLOAT_OF(BaErodedTransparency, scale, "scale", 1.0f),
    SI_PARAM_FLOAT_OF(BaErodedTransparency, coverage, "coverage", 0.5f),
    SI_PARAM_FLOAT_OF(BaErodedTransparency, fuzz, "fuzz", 0.1f)};
static const SiGlobalUse ba_eroded_t_globals[] = {
    SI_GLOBAL_OF(BaErodedTransparency, P, "P"), SI_GLOBAL_OF(BaErodedTransparency, alpha, "alpha")};

static void ba_eroded_t_changed(void *data) {
  BaErodedTransparency *d = (BaErodedTransparency *)data;
  // Scales smaller than 0.0001 in size use the reciprocal of that limit, which keeps k finite at
  // zero. Larger negative scales keep their sign.
  d->k = std::fabs(d->scale) >= 0.0001f ? 1.0f / d->scale : 10000.0f;
  // The fade is centred on coverage and fuzz is its whole width: the defaults 0.5 and 0.1 give
  // 0.45 to 0.55.
  d->lo = d->coverage - d->fuzz / 2;
  d->hi = d->coverage + d->fuzz / 2;
}

// Alpha is 1 where the noise is at or below lo and 0 where it is at or above hi, so raising
// coverage leaves more of the surface with alpha 1. To is not bound and stays untouched.
static void ba_eroded_t_evaluate(void *data) {
  BaErodedTransparency *d = (BaErodedTransparency *)data;
  const CtPoint *p = *d->P;
  // Multiplying by the reciprocal makes features grow with scale: a scale of 2 gives k = 0.5, so
  // the noise is crossed at half the speed.
  CtPoint q = {p->x * d->k, p->y * d->k, p->z * d->k};
  *d->alpha = 1 - si_smooth_step(d->lo, d->hi, si_noise3(&q));
}

static const SiCompiledShader ba_eroded_t = {"cvh_eroded_transparency",
                                             "eroded",
                                             CV_SHADER_CLASS_TRANSPARENCY,
                                             sizeof(BaErodedTransparency),
                                             SI_TABLE(ba_eroded_t_params),
                                             SI_TABLE(ba_eroded_t_globals),
                                             CV_FALSE,
                                             ba_eroded_t_evaluate,
                                             ba_eroded_t_evaluate,
                                             ba_eroded_t_changed,
                                             nullptr,
                                             nullptr};

SI_COMPILED_SHADER(cvh_eroded_transparency, ba_eroded_t)
