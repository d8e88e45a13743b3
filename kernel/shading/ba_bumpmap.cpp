/* ba_bumpmap.cpp - the displacement shaders that emboss a surface with a
 * height image named by a file: "wrapped old bump map" reads the image
 * itself and takes the first byte of each pixel as the height, sampled
 * through the bump built-in three times per point; "wrapped bump map"
 * shares a prepared bump texture by file name and lets the built-ins look
 * up its gradients. An empty or unreadable name leaves N unchanged. */
#include "ba_bump.h"
#include "ba_pattern.h"
#include "ba_shaders.h"
#include "si_compiled.h"
#include "si_internal.h"

/* ---- wrapped old bump map -------------------------------------------------------- */

typedef struct BaOldBump {
  SiInstanceHead head;
  char *file_name;
  CtFloat scale, amplitude;
  CtFloat f; /* derived, with: */
  // Owns the image: init clears the pointer, a parameter change replaces the image and release
  // destroys it.
  BaOldBumpSide side;
  CtVector **N;
  CtFloat *s, *t;
} BaOldBump;

static const SiParam ba_old_bump_params[] = {
    SI_PARAM_STRING_OF(BaOldBump, file_name, "file name"),
    SI_PARAM_FLOAT_OF(BaOldBump, scale, "scale", 1.0f),
    SI_PARAM_FLOAT_OF(BaOldBump, amplitude, "amplitude", 0.1f)};
static const SiGlobalUse ba_old_bump_globals[] = {SI_GLOBAL_OF(BaOldBump, N, "N"),
                                                  SI_GLOBAL_OF(BaOldBump, s, "s"),
                                                  SI_GLOBAL_OF(BaOldBump, t, "t")};

// Must run before the first parameters-changed, whose release step tests this pointer.
static void ba_old_bump_init(void *data) { ((BaOldBump *)data)->side.image = nullptr; }

// Clears the pointer after destroying the image, so a second call, or a later parameter change,
// does not destroy it again.
static void ba_old_bump_release(void *data) {
  BaOldBump *d = (BaOldBump *)data;
  if (d->side.image) CvImageDestroy(d->side.image);
  d->side.image = nullptr;
}

// Frees the old image before reading the new one, so the record holds at most one. The file is
// read again at any parameter change, even of the amplitude alone. The constant is 1/255, so byte
// 255 gives the full amplitude, and at amplitude 0.1 byte 128 gives 0.0502. A null or empty name
// leaves the image null, which the evaluation tests.
static void ba_old_bump_changed(void *data) {
  BaOldBump *d = (BaOldBump *)data;
  d->f = ba_inv(d->scale);
  d->side.factor = d->amplitude * 0.00392156862745098f;
  ba_old_bump_release(data);
  if (d->file_name && d->file_name[0]) d->side.image = CvImageRead(d->file_name);
}

/* The image repeats once per unit of the scaled coordinates; a coordinate
 * of exactly 1 reads column (or row) 0. */
CtFloat ba_old_bump_height(CtDouble x, CtDouble y, void *data) {
  // The image must be non-null with a width and height above 0, which ba_old_bump_evaluate checks
  // first. One pixel is read, with no interpolation: at width 256, x = 2.25 wraps to 0.25 and
  // reads column 64.
  const BaOldBumpSide *k = (const BaOldBumpSide *)data;
  const CtImage image = k->image;
  CtNat32 w = image->width, h = image->height;
  CtNat32 ix = (CtNat32)(ba_wrap((CtFloat)x, 1) * w), iy = (CtNat32)(ba_wrap((CtFloat)y, 1) * h);
  // Rounding can also bring the product up to w for a wrapped value just below 1; without this the
  // read would go past the row's last pixel.
  if (ix >= w) ix = 0;
  if (iy >= h) iy = 0;
  // Rows are stride elements apart and pixels 3. The casts do the offset arithmetic in size_t, so
  // a large image does not overflow a narrower product.
  return image->pixels[(size_t)iy * image->stride + (size_t)ix * 3] * k->factor;
}

