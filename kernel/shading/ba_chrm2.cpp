/* ba_chrm2.cpp - the "chrome 2D" reflectance: ambient, diffuse and
 * highlight as the environment reflectance has them, plus a fake
 * reflection looked up by the reflected eye vector's direction in a
 * 200 x 200 table of soft colour patches.
 *
 * The table is shared by all instances: the first instance's
 * init-instance builds it from the kernel's random generator as it
 * stands (so its pattern is not reproducible between runs that drew
 * different numbers before), the last instance's release frees it. */
#include <math.h>
#include <stddef.h>

#include "core/mm_alloc.h"
#include "core/ss_rand.h"
#include "si_compiled.h"
#include "si_light.h"
#include "st_refl.h"

// Shades a point with ambient, diffuse and highlight light, then adds a colour read from a shared
// table by the direction of the reflected eye vector. The first st_chrome_init builds the table:
// random palette colours go on the cell corners and ba_fill_cell blends between them, wrapping at
// the edges so that the pattern tiles. st_chrome_changed derives the exponent and index scales
// that st_chrome_evaluate reads, so it has to run before evaluation. Without a table, evaluation
// leaves Co as it was.
#define BA_CHROME_SIZE 200
// Must divide BA_CHROME_SIZE, or the far edge would not be filled. The 0.1 steps in ba_fill_cell
// also assume 10 texels to a cell, so a new size needs a new step.
#define BA_CHROME_CELL 10
#define BA_PI 3.14159265358979323846

static struct {
  CtColour *texels; /* BA_CHROME_SIZE rows of BA_CHROME_SIZE colours */
  CtInt32 users;
} ba_chrome;

static const CtColour ba_palette[10] = {
    {0.25f, 0.25f, 0.25f}, {0.9f, 0.9f, 0.9f}, {0.4f, 0.4f, 0.5f},   {0.9f, 0.9f, 1.0f},
    {0.5f, 0.6f, 0.6f},    {0.5f, 0.5f, 0.6f}, {1.0f, 1.0f, 1.0f},   {1.0f, 1.0f, 1.0f},
    {0.5f, 0.5f, 0.7f},    {0.15f, 0.15f, 0.26f}};

static CtColour *ba_texel(CtInt32 row, CtInt32 column) {
  return &ba_chrome.texels[row * BA_CHROME_SIZE + column];
}

static CtColour ba_mix(const CtColour *a, const CtColour *b, CtFloat f) {
  return CtColour{a->red + f * (b->red - a->red), a->green + f * (b->green - a->green),
                  a->blue + f * (b->blue - a->blue)};
}

// No write here touches a corner texel, so cells can be filled in any order once all corners are
// set. For the cell at 190, 190 the next row and column wrap to 0.
static void ba_fill_cell(CtInt32 row, CtInt32 column) {
  CtInt32 next_row = (row + BA_CHROME_CELL) % BA_CHROME_SIZE;
  CtInt32 next_column = (column + BA_CHROME_CELL) % BA_CHROME_SIZE;
  CtColour a = *ba_texel(row, column), c = *ba_texel(row, next_column);
  CtColour b = *ba_texel(next_row, column), d = *ba_texel(next_row, next_column);
  CtFloat f = 0.1f;
  for (CtInt32 k = 1; k < BA_CHROME_CELL; k++, f += 0.1f) {
    *ba_texel(row, column + k) = ba_mix(&a, &c, f);
    *ba_texel(next_row, column + k) = ba_mix(&b, &d, f);
  }
  f = 0.1f;
  // The column at offset 9 briefly holds the full blend of the right-hand corners, as the end
  // point for the rows below; the last step of each row then replaces it with the value nine
  // tenths of the way across.
  for (CtInt32 k = 1; k < BA_CHROME_CELL; k++, f += 0.1f) {
    *ba_texel(row + k, column) = ba_mix(&a, &b, f);
    *ba_texel(row + k, column + BA_CHROME_CELL - 1) = ba_mix(&c, &d, f);
  }
  for (CtInt32 r = 1; r < BA_CHROME_CELL; r++) {
    CtColour left = *ba_texel(row + r, column);
    CtColour right = *ba_texel(row + r, column + BA_CHROME_CELL - 1);
    f = 0.1f;
    for (CtInt32 k = 1; k < BA_CHROME_CELL; k++, f += 0.1f)
      *ba_texel(row + r, column + k) = ba_mix(&left, &right, f);
  }
}

static void ba_chrome_build(void) {
  size_t n = static_cast<size_t>(BA_CHROME_SIZE) * BA_CHROME_SIZE;
  ba_chrome.texels = static_cast<CtColour *>(mm_alloc(n * sizeof(CtColour)));
  // On failure users is already 1, so no new build is tried until the count has gone back to 0.
  if (!ba_chrome.texels) return;
  for (size_t i = 0; i < n; i++) ba_chrome.texels[i] = CtColour{0, 0, 0};
  const CtInt32 cells = BA_CHROME_SIZE / BA_CHROME_CELL;
  for (CtInt32 i = 0; i < cells; i++)
    for (CtInt32 j = 0; j < cells; j++) {
      // For a draw in [0, 1] the sum runs from 0.5 to 9.5 and truncates to a valid index 0 to 9; a
      // draw of 0.3 gives 3.2, entry 3.
      CtInt32 index = static_cast<CtInt32>(ss_rand_real() * 9.0 + 0.5);
      *ba_texel(i * BA_CHROME_CELL, j * BA_CHROME_CELL) = ba_palette[index];
    }
  // Filling needs a pass of its own, because each cell reads corners that belong to the cells to
  // its right and below.
  for (CtInt32 i = 0; i < cells; i++)
    for (CtInt32 j = 0; j < cells; j++) ba_fill_cell(i * BA_CHROME_CELL, j * BA_CHROME_CELL);
}

