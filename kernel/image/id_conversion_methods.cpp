// id_conversion_methods.cpp: the row converters of the colour reduction:
// nearest colour, random dither, ordered 16 x 16 dither, Floyd-Steinberg
// error diffusion (with optional noise) and grey.
//
// Error diffusion keeps two rows of carried errors, one entry per column
// and one on each side, so that the weights for the columns left and
// right of the row need no bounds tests in the loop.
#include "id_conversion.h"

#include <cstring>

namespace {

int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

bool eight_bit(const IdConversion *c) { return c->kind != ID_KIND_TRUE_COLOUR; }

// Adds the three table entries into one pixel value, so r, g and b must lie in 0..255. With
// multipliers 36, 6 and 1, levels 1, 2 and 3 give 36 + 12 + 3 = 51, plus the base for cube and
// grey.
uint32_t pack(const IdConversion *c, int r, int g, int b) {
  return c->red[r] + c->green[g] + c->blue[b] + (eight_bit(c) ? uint32_t(c->base) : 0);
}

// Without a generator the answer is 0.5, the middle of the range, which the callers' 2r - 1 turns
// into no noise.
double next_random(IdConversion *c) {
  return c->random.next ? c->random.next(c->random.context) : 0.5;
}

void convert_random(IdConversion *c, const uint8_t *rgb) {
  if (c->random.restart) c->random.restart(c->random.context);
  const float spread = float(c->step) * c->amplitude;
  for (uint32_t x = 0; x < c->width; ++x, rgb += 3) {
    // One draw serves all three channels, so the noise shifts brightness rather than hue. With
    // step 51 and amplitude 0.375 the spread is 19.125 and n runs from -18.625 to just under
    // 19.625, the 0.5 being there for rounding.
    const float n = spread * float(2.0 * next_random(c) - 1.0) + 0.5f;
    c->out[x] = pack(c, clamp255(int(float(rgb[0]) + n)), clamp255(int(float(rgb[1]) + n)),
                     clamp255(int(float(rgb[2]) + n)));
  }
}

void convert_ordered(IdConversion *c, int32_t y, const uint8_t *rgb) {
  // Masking the unsigned value keeps the index in 0..15 for a negative y too: -1 gives 15.
  const uint32_t row = uint32_t(y) & 15;
  for (uint32_t x = 0; x < c->width; ++x, rgb += 3) {
    const uint32_t t = c->threshold[x & 15][row];
    uint32_t r = c->red[rgb[0]], g = c->green[rgb[1]], b = c->blue[rgb[2]];
    // The tables hold the level below the colour, and the threshold decides whether to go one up.
    // With step 51, 100 is level 1 with fraction 49 and rises where the threshold is under 49. The
    // test against the maximum stops a rise past the top level, which would spill into another
    // channel's values.
    if (t < c->fraction[rgb[0]] && r < c->max_r) r += c->r_mult;
    if (t < c->fraction[rgb[1]] && g < c->max_g) g += c->g_mult;
    if (t < c->fraction[rgb[2]] && b < c->max_b) b += c->b_mult;
    c->out[x] = uint32_t(c->base) + r + g + b;
  }
}

void convert_floyd(IdConversion *c, const uint8_t *rgb) {
  int32_t *cur = c->errors[0], *next = c->errors[1];
  // Clearing three columns is enough, because the loop assigns the below-right entry and so
  // initialises each later column before anything is added to it.
  memset(next, 0, 3 * 3 * sizeof(int32_t)); // columns -1, 0 and 1
  const bool noise = c->amplitude > 0;
  const int32_t s = c->step;
  for (uint32_t x = 0; x < c->width; ++x, rgb += 3) {
    int v[3];
    const float n = noise ? float(s) * c->amplitude * float(2.0 * next_random(c) - 1.0) + 0.5f : 0;
    for (int ch = 0; ch < 3; ++ch) {
      // Entry x + 1 belongs to column x, since the row starts with column -1.
      const int carried = rgb[ch] + cur[3 * (x + 1) + ch];
      v[ch] = clamp255(noise ? int(float(carried) + n) : carried);
    }
    c->out[x] = pack(c, v[0], v[1], v[2]);
    for (int ch = 0; ch < 3; ++ch) {
      int32_t err = c->error[v[ch]];
      // The weight tables cover -s..s only, so the error is limited to that range before s is
      // added to make it an index.
      err = err < -s ? -s : err > s ? s : err;
      const size_t e = size_t(err + s);
      cur[3 * (x + 2) + ch] += c->w7[e];
      next[3 * (x + 1) + ch] += c->w5[e];
      next[3 * x + ch] += c->w3[e];
      next[3 * (x + 2) + ch] = c->w1[e];
    }
  }
  // The errors gathered for the row below become the current ones, so rows must be converted in
  // the order in which they are to be diffused.
  c->errors[0] = next;
  c->errors[1] = cur;
}

} // namespace

uint32_t id_conversion_width(IdConversion *c, uint32_t width) {
  if (width != c->width || !c->out) {
    fd_free(c->out);
    // The extra entry keeps the request above zero bytes for a width of 0.
    c->out = static_cast<uint32_t *>(fd_alloc(sizeof(uint32_t) * (size_t(width) + 1)));
    c->width = c->out ? width : 0;
    if (!c->out) return CV_STATUS_WARNING_MEMORY;
  }
  if (c->method == ID_FLOYD && (c->error_width != width || !c->errors[0])) {
    for (int32_t *&row : c->errors) {
      fd_free(row);
      // Columns -1 to width, and never fewer than the three (-1, 0
      // and 1) that the start of every row clears.
      row = static_cast<int32_t *>(
          fd_alloc(sizeof(int32_t) * 3 * (size_t(width) + 2 + (width == 0))));
    }
    if (!c->errors[0] || !c->errors[1]) {
      // A width of 0 here makes the next call with a real width allocate the error rows again.
      c->error_width = 0;
      return CV_STATUS_WARNING_MEMORY;
    }
    c->error_width = width;
  }
  return CV_STATUS_OK;
}

// Uses the tables alone, without noise, threshold or carried error, so one colour gives the same
// value at each call.
uint32_t id_conversion_value(const IdConversion *c, const uint8_t *rgb) {
  return pack(c, rgb[0], rgb[1], rgb[2]);
}

void id_conversion_convert(IdConversion *c, int32_t y, const uint8_t *rgb) {
  c->y = y;
  if (!c->out) return;
  switch (c->method) {
  case ID_RANDOM: convert_random(c, rgb); break;
  case ID_ORDERED: convert_ordered(c, y, rgb); break;
  case ID_FLOYD:
    if (c->errors[0]) convert_floyd(c, rgb);
    break;
  case ID_NEAREST:
  case ID_GREY:
    for (uint32_t x = 0; x < c->width; ++x, rgb += 3) c->out[x] = pack(c, rgb[0], rgb[1], rgb[2]);
    break;
  }
}

// Frees the buffers but not the record, which belongs to the caller. The pointers are cleared so
// that a second release does not free them twice.
void id_conversion_release(IdConversion *c) {
  fd_free(c->w7);
  fd_free(c->w5);
  fd_free(c->w3);
  fd_free(c->w1);
  fd_free(c->errors[0]);
  fd_free(c->errors[1]);
  fd_free(c->out);
  c->w7 = c->w5 = c->w3 = c->w1 = nullptr;
  c->errors[0] = c->errors[1] = nullptr;
  c->out = nullptr;
  c->width = c->error_width = 0;
}
