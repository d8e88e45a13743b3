/* q3_pixel_pack.cpp - float colours packed into the pixel formats of the
 * draw regions. Each channel is trunc(c x max) shifted into place, alpha
 * on top when the output carries alpha; 16-bit pixels are dithered by a
 * small random amount unless the colour is exact in the format or is the
 * clear colour. The last colour packed is cached, as runs of one colour
 * are common; the cache belongs to one pixel format and is dropped when
 * the format changes. */
#include <cstring>

#include "core/ss_rand.h"
#include "q3_front.h"

typedef struct Q3PackCache {
  bool valid;
  CtInt32 pixel_type;
  bool with_alpha;
  CtFloat colour[4];
  CtNat32 value;
} Q3PackCache;

static Q3PackCache q3_pack_cache;

void q3_pixel_cache_reset(void) { q3_pack_cache.valid = false; }

void q3_pixel_format_set(Q3PixelFormat *format, CtInt32 device_pixel_type) {
  static const struct {
    CtNat32 bits[4];
    CtFloat max[4];
  } formats[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}},         /* others */
      {{8, 8, 8, 8}, {255, 255, 255, 255}}, /* RGB32, ARGB32 */
      {{8, 8, 8, 0}, {255, 255, 255, 0}},   /* RGB24 */
      {{5, 5, 5, 1}, {31, 31, 31, 1}},      /* RGB16, ARGB16 */
      {{5, 6, 5, 0}, {31, 63, 31, 0}},      /* RGB16 5-6-5 */
  };
  int k = 0;
  switch (device_pixel_type) {
  case kQ3XDevicePixelTypeRGB32:
  case kQ3XDevicePixelTypeARGB32: k = 1; break;
  case kQ3XDevicePixelTypeRGB24: k = 2; break;
  case kQ3XDevicePixelTypeRGB16:
  case kQ3XDevicePixelTypeARGB16: k = 3; break;
  case kQ3XDevicePixelTypeRGB16_565: k = 4; break;
  default: k = 0; break;
  }
  memcpy(format->bits, formats[k].bits, sizeof format->bits);
  memcpy(format->max, formats[k].max, sizeof format->max);
  if (format->pixel_type != device_pixel_type) q3_pixel_cache_reset();
  format->pixel_type = device_pixel_type;
}

static bool q3_is_whole(CtFloat c, CtFloat max) {
  CtFloat v = c * max;
  return v == (CtFloat)(CtInt32)v;
}

CtNat32 q3_pixel_pack(const Q3ImageOutput *out, const Q3PixelFormat *format, CtNat32 pixel_size,
                      CtFloat colour[4]) {
  if (pixel_size <= 8) return 0;
  if (pixel_size == 16 && colour[0] != out->clear_colour[0] && colour[1] != out->clear_colour[1] &&
      colour[2] != out->clear_colour[2]) {
    CtFloat d = (CtFloat)((ss_rand_real() - 0.5) / 40);
    for (int k = 0; k < 3; k++)
      if (!q3_is_whole(colour[k], format->max[k])) {
        CtFloat c = colour[k] + d;
        colour[k] = c < 0 ? 0 : c > 1 ? 1 : c;
      }
  }
  Q3PackCache &cache = q3_pack_cache;
  const bool alpha = out->wants_alpha;
  if (cache.valid && cache.pixel_type == format->pixel_type && cache.with_alpha == alpha &&
      cache.colour[0] == colour[0] && cache.colour[1] == colour[1] &&
      cache.colour[2] == colour[2] && (!alpha || cache.colour[3] == colour[3]))
    return cache.value;
  const CtNat32 *bits = format->bits;
  CtNat32 value = (CtNat32)(colour[0] * format->max[0]) << (bits[1] + bits[2]) |
                  (CtNat32)(colour[1] * format->max[1]) << bits[2] |
                  (CtNat32)(colour[2] * format->max[2]);
  if (alpha) value |= (CtNat32)(colour[3] * format->max[3]) << (bits[0] + bits[1] + bits[2]);
  cache = {true, format->pixel_type, alpha, {colour[0], colour[1], colour[2], colour[3]}, value};
  return value;
}

void q3_pixel_store(void *image, CtNat32 row_bytes, CtNat32 pixel_size, TQ3Endian byte_order,
                    CtInt32 x, CtInt32 y, CtNat32 value) {
  CtNat8 *p = (CtNat8 *)image + (size_t)x * (pixel_size / 8) + (size_t)y * row_bytes;
  switch (pixel_size) {
  case 32: {
    CtNat32 v = value;
    memcpy(p, &v, 4);
    break;
  }
  case 24:
    if (byte_order == kQ3EndianLittle) {
      p[0] = (CtNat8)value, p[1] = (CtNat8)(value >> 8), p[2] = (CtNat8)(value >> 16);
    } else {
      p[0] = (CtNat8)(value >> 16), p[1] = (CtNat8)(value >> 8), p[2] = (CtNat8)value;
    }
    break;
  case 16: {
    CtNat16 v = (CtNat16)value;
    memcpy(p, &v, 2);
    break;
  }
  case 8: *p = (CtNat8)value; break;
  default: break;
  }
}
