// id_conversion.h: colour reduction of the driver module: RGB rows turned
// into rows of 32-bit pixel values (palette indices or packed colours) for
// drivers whose device does not take 24-bit rows. Kinds: true colour,
// colour cube, grey; methods: nearest colour, random dither, ordered
// 16 x 16 dither, Floyd-Steinberg error diffusion with optional noise.
//
// This header holds the arithmetic, independent of any driver: the
// controls a driver answered go in, a conversion record comes out, and
// rows are converted through it. Wiring the record to a driver's row slot
// is id_conversion_begin and its neighbours.
#pragma once

#include "cv_status.h"
#include "cv_types.h"
#include "fd_file.h"

enum IdConversionKind { ID_KIND_TRUE_COLOUR = 1, ID_KIND_CUBE = 3, ID_KIND_GREY = 4 };

// CtDriverConversion values.
enum {
  CV_CONVERSION_NOT_SET = 0,
  CV_CONVERSION_DITHER_RGB = 1,
  CV_CONVERSION_FS_RGB = 2,
  CV_CONVERSION_FS_DITHER_RGB = 3,
  CV_CONVERSION_FS_MONOCHROME = 4,
  CV_CONVERSION_GREYSCALE = 5,
  CV_CONVERSION_NEAREST_RGB = 6,
  CV_CONVERSION_O_DITHER_RGB = 7,
};

// The driver controls a conversion reads; `has_...` is false for a
// control the driver did not answer.
struct IdConversionControls {
  const char *driver_name;
  bool has_size, has_r, has_g, has_b, has_base, has_gamma, has_method, has_amplitude;
  int32_t size;
  uint32_t r_mult, g_mult, b_mult;
  int32_t base;
  double gamma;
  int32_t method;
  float amplitude;
};

// Source of the pseudo-random reals in [0, 1) of the random methods.
struct IdRandom {
  void *context;
  uint32_t (*fill)(void *context, int32_t n);
  void (*restart)(void *context);
  double (*next)(void *context);
};

enum IdMethod { ID_NEAREST, ID_RANDOM, ID_ORDERED, ID_FLOYD, ID_GREY };

struct IdConversion {
  int kind;
  IdMethod method;
  int32_t levels1; // levels - 1
  int32_t step;    // 255 / (levels - 1); 1 for true colour
  uint32_t r_mult, g_mult, b_mult;
  int32_t base; // added for cube and grey values
  double gamma;
  float amplitude;
  IdRandom random;
  uint32_t red[256], green[256], blue[256];
  int32_t error[256]; // cube: i minus its level's value
  // ordered dither
  uint32_t threshold[16][16]; // [x mod 16][y mod 16]
  uint32_t fraction[256];
  uint32_t max_r, max_g, max_b;
  // error diffusion: weights over -step..+step, two rows of errors
  int32_t *w7, *w5, *w3, *w1;
  int32_t *errors[2]; // (width + 2) x 3 each, column -1 first
  uint32_t error_width;
  // output row
  uint32_t *out;
  uint32_t width;
  int32_t y;
};

// Sets the record up for `kind` from the controls, posting diagnostic 466
// (module 26) for each control that is missing and taking its default.
// Answers 0, 256 for an unsupported kind, 0x20000006 without memory.
uint32_t id_conversion_setup(IdConversion *c, int kind, const IdConversionControls *controls,
                             const IdRandom *random);
// Output row of `width` values; answers 0 or 0x20000006.
uint32_t id_conversion_width(IdConversion *c, uint32_t width);
// Converts one RGB row of the set width into c->out.
void id_conversion_convert(IdConversion *c, int32_t y, const uint8_t *rgb);
// The value of one colour (foreground, background).
uint32_t id_conversion_value(const IdConversion *c, const uint8_t *rgb);
void id_conversion_release(IdConversion *c);

// --- on the driver in call (id_conversion_driver.cpp) ---
// Begins a conversion of `kind` (1, 3 or 4; 2 and 5 answer 256): the
// driver's WRITE_ROW slot converts from now on. 16 with warning 464 when
// one is active already.
CtStatus id_conversion_begin(CtInt32 kind);
// Width of the rows to come (at every image begin).
CtStatus id_conversion_set_width(CtNat32 width, CtInt32 y);
// The driver's WRITE_ROW while a conversion is active: converts the row
// and passes it to the driver's WRITE_PIXELS.
CtStatus id_conversion_row(CtInt32 y, const CtNat8 *rgb);
// The value of one colour (foreground, background).
CtStatus id_conversion_colour(const CtNat8 *rgb, CtNat32 *value);
// Ends the conversion and puts the WRITE_ROW slot back.
CtStatus id_conversion_end(void);
