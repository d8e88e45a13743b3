/* ba_wrimg.cpp - the colour shader "wrapped image": a texture (given, or
 * read from a file) sampled at (s, t), repeating; with clamping on, points
 * outside [0, 1] in a clamped direction keep the incoming colour. The
 * preview form takes the nearest texel, the full form a filtered sample. */
#include "ba_shaders.h"
#include "core/ss_handle.h"
#include "si_compiled.h"
#include "si_internal.h"

typedef struct BaWrappedImage {
  SiInstanceHead head;
  char *file_name;
  /* Holder rule: a reference. */
  CtTexture texture;
  CtInt32 clamp_s, clamp_t;
  /* Derived. */
  /* Holder rule: a reference. */
  CtTexture in_use;
  CtBoolean read_here;
  CtInt32 clamping;
  CtColour **Ci;
  CtColour *Co;
  CtFloat *s, *t;
} BaWrappedImage;

static const SiParam ba_wrimg_params[] = {
    SI_PARAM_STRING_OF(BaWrappedImage, file_name, "file name"),
    SI_PARAM_HANDLE_OF(BaWrappedImage, texture, "texture", SS_KIND_TEXTURE),
    SI_PARAM_BOOLEAN_OF(BaWrappedImage, clamp_s, "clamp_s", 0),
    SI_PARAM_BOOLEAN_OF(BaWrappedImage, clamp_t, "clamp_t", 0),
};
static const SiGlobalUse ba_wrimg_globals[] = {
    SI_GLOBAL_OF(BaWrappedImage, Ci, "Ci"), SI_GLOBAL_OF(BaWrappedImage, Co, "Co"),
    SI_GLOBAL_OF(BaWrappedImage, s, "s"), SI_GLOBAL_OF(BaWrappedImage, t, "t")};

static void ba_wrimg_init(void *data) {
  BaWrappedImage *d = (BaWrappedImage *)data;
  d->in_use = nullptr;
  d->read_here = CV_FALSE;
  d->clamping = 0;
}

static void ba_wrimg_release(void *data) {
  BaWrappedImage *d = (BaWrappedImage *)data;
  if (d->in_use && d->read_here) CvTextureDestroy(d->in_use);
  d->in_use = nullptr;
  d->read_here = CV_FALSE;
}

static void ba_wrimg_changed(void *data) {
  BaWrappedImage *d = (BaWrappedImage *)data;
  ba_wrimg_release(data);
  if (d->texture) {
    d->in_use = d->texture;
  } else if (d->file_name && d->file_name[0]) {
    d->in_use = CvTextureRead(d->file_name, 3);
    d->read_here = d->in_use != nullptr;
  }
  d->clamping = d->clamp_s || d->clamp_t;
}

static bool ba_wrimg_outside(const BaWrappedImage *d) {
  const CtFloat s = *d->s, t = *d->t;
  return d->clamping && ((d->clamp_s && !(s >= 0 && s <= 1)) || (d->clamp_t && !(t >= 0 && t <= 1)));
}

static void ba_wrimg_evaluate(void *data) {
  BaWrappedImage *d = (BaWrappedImage *)data;
  if (ba_wrimg_outside(d)) {
    *d->Co = **d->Ci;
    return;
  }
  si_texture_lookup(&d->Co->red, 3, d->in_use);
}

static void ba_wrimg_evaluate_full(void *data) {
  BaWrappedImage *d = (BaWrappedImage *)data;
  if (ba_wrimg_outside(d)) {
    *d->Co = **d->Ci;
    return;
  }
  si_texture_lookup_filtered(&d->Co->red, 3, d->in_use);
}

static const SiCompiledShader ba_wrimg = {
    "cvh_wrapped_image_colour", "wrapped image", CV_SHADER_CLASS_COLOUR, sizeof(BaWrappedImage),
    SI_TABLE(ba_wrimg_params), SI_TABLE(ba_wrimg_globals), CV_FALSE,
    ba_wrimg_evaluate, ba_wrimg_evaluate_full, ba_wrimg_changed, ba_wrimg_init, ba_wrimg_release};

SI_COMPILED_SHADER(cvh_wrapped_image_colour, ba_wrimg)
