/* ba_tiles.cpp - the tiled colour shaders: "wrapped grid" (tiles inside
 * soft lines on the cell borders), "wrapped brick" (rows of bricks, every
 * second row shifted by half a brick) and "wrapped textured brick" (the
 * bricks with wobbling mortar lines and a random tint per brick).
 *
 * All three measure a point's place in its cell as fractions (u, v) and
 * weigh it with the same soft box of eight edges: the tile's coverage A is
 * 1 inside the tile and falls to 0 across each line's middle half. The
 * textured brick's tints come from one table of 127 random numbers that
 * its instances share, drawn when the first instance is made and freed
 * with the last. */
#include <cmath>

#include "ba_pattern.h"
#include "ba_shaders.h"
#include "core/mm_alloc.h"
#include "core/ss_rand.h"
#include "si_compiled.h"
#include "si_internal.h"
#include "si_light.h"

/* The cell of a tile pattern and its edges as fractions of the cell. */
typedef struct BaTileCell {
  CtFloat cw, ch;     /* cell width and height (a brick row's height) */
  CtFloat a[4], b[4]; /* edges across u and across v */
} BaTileCell;

/* Tiles w by h inside lines g wide, each length scaled; cells whose size is
 * below min_cell take min_cell (or 1 when min_cell is 0 and the size 0). */
static void ba_tile_cell(BaTileCell *c, CtFloat w, CtFloat h, CtFloat g, CtFloat scale,
                         CtFloat min_cell) {
  CtFloat W = std::fabs(w * scale), H = std::fabs(h * scale), G = std::fabs(g * scale);
  c->cw = std::fabs((w + g) * scale);
  c->ch = std::fabs((h + g) * scale);
  if (min_cell > 0) {
    if (c->cw < min_cell) c->cw = min_cell;
    if (c->ch < min_cell) c->ch = min_cell;
  } else {
    if (c->cw == 0) c->cw = 1;
    if (c->ch == 0) c->ch = 1;
  }
  const CtFloat across_u[4] = {G / 4, 3 * G / 4, W + G / 4, W + 3 * G / 4};
  const CtFloat across_v[4] = {G / 4, 3 * G / 4, H + G / 4, H + 3 * G / 4};
  for (int i = 0; i < 4; i++) c->a[i] = across_u[i] / c->cw, c->b[i] = across_v[i] / c->ch;
}

static CtFloat ba_tile_coverage(const BaTileCell *c, CtFloat u, CtFloat v) {
  return (1 - si_smooth_step(c->b[2], c->b[3], v)) * (1 - si_smooth_step(c->a[2], c->a[3], u)) *
         si_smooth_step(c->b[0], c->b[1], v) * si_smooth_step(c->a[0], c->a[1], u);
}

/* ---- wrapped grid --------------------------------------------------------- */

typedef struct BaGrid {
  SiInstanceHead head;
  CtFloat scale, width, height, grid;
  CtColour grid_colour, background;
  BaTileCell cell; /* derived */
  CtColour *Co;
  CtFloat *s, *t;
} BaGrid;

static const SiParam ba_grid_params[] = {
    SI_PARAM_FLOAT_OF(BaGrid, scale, "scale", 1.0f),
    SI_PARAM_FLOAT_OF(BaGrid, width, "width", 0.8f),
    SI_PARAM_FLOAT_OF(BaGrid, height, "height", 0.8f),
    SI_PARAM_FLOAT_OF(BaGrid, grid, "grid size", 0.2f),
    SI_PARAM_COLOUR_OF(BaGrid, grid_colour, "grid colour", 1, 0, 0),
    SI_PARAM_COLOUR_OF(BaGrid, background, "background colour", 1, 1, 1)};
static const SiGlobalUse ba_grid_globals[] = {
    SI_GLOBAL_OF(BaGrid, Co, "Co"), SI_GLOBAL_OF(BaGrid, s, "s"), SI_GLOBAL_OF(BaGrid, t, "t")};

static void ba_grid_changed(void *data) {
  BaGrid *d = (BaGrid *)data;
  ba_tile_cell(&d->cell, d->width, d->height, d->grid, d->scale, 0);
}

static void ba_grid_evaluate(void *data) {
  BaGrid *d = (BaGrid *)data;
  CtFloat u = ba_wrap(*d->s, d->cell.cw) / d->cell.cw, v = ba_wrap(*d->t, d->cell.ch) / d->cell.ch;
  *d->Co = ba_mix(d->grid_colour, d->background, ba_tile_coverage(&d->cell, u, v));
}

