// id_conversion_setup.cpp: set-up of a colour reduction: the driver's
// controls or their defaults, and the level tables of each kind.
#include "id_conversion.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t DRIVER_MODULE = 26;

// Only posts the diagnostic; putting the default in place is left to the caller.
void missing(const IdConversionControls *k, const char *control, const char *default_text) {
  fd_diag_texts(CV_SEVERITY_DEBUG, 466, DRIVER_MODULE, control, k->driver_name, default_text);
}

// A multiplier of 0 counts as missing, since it would drop its channel from the pixel value.
uint32_t mult(const IdConversionControls *k, bool has, uint32_t v, const char *name, uint32_t d,
              const char *d_text) {
  if (has && v != 0) return v;
  missing(k, name, d_text);
  return d;
}

// Needs the step, levels and multipliers already set. It replaces the cube's rounded tables by
// ones that round down, because convert_ordered only ever raises a level.
uint32_t build_ordered(IdConversion *c) {
  static const int M[4][4] = {{0, 14, 3, 13}, {11, 5, 8, 6}, {12, 2, 15, 1}, {7, 9, 4, 10}};
  // The low two bits of x and y pick the coarse matrix entry and the next two bits the fine one,
  // worth a sixteenth. With step 51, x = 1 and y = 0 give 11 * 50 / 16 + 0.5, stored as 34. The
  // thresholds then span 0..50, like the remainders they are compared with.
  for (int b = 0; b < 4; ++b)
    for (int cc = 0; cc < 4; ++cc)
      for (int e = 0; e < 4; ++e)
        for (int j = 0; j < 4; ++j)
          c->threshold[4 * e + b][4 * j + cc] =
              uint32_t((M[b][cc] + M[e][j] / 16.0) * double(c->step - 1) / 16.0 + 0.5);
  for (int i = 0; i < 256; ++i) {
    c->red[i] = uint32_t(i / c->step) * c->r_mult;
    c->green[i] = uint32_t(i / c->step) * c->g_mult;
    c->blue[i] = uint32_t(i / c->step) * c->b_mult;
    c->fraction[i] = uint32_t(i % c->step);
  }
  c->fraction[255] = 0;
  // What the top level adds to a pixel, the limit for convert_ordered. At 5 levels the step is 63,
  // so 254 is already level 4 with remainder 2 and must not rise to a fifth.
  c->max_r = c->r_mult * uint32_t(c->levels1);
  c->max_g = c->g_mult * uint32_t(c->levels1);
  c->max_b = c->b_mult * uint32_t(c->levels1);
  return CV_STATUS_OK;
}

uint32_t build_floyd(IdConversion *c) {
  const size_t n = 2 * size_t(c->step) + 1;
  int32_t **tables[4] = {&c->w7, &c->w5, &c->w3, &c->w1};
  for (int32_t **t : tables) {
    *t = static_cast<int32_t *>(fd_alloc(n * sizeof(int32_t)));
    // Tables allocated so far stay in the record; id_conversion_setup releases them when it sees
    // the status.
    if (!*t) return CV_STATUS_WARNING_MEMORY;
  }
  for (int32_t e = -c->step; e <= c->step; ++e) {
    const size_t i = size_t(e + c->step);
    c->w7[i] = (7 * e + 8) / 16;
    c->w5[i] = (5 * e + 8) / 16;
    c->w3[i] = (3 * e + 8) / 16;
    // The last weight takes what rounding left over, so the four shares add up to the error
    // exactly: 51 splits into 22, 16, 10 and 3.
    c->w1[i] = e - c->w3[i] - c->w5[i] - c->w7[i];
  }
  return c->random.fill ? c->random.fill(c->random.context, 100) : CV_STATUS_OK;
}

} // namespace

