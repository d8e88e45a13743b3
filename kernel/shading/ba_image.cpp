/* ba_image.cpp - the background shader "image": the pixels of an image
 * (given, or read from a file) behind the scene, repeated across the
 * picture. The image may describe a host pixel map of another pixel type;
 * each channel is cut out of the little-endian pixel word by a shift and a
 * mask and scaled to [0, 1].
 *
 * Pixel types: 0 RGB32, 1 ARGB32 (8-bit channels in bits 16-23, 8-15,
 * 0-7), 2 RGB16, 3 ARGB16 (5-bit channels), 4 RGB16 5-6-5, 5 RGB24 (bytes
 * red, green, blue from the lowest address). Other types give black. */
#include "ba_shaders.h"
#include "core/ss_handle.h"
#include "si_compiled.h"

typedef struct BaImage {
  SiInstanceHead head;
  char *file_name;
  /* Holder rule: checked where used. */
  CtImage image;
  CtInt32 pixel_type;
  /* Derived. */
  /* Holder rule: checked where used. */
  CtImage in_use;
  CtBoolean read_here; /* in_use was read by the shader and is its own */
  CtNat32 shift[3], mask[3];
  CtFloat scale[3];
  CtInt32 swap_red_blue;
  CtColour *Cb;
  CtNat32 *xp, *yp;
} BaImage;

static const SiParam ba_image_params[] = {
    SI_PARAM_STRING_OF(BaImage, file_name, "file name"),
    SI_PARAM_HANDLE_OF(BaImage, image, "image", SS_KIND_IMAGE),
    SI_PARAM_INT_OF(BaImage, pixel_type, "pixel type", 0),
};
static const SiGlobalUse ba_image_globals[] = {
    SI_GLOBAL_OF(BaImage, Cb, "Cb"), SI_GLOBAL_OF(BaImage, xp, "xp"), SI_GLOBAL_OF(BaImage, yp, "yp")};

static void ba_image_init(void *data) {
  BaImage *d = (BaImage *)data;
  d->in_use = nullptr;
  d->read_here = CV_FALSE;
}

static void ba_image_release(void *data) {
  BaImage *d = (BaImage *)data;
  if (d->in_use && d->read_here) CvImageDestroy(d->in_use);
  d->in_use = nullptr;
  d->read_here = CV_FALSE;
}

static void ba_image_changed(void *data) {
  BaImage *d = (BaImage *)data;
  ba_image_release(data);
  if (d->image) {
    d->in_use = d->image;
  } else if (d->file_name && d->file_name[0]) {
    d->in_use = CvImageRead(d->file_name);
    d->read_here = d->in_use != nullptr;
  }
  CtNat32 a = 0, b = 0;
  switch (d->pixel_type) {
    case 0: case 1: case 5: a = 8; b = 8; break;
    case 2: case 3: a = 5; b = 5; break;
    case 4: a = 5; b = 6; break;
    default: break;
  }
  d->shift[0] = a + b;
  d->shift[1] = a;
  d->shift[2] = 0;
  d->mask[0] = (1u << a) - 1;
  d->mask[1] = (1u << b) - 1;
  d->mask[2] = (1u << a) - 1;
  for (int k = 0; k < 3; k++) d->scale[k] = d->mask[k] ? 1.0f / (CtFloat)d->mask[k] : 0.0f;
  d->swap_red_blue = d->pixel_type == 5;
}

static void ba_image_evaluate(void *data) {
  BaImage *d = (BaImage *)data;
  const CtImage im = d->in_use;
  /* The image argument may have been destroyed since it was set: it is
   * read only while it lives (a caller's own record the kernel never
   * knew is read as before, save in the shell's calls). */
  if (!ss_handle_usable(im, SS_KIND_IMAGE) || !im->pixels || im->width == 0 || im->height == 0 ||
      im->bits_per_pixel <= 0) {
    *d->Cb = {0, 0, 0};
    return;
  }
  const CtNat32 x = *d->xp % im->width, y = *d->yp % im->height;
  const CtInt32 bytes = im->bits_per_pixel / 8 > 4 ? 4 : im->bits_per_pixel / 8;
  const CtNat8 *p = im->pixels + (size_t)y * (size_t)im->stride + (size_t)x * (size_t)bytes;
  CtNat32 word = 0;
  for (CtInt32 k = 0; k < bytes; k++) word |= (CtNat32)p[k] << (8 * k);
  CtFloat c[3];
  for (int k = 0; k < 3; k++) c[k] = (CtFloat)((word >> d->shift[k]) & d->mask[k]) * d->scale[k];
  if (d->swap_red_blue) *d->Cb = {c[2], c[1], c[0]};
  else *d->Cb = {c[0], c[1], c[2]};
}

static const SiCompiledShader ba_image = {
    "cvh_image_background", "image", CV_SHADER_CLASS_BACKGROUND, sizeof(BaImage),
    SI_TABLE(ba_image_params), SI_TABLE(ba_image_globals), CV_FALSE,
    ba_image_evaluate, ba_image_evaluate, ba_image_changed, ba_image_init, ba_image_release};

SI_COMPILED_SHADER(cvh_image_background, ba_image)