static const SiCompiledShader ba_grid = {"cvh_wrapped_grid_colour",
                                         "wrapped grid",
                                         CV_SHADER_CLASS_COLOUR,
                                         sizeof(BaGrid),
                                         SI_TABLE(ba_grid_params),
                                         SI_TABLE(ba_grid_globals),
                                         CV_FALSE,
                                         ba_grid_evaluate,
                                         ba_grid_evaluate,
                                         ba_grid_changed,
                                         nullptr,
                                         nullptr};

SI_COMPILED_SHADER(cvh_wrapped_grid_colour, ba_grid)

/* ---- wrapped brick -------------------------------------------------------- */

#define BA_MIN_BRICK 0.0001f

typedef struct BaBrick {
  SiInstanceHead head;
  CtFloat scale, width, height, mortar;
  CtColour brick, mortar_colour;
  BaTileCell cell; /* derived */
  CtColour *Co;
  CtFloat *s, *t;
} BaBrick;

static const SiParam ba_brick_params[] = {
    SI_PARAM_FLOAT_OF(BaBrick, scale, "scale", 1.0f),
    SI_PARAM_FLOAT_OF(BaBrick, width, "brick width", 1.0f),
    SI_PARAM_FLOAT_OF(BaBrick, height, "brick height", 0.5f),
    SI_PARAM_FLOAT_OF(BaBrick, mortar, "mortar size", 0.1f),
    SI_PARAM_COLOUR_OF(BaBrick, brick, "brick colour", 1, 0.58f, 0.19f),
    SI_PARAM_COLOUR_OF(BaBrick, mortar_colour, "mortar colour", 0.58f, 0.58f, 0.58f)};
static const SiGlobalUse ba_brick_globals[] = {
    SI_GLOBAL_OF(BaBrick, Co, "Co"), SI_GLOBAL_OF(BaBrick, s, "s"), SI_GLOBAL_OF(BaBrick, t, "t")};

static void ba_brick_changed(void *data) {
  BaBrick *d = (BaBrick *)data;
  ba_tile_cell(&d->cell, d->width, d->height, d->mortar, d->scale, BA_MIN_BRICK);
}

static void ba_brick_evaluate(void *data) {
  BaBrick *d = (BaBrick *)data;
  CtFloat u = ba_wrap(*d->s, d->cell.cw) / d->cell.cw;
  CtFloat w = ba_wrap(*d->t, 2 * d->cell.ch) * 0.5f / d->cell.ch, v;
  if (w < 0.5f) {
    v = 2 * w;
  } else { /* the second row of a pair, shifted by half a brick */
    v = 2 * (w - 0.5f);
    u = u > 0.5f ? u - 0.5f : u + 0.5f;
  }
  *d->Co = ba_mix(d->mortar_colour, d->brick, ba_tile_coverage(&d->cell, u, v));
}

static const SiCompiledShader ba_brick = {"cvh_wrapped_brick_colour",
                                          "wrapped brick",
                                          CV_SHADER_CLASS_COLOUR,
                                          sizeof(BaBrick),
                                          SI_TABLE(ba_brick_params),
                                          SI_TABLE(ba_brick_globals),
                                          CV_FALSE,
                                          ba_brick_evaluate,
                                          ba_brick_evaluate,
                                          ba_brick_changed,
                                          nullptr,
                                          nullptr};

SI_COMPILED_SHADER(cvh_wrapped_brick_colour, ba_brick)

/* ---- wrapped textured brick ----------------------------------------------- */

#define BA_TINTS 127

static struct {
  CtFloat *tints;
  CtInt32 holders;
} ba_tint_table;

typedef struct BaTexturedBrick {
  SiInstanceHead head;
  CtFloat scale, width, height, mortar;
  CtColour brick1, brick2, mortar_colour;
  CtFloat rough_scale, rough_amplitude;
  BaTileCell cell; /* derived, with: */
  CtFloat ks, kt, fr, ar;
  CtColour *Co;
  CtFloat *s, *t;
} BaTexturedBrick;