uint32_t id_conversion_setup(IdConversion *c, int kind, const IdConversionControls *k,
                             const IdRandom *random) {
  // Clears the pointers without freeing them, so a record in use must be released first. The null
  // pointers let a failed set-up be released half built, and make id_conversion_width allocate the
  // output row, which has to happen before rows convert.
  memset(c, 0, sizeof *c);
  c->kind = kind;
  if (random) c->random = *random;
  c->amplitude = k->has_amplitude ? k->amplitude : 0.0f;
  // The -1 matches no conversion value, so an unanswered control takes the default with a
  // diagnostic, while CV_CONVERSION_NOT_SET takes it silently.
  const int32_t method = k->has_method ? k->method : -1;
  if (kind == ID_KIND_TRUE_COLOUR) {
    c->r_mult = mult(k, k->has_r, k->r_mult, "CV_CONTROL_DRIVER_RGB_R_MULT", 65536, "256 * 256");
    c->g_mult = mult(k, k->has_g, k->g_mult, "CV_CONTROL_DRIVER_RGB_G_MULT", 256, "256");
    c->b_mult = mult(k, k->has_b, k->b_mult, "CV_CONTROL_DRIVER_RGB_B_MULT", 1, "1");
    c->gamma = k->has_gamma && k->gamma != 0 ? k->gamma
                                             : (missing(k, "CV_CONTROL_DRIVER_GAMMA", "1.5"), 1.5);
    c->step = 1;
    c->levels1 = 255;
    for (int i = 0; i < 256; ++i) {
      // Gamma is folded into the tables, so converting a row costs only lookups. With gamma 1.5 a
      // 64 becomes 101, while 0 and 255 stay as they are.
      const uint32_t v = uint32_t(std::pow(i / 255.0, 1.0 / c->gamma) * 255.0 + 0.5);
      c->red[i] = v * c->r_mult;
      c->green[i] = v * c->g_mult;
      c->blue[i] = v * c->b_mult;
    }
    if (method == CV_CONVERSION_DITHER_RGB) {
      c->method = ID_RANDOM;
      if (c->amplitude == 0) c->amplitude = 2.0f;
    } else {
      if (method != CV_CONVERSION_NOT_SET && method != CV_CONVERSION_NEAREST_RGB)
        missing(k, "CV_CONTROL_DRIVER_CONVERSION", "\"CV_CONVERSION_NEAREST_RGB\"");
      c->method = ID_NEAREST;
    }
  } else if (kind == ID_KIND_CUBE) {
    int32_t levels = k->has_size && k->size >= 2 ? k->size : 0;
    if (!levels) {
      missing(k, "CV_CONTROL_DRIVER_RGB_SIZE", "6");
      levels = 6;
    }
    // More than 256 levels would make the step 255 / levels1 come out as 0, and build_ordered
    // divides by it.
    if (levels > 256) levels = 256;
    c->r_mult = mult(k, k->has_r, k->r_mult, "CV_CONTROL_DRIVER_RGB_R_MULT", 36, "6 * 6");
    c->g_mult = mult(k, k->has_g, k->g_mult, "CV_CONTROL_DRIVER_RGB_G_MULT", 6, "6");
    c->b_mult = mult(k, k->has_b, k->b_mult, "CV_CONTROL_DRIVER_RGB_B_MULT", 1, "1");
    if (k->has_base)
      c->base = k->base;
    else
      missing(k, "CV_CONTROL_DRIVER_RGB_BASE", "0");
    c->levels1 = levels - 1;
    c->step = 255 / c->levels1;
    for (int i = 0; i < 256; ++i) {
      // Rounds to the nearest level. With 6 levels 127 gives level 2 and error 25, while 128 gives
      // level 3 and error -25.
      const int32_t e = (i * c->levels1 + 128) >> 8;
      c->red[i] = c->r_mult * uint32_t(e);
      c->green[i] = c->g_mult * uint32_t(e);
      c->blue[i] = c->b_mult * uint32_t(e);
      c->error[i] = i - e * c->step;
    }
    switch (method) {
    case CV_CONVERSION_DITHER_RGB:
      c->method = ID_RANDOM;
      if (c->amplitude == 0) c->amplitude = 0.375f;
      break;
    case CV_CONVERSION_FS_DITHER_RGB:
      c->method = ID_FLOYD;
      if (c->amplitude == 0) c->amplitude = 0.15f;
      break;
    case CV_CONVERSION_NEAREST_RGB: c->method = ID_NEAREST; break;
    case CV_CONVERSION_O_DITHER_RGB: c->method = ID_ORDERED; break;
    case CV_CONVERSION_NOT_SET:
    case CV_CONVERSION_FS_RGB:
      c->method = ID_FLOYD;
      // Zero turns off the noise in convert_floyd even when the driver answered a dither
      // amplitude.
      c->amplitude = 0;
      break;
    default:
      missing(k, "CV_CONTROL_DRIVER_CONVERSION", "\"CV_CONVERSION_FS_RGB\"");
      c->method = ID_FLOYD;
      c->amplitude = 0;
      break;
    }
  } else if (kind == ID_KIND_GREY) {
    int32_t levels = k->has_size && k->size != 1 ? k->size : 0;
    if (!levels) {
      missing(k, "CV_CONTROL_DRIVER_RGB_SIZE", "256");
      levels = 256;
    }
    // Unlike the cube, a size out of range is refused here and not adjusted. Nothing has been
    // allocated yet, so there is nothing to release.
    if (levels < 2 || levels > 256) return CV_STATUS_FAILED_ARGUMENT;
    if (k->has_base)
      c->base = k->base;
    else
      missing(k, "CV_CONTROL_DRIVER_RGB_BASE", "0");
    c->levels1 = levels - 1;
    c->step = 255 / c->levels1;
    for (int i = 0; i < 256; ++i) {
      // Each table holds its channel's share of the grey level, so the sum in pack is the grey
      // value and the multipliers stay unused. At 256 levels a green of 255 is cut to 149 and then
      // scaled to 148.
      c->red[i] = uint32_t((c->levels1 * int32_t(i * 0.299) + 128) >> 8);
      c->green[i] = uint32_t((c->levels1 * int32_t(i * 0.587) + 128) >> 8);
      c->blue[i] = uint32_t((c->levels1 * int32_t(i * 0.114) + 128) >> 8);
    }
    if (method != CV_CONVERSION_NOT_SET && method != CV_CONVERSION_GREYSCALE)
      missing(k, "CV_CONTROL_DRIVER_CONVERSION", "\"CV_CONVERSION_GREYSCALE\"");
    c->method = ID_GREY;
  } else {
    return CV_STATUS_NOT_PROVIDED;
  }
  uint32_t st = CV_STATUS_OK;
  // The builders read the step, levels and multipliers, so they run after the kind has been set
  // up.
  if (c->method == ID_ORDERED)
    st = build_ordered(c);
  else if (c->method == ID_FLOYD)
    st = build_floyd(c);
  else if (c->method == ID_RANDOM && c->random.fill)
    st = c->random.fill(c->random.context, 200);
  if (st) id_conversion_release(c);
  return st;
}
