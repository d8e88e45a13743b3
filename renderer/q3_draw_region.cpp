/* q3_draw_region.cpp - rows and lines written straight into the image
 * buffer of a draw region.
 *
 * A region's rectangle is where the device transform puts the frustum's
 * square; a pixel is written only inside it, inside the buffer the
 * descriptor describes, and, for a partially exposed region, where its
 * clip mask has a bit set. */
#include <cstring>

#include "image/id_line_walk.h"
#include "q3_front.h"

/* What one access to a region needs to place and test pixels. */
typedef struct Q3RegionAccess {
  TQ3XDrawRegionDescriptor *descriptor;
  void *image;
  TQ3XClipMaskState clip;
  TQ3Bitmap *mask;
  CtInt32 offset_x, offset_y;
  CtInt32 x0, x1, y0, y1; /* the region's rectangle, inclusive */
} Q3RegionAccess;

static CtInt32 q3_round(float v) { return v >= 0 ? (CtInt32)(v + 0.5f) : (CtInt32)(v - 0.5f); }

static TQ3Status q3_region_begin(TQ3XDrawRegion region, Q3RegionAccess *a) {
  if (Q3XDrawRegion_StartAccessToImageBuffer(region, kQ3XDrawRegionServicesNoneFlag, &a->descriptor,
                                             &a->image) != kQ3Success)
    return kQ3Failure;
  TQ3Matrix4x4 *transform = nullptr;
  float ox = 0, oy = 0;
  a->clip = kQ3XClipMaskNotExposed;
  a->mask = nullptr;
  Q3XDrawRegion_GetClipFlags(region, &a->clip);
  Q3XDrawRegion_GetClipMask(region, &a->mask);
  Q3XDrawRegion_GetDeviceTransform(region, &transform);
  Q3XDrawRegion_GetDeviceOffsetX(region, &ox);
  Q3XDrawRegion_GetDeviceOffsetY(region, &oy);
  a->offset_x = (CtInt32)ox;
  a->offset_y = (CtInt32)oy;
  TQ3RationalPoint4D p[2];
  const TQ3Point3D corners[2] = {{-1, -1, -1}, {1, 1, 0}};
  for (int k = 0; k < 2; k++) {
    const TQ3Point3D &c = corners[k];
    if (transform) {
      const float(*m)[4] = transform->value;
      p[k] = {c.x * m[0][0] + c.y * m[1][0] + c.z * m[2][0] + m[3][0],
              c.x * m[0][1] + c.y * m[1][1] + c.z * m[2][1] + m[3][1],
              c.x * m[0][2] + c.y * m[1][2] + c.z * m[2][2] + m[3][2],
              c.x * m[0][3] + c.y * m[1][3] + c.z * m[2][3] + m[3][3]};
    } else {
      p[k] = {c.x, c.y, c.z, 1};
    }
  }
  a->x0 = q3_round(p[0].x);
  a->x1 = q3_round(p[1].x - 1);
  a->y0 = q3_round(p[1].y);
  a->y1 = q3_round(p[0].y - 1);
  /* Nothing outside the buffer, whatever the transform says. */
  if (a->x0 < 0) a->x0 = 0;
  if (a->y0 < 0) a->y0 = 0;
  if (a->x1 > (CtInt32)a->descriptor->width - 1) a->x1 = (CtInt32)a->descriptor->width - 1;
  if (a->y1 > (CtInt32)a->descriptor->height - 1) a->y1 = (CtInt32)a->descriptor->height - 1;
  return kQ3Success;
}

static bool q3_mask_bit(const TQ3Bitmap *mask, CtInt32 x, CtInt32 y) {
  if (!mask || !mask->image || x < 0 || y < 0 || (CtNat32)x >= mask->width ||
      (CtNat32)y >= mask->height)
    return false;
  const CtNat8 *row = mask->image + (size_t)y * mask->rowBytes;
  CtNat32 word;
  memcpy(&word, row + (size_t)(x / 32) * 4, 4);
  return (word >> (31 - x % 32)) & 1u;
}

static bool q3_visible(const Q3RegionAccess &a, CtInt32 x, CtInt32 y) {
  if (x < a.x0 || x > a.x1 || y < a.y0 || y > a.y1) return false;
  switch (a.clip) {
  case kQ3XClipMaskFullyExposed: return true;
  case kQ3XClipMaskPartiallyExposed: return q3_mask_bit(a.mask, x, y);
  default: return false;
  }
}