static const SiParam ba_tbrick_params[] = {
    SI_PARAM_FLOAT_OF(BaTexturedBrick, scale, "scale", 1.0f),
    SI_PARAM_FLOAT_OF(BaTexturedBrick, width, "brick width", 1.0f),
    SI_PARAM_FLOAT_OF(BaTexturedBrick, height, "brick height", 0.5f),
    SI_PARAM_FLOAT_OF(BaTexturedBrick, mortar, "mortar size", 0.1f),
    SI_PARAM_COLOUR_OF(BaTexturedBrick, brick1, "brick colour 1", 0.5f, 0.1f, 0),
    SI_PARAM_COLOUR_OF(BaTexturedBrick, brick2, "brick colour 2", 0.7f, 0.2f, 0),
    SI_PARAM_COLOUR_OF(BaTexturedBrick, mortar_colour, "mortar colour", 0.3f, 0.3f, 0.3f),
    SI_PARAM_FLOAT_OF(BaTexturedBrick, rough_scale, "rough scale", 1.0f),
    SI_PARAM_FLOAT_OF(BaTexturedBrick, rough_amplitude, "rough amplitude", 1.0f)};
static const SiGlobalUse ba_tbrick_globals[] = {SI_GLOBAL_OF(BaTexturedBrick, Co, "Co"),
                                                SI_GLOBAL_OF(BaTexturedBrick, s, "s"),
                                                SI_GLOBAL_OF(BaTexturedBrick, t, "t")};

static void ba_tbrick_init(void *) {
  if (!ba_tint_table.tints) {
    ba_tint_table.tints = (CtFloat *)mm_alloc(BA_TINTS * sizeof(CtFloat));
    if (!ba_tint_table.tints) return;
    for (int i = 0; i < BA_TINTS; i++) ba_tint_table.tints[i] = (CtFloat)ss_rand_real();
  }
  ba_tint_table.holders++;
}

static void ba_tbrick_release(void *) {
  if (ba_tint_table.holders <= 0) return;
  if (--ba_tint_table.holders == 0) {
    mm_free(ba_tint_table.tints);
    ba_tint_table.tints = nullptr;
  }
}

static void ba_tbrick_changed(void *data) {
  BaTexturedBrick *d = (BaTexturedBrick *)data;
  ba_tile_cell(&d->cell, d->width, d->height, d->mortar, d->scale, BA_MIN_BRICK);
  d->ks = 1 / d->cell.cw;
  d->kt = 0.5f / d->cell.ch;
  d->fr = 10 * ba_inv(d->rough_scale);
  d->ar = d->rough_amplitude * 0.05f;
}

static void ba_tbrick_evaluate(void *data) {
  BaTexturedBrick *d = (BaTexturedBrick *)data;
  if (!ba_tint_table.tints) return;
  CtFloat x = d->ks * *d->s, y = d->kt * *d->t;
  CtFloat wobble = (si_noise2(d->fr * x, d->fr * y) - 0.5f) * d->ar;
  x += wobble;
  y += wobble;
  CtFloat u = ba_wrap(x, 1), w = ba_wrap(y, 1), v;
  CtInt32 n = ba_cell(x) + 460 * ba_cell(y);
  if (w < 0.5f) {
    v = 2 * w;
  } else {
    v = 2 * (w - 0.5f);
    n += 230;
    if (u > 0.5f) {
      u -= 0.5f;
      n += 1;
    } else {
      u += 0.5f;
    }
  }
  CtFloat a = ba_tile_coverage(&d->cell, u, v);
  if (a == 0) {
    *d->Co = d->mortar_colour;
    return;
  }
  CtInt32 k = n % BA_TINTS;
  if (k < 0) k += BA_TINTS;
  CtFloat g = (si_noise2(5 * x, 5 * y) - 0.5f) * 0.75f + ba_tint_table.tints[k];
  CtColour b = ba_mix(d->brick2, d->brick1, g);
  *d->Co = a == 1 ? b : ba_mix(d->mortar_colour, b, a);
}

static const SiCompiledShader ba_tbrick = {"cvh_wrapped_textured_brick_colo",
                                           "wrapped textured brick",
                                           CV_SHADER_CLASS_COLOUR,
                                           sizeof(BaTexturedBrick),
                                           SI_TABLE(ba_tbrick_params),
                                           SI_TABLE(ba_tbrick_globals),
                                           CV_FALSE,
                                           ba_tbrick_evaluate,
                                           ba_tbrick_evaluate,
                                           ba_tbrick_changed,
                                           ba_tbrick_init,
                                           ba_tbrick_release};

SI_COMPILED_SHADER(cvh_wrapped_textured_brick_colo, ba_tbrick)