typedef struct StChrome2D {
  SiInstanceHead head;
  CtFloat ka, kd, ks, kc, roughness;
  CtDouble e;
  CtFloat column_scale, row_scale;
  CtColour *Co;
  CtVector **N;
  CtVector *unitI;
} StChrome2D;

static const SiParam st_chrome_params[] = {
    SI_PARAM_FLOAT_OF(StChrome2D, ka, "ambient factor", 1.0f),
    SI_PARAM_FLOAT_OF(StChrome2D, kd, "diffuse factor", 0.5f),
    SI_PARAM_FLOAT_OF(StChrome2D, ks, "specular factor", 0.5f),
    SI_PARAM_FLOAT_OF(StChrome2D, kc, "chrome factor", 0.3f),
    SI_PARAM_FLOAT_OF(StChrome2D, roughness, "roughness", 0.1f)};
static const SiGlobalUse st_chrome_globals[] = {SI_GLOBAL_OF(StChrome2D, Co, "Co"),
                                                SI_GLOBAL_OF(StChrome2D, N, "N"),
                                                SI_GLOBAL_OF(StChrome2D, unitI, "unitI")};

static void st_chrome_init(void *) {
  if (ba_chrome.users++ == 0) ba_chrome_build();
}

static void st_chrome_release(void *) {
  if (ba_chrome.users > 0 && --ba_chrome.users == 0) {
    mm_free(ba_chrome.texels);
    // The null pointer makes evaluation return early, and the zero count lets a later init build a
    // new table.
    ba_chrome.texels = nullptr;
  }
}

static void st_chrome_changed(void *data) {
  StChrome2D *p = static_cast<StChrome2D *>(data);
  p->e = st_roughness_exponent(p->roughness, 0.0001f, 10000.0);
  // Half a turn spans the 200 columns and the range of acos spans 100 rows; both numbers have to
  // change with BA_CHROME_SIZE.
  p->column_scale = static_cast<CtFloat>(200.0 / BA_PI);
  p->row_scale = static_cast<CtFloat>(100.0 / BA_PI);
}

static void st_chrome_evaluate(void *data) {
  StChrome2D *p = static_cast<StChrome2D *>(data);
  si_light_illuminate_point();
  if (!ba_chrome.texels) return;
  CtColour cs = *p->Co, c = {0, 0, 0}, t;
  if (p->ka != 0.0f) {
    si_light_ambient(&t);
    c = CtColour{p->ka * t.red, p->ka * t.green, p->ka * t.blue};
  }
  if (p->kd != 0.0f || p->ks != 0.0f) {
    if (p->kd != 0.0f) {
      si_light_diffuse(&t);
      c.red += p->kd * t.red;
      c.green += p->kd * t.green;
      c.blue += p->kd * t.blue;
    }
    // The surface colour tints ambient and diffuse only, so this has to come before the highlight
    // and the reflection are added.
    c = CtColour{c.red * cs.red, c.green * cs.green, c.blue * cs.blue};
    if (p->ks != 0.0f) {
      si_light_specular(&t, p->e);
      c.red += p->ks * t.red;
      c.green += p->ks * t.green;
      c.blue += p->ks * t.blue;
    }
  } else {
    c = CtColour{c.red * cs.red, c.green * cs.green, c.blue * cs.blue};
  }
  if (p->kc != 0.0f) {
    CtVector r;
    si_vec_reflect(&r, p->unitI, *p->N);
    CtInt32 column = 0;
    CtDouble angle = atan2(r.y, r.x);
    // The NaN test comes first because a NaN in r.x alone could still pass the r.y tests and reach
    // the integer cast. Both halves of the turn map to about 100 to 300, reduced modulo 200 below:
    // an angle of 1.0 gives 163, and so does the opposite direction.
    if (isnan(angle)) column = 0; /* as y = 0 */
    else if (r.y > 0.0f) column = static_cast<CtInt32>((angle + BA_PI / 2) * p->column_scale);
    else if (r.y < 0.0f) column = static_cast<CtInt32>((angle + 3 * BA_PI / 2) * p->column_scale);
    /* A reflected vector is unit only up to rounding; keep acos defined.
     * A NaN (degenerate vectors) reads as straight up, row 0, rather than
     * making a row index out of a NaN. */
    CtDouble z = r.z;
    if (!(z <= 1.0)) z = 1.0;
    if (z < -1.0) z = -1.0;
    // Runs from row 0 for straight up to about row 100 for straight down; z = 0.5 gives 33.
    CtInt32 row = static_cast<CtInt32>(acos(z) * p->row_scale);
    const CtColour *tex = ba_texel(row % BA_CHROME_SIZE, column % BA_CHROME_SIZE);
    c.red += p->kc * tex->red;
    c.green += p->kc * tex->green;
    c.blue += p->kc * tex->blue;
  }
  *p->Co = c;
}

static const SiCompiledShader st_chrome = {
    "cvh_chrome_2D_reflectance", "chrome 2D", CV_SHADER_CLASS_REFLECTANCE, sizeof(StChrome2D),
    SI_TABLE(st_chrome_params), SI_TABLE(st_chrome_globals), CV_FALSE,
    st_chrome_evaluate, st_chrome_evaluate, st_chrome_changed, st_chrome_init, st_chrome_release};

SI_COMPILED_SHADER(cvh_chrome_2D_reflectance, st_chrome)