static void q3_put(Q3ImageOutput *out, const Q3RegionAccess &a, CtInt32 x, CtInt32 y,
                   const CtFloat *pixel) {
  CtFloat colour[4] = {pixel[0], pixel[1], pixel[2], out->channels == 4 ? pixel[3] : 1.0f};
  const TQ3XDrawRegionDescriptor *d = a.descriptor;
  CtNat32 value = q3_pixel_pack(out, &out->format, d->pixelSize, colour);
  q3_pixel_store(a.image, d->rowBytes, d->pixelSize, d->byteOrder, x, y, value);
}

/* A run of 32-bit pixels of one row, packed as q3_pixel_pack packs them
 * (no dithering at this size), without the per-pixel calls. */
static void q3_put_run32(const Q3ImageOutput *out, const Q3RegionAccess &a, CtInt32 x, CtInt32 y,
                         const CtFloat *pixels, CtInt32 count) {
  CtNat8 *p = (CtNat8 *)a.image + (size_t)y * a.descriptor->rowBytes + (size_t)x * 4;
  const CtNat32 channels = out->channels;
  /* Without alpha in the output the top byte stays 0; without alpha in
   * the rows the coverage is whole. */
  const CtNat32 opaque = out->wants_alpha && channels != 4 ? 0xff000000u : 0;
  const bool alpha = out->wants_alpha && channels == 4;
  for (CtInt32 i = 0; i < count; i++, pixels += channels, p += 4) {
    CtNat32 value = opaque | (CtNat32)(pixels[0] * 255.0f) << 16 |
                    (CtNat32)(pixels[1] * 255.0f) << 8 | (CtNat32)(pixels[2] * 255.0f);
    if (alpha) value |= (CtNat32)(pixels[3] * 255.0f) << 24;
    memcpy(p, &value, 4);
  }
}

TQ3Status q3_region_write_row(Q3ImageOutput *out, TQ3XDrawRegion region, CtInt32 row,
                              const CtFloat *pixels, CtNat32 width) {
  Q3RegionAccess a;
  if (q3_region_begin(region, &a) != kQ3Success) return kQ3Failure;
  q3_pixel_format_set(&out->format, a.descriptor->pixelType);
  const CtInt32 y = a.offset_y + row;
  if (y >= a.y0 && y <= a.y1 && a.clip != kQ3XClipMaskNotExposed) {
    /* The columns of the row that fall inside the rectangle. */
    CtInt32 first = a.x0 - a.offset_x, last = a.x1 - a.offset_x;
    if (first < 0) first = 0;
    if (last > (CtInt32)width - 1) last = (CtInt32)width - 1;
    if (a.clip == kQ3XClipMaskFullyExposed && a.descriptor->pixelSize == 32) {
      if (last >= first)
        q3_put_run32(out, a, a.offset_x + first, y, pixels + (size_t)first * out->channels,
                     last - first + 1);
      return Q3XDrawRegion_End(region);
    }
    for (CtInt32 i = first; i <= last; i++) {
      CtInt32 x = a.offset_x + i;
      if (a.clip == kQ3XClipMaskPartiallyExposed && !q3_mask_bit(a.mask, x, y)) continue;
      q3_put(out, a, x, y, pixels + (size_t)i * out->channels);
    }
  }
  return Q3XDrawRegion_End(region);
}

TQ3Status q3_region_draw_line(Q3ImageOutput *out, TQ3XDrawRegion region, const CtInt32 *start,
                              const CtInt32 *end) {
  Q3RegionAccess a;
  if (q3_region_begin(region, &a) != kQ3Success) return kQ3Failure;
  q3_pixel_format_set(&out->format, a.descriptor->pixelType);
  const CtFloat *c = out->marker_colour;
  const CtFloat colour[4] = {c[0], c[1], c[2], 1.0f};
  auto plot = [&](CtInt32 x, CtInt32 y) {
    x += a.offset_x;
    y += a.offset_y;
    if (q3_visible(a, x, y)) q3_put(out, a, x, y, colour);
  };
  id_line_walk(start[0], start[1], end[0], end[1], plot);
  return Q3XDrawRegion_End(region);
}