static void ba_old_bump_evaluate(void *data) {
  BaOldBump *d = (BaOldBump *)data;
  // Tested once here because the height function reads the image at each sample without a test of
  // its own.
  if (!d->side.image || !d->side.image->pixels || !d->side.image->width || !d->side.image->height)
    return;
  si_displace_normal_st(*d->N, d->f * *d->s, d->f * *d->t, ba_old_bump_height, &d->side);
}

static const SiCompiledShader ba_old_bump = {"cvh_wrapped_old_bump_map_displa",
                                             "wrapped old bump map",
                                             CV_SHADER_CLASS_DISPLACEMENT,
                                             sizeof(BaOldBump),
                                             SI_TABLE(ba_old_bump_params),
                                             SI_TABLE(ba_old_bump_globals),
                                             CV_FALSE,
                                             ba_old_bump_evaluate,
                                             ba_old_bump_evaluate,
                                             ba_old_bump_changed,
                                             ba_old_bump_init,
                                             ba_old_bump_release};

SI_COMPILED_SHADER(cvh_wrapped_old_bump_map_displa, ba_old_bump)

/* ---- wrapped bump map ------------------------------------------------------------ */

typedef struct BaBumpMap {
  SiInstanceHead head;
  char *file_name;
  CtFloat amplitude;
  /* Holder rule: a reference. */
  CtTexture texture; /* derived */
  CtFloat height_scale;
  CtVector **N;
  CtFloat *s, *t;
} BaBumpMap;

static const SiParam ba_bump_map_params[] = {
    SI_PARAM_STRING_OF(BaBumpMap, file_name, "file name"),
    SI_PARAM_FLOAT_OF(BaBumpMap, amplitude, "amplitude", 0.1f)};
static const SiGlobalUse ba_bump_map_globals[] = {SI_GLOBAL_OF(BaBumpMap, N, "N"),
                                                  SI_GLOBAL_OF(BaBumpMap, s, "s"),
                                                  SI_GLOBAL_OF(BaBumpMap, t, "t")};

static void ba_bump_map_init(void *data) { ((BaBumpMap *)data)->texture = nullptr; }

// The texture is shared, so this gives back the record's reference rather than destroying the
// texture; clearing the pointer prevents a second release.
static void ba_bump_map_release(void *data) {
  BaBumpMap *d = (BaBumpMap *)data;
  if (d->texture) si_bump_texture_release(d->texture);
  d->texture = nullptr;
}

// Gives back the old reference before taking a new one, so the record holds at most one. A null
// name is passed on as an empty string. The default amplitude 0.1 gives a height scale of 25.5.
static void ba_bump_map_changed(void *data) {
  BaBumpMap *d = (BaBumpMap *)data;
  d->height_scale = d->amplitude * 255;
  ba_bump_map_release(data);
  d->texture = si_bump_texture_read(d->file_name ? d->file_name : "");
}

// Passes the texture on without a test, unlike ba_old_bump_evaluate, so the case of no texture is
// left to the built-in.
static void ba_bump_map_evaluate(void *data) {
  BaBumpMap *d = (BaBumpMap *)data;
  si_bump_normal(*d->N, d->height_scale, d->texture);
}

static void ba_bump_map_evaluate_full(void *data) {
  BaBumpMap *d = (BaBumpMap *)data;
  si_bump_normal_filtered(*d->N, d->height_scale, d->texture);
}

// The plain and full slots differ here: the full one calls the filtered built-in with the same
// scale and texture. Init and release are needed because the record keeps a reference between
// calls.
static const SiCompiledShader ba_bump_map = {"cvh_wrapped_bump_map_displaceme",
                                             "wrapped bump map",
                                             CV_SHADER_CLASS_DISPLACEMENT,
                                             sizeof(BaBumpMap),
                                             SI_TABLE(ba_bump_map_params),
                                             SI_TABLE(ba_bump_map_globals),
                                             CV_FALSE,
                                             ba_bump_map_evaluate,
                                             ba_bump_map_evaluate_full,
                                             ba_bump_map_changed,
                                             ba_bump_map_init,
                                             ba_bump_map_release};

SI_COMPILED_SHADER(cvh_wrapped_bump_map_displaceme, ba_bump_map)
