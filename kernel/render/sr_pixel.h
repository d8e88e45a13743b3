/* sr_pixel.h - conversion of colours into the output pixel types. */
#ifndef SR_PIXEL_H
#define SR_PIXEL_H

#include "sr_vars.h"

/* 0 for anything not above 0 (zero, negatives, every NaN), trunc(c * 255
 * + 0.5) below 1, else 255: every float has its byte. */
CtNat8 sr_float_to_byte(CtFloat c);
/* [0, 1]: above 1 gives 1, anything not above 0 (NaN too) gives 0. */
CtFloat sr_clamp_unit(CtFloat c);
/* Bytes per pixel of an output type; 0 for a value that is no CtOutput. */
CtInt32 sr_output_pixel_size(CtOutput output);
/* Chooses the pixel store and background fill of the current output type. */
void sr_choose_pixel_functions(void);
/* The driver row function of an output type (null for an unknown type). */
SrRowWriter sr_driver_row_writer(CtOutput output);
/* Oversampling of n x n samples per output pixel: the rows of an enlarged
 * frame (columns samples wide) are summed into the accumulator, and on the
 * last of every n rows the averages of the unscaled_width output pixels
 * go to the driver row function `write` as output row y / n. */
typedef struct SrAverager {
  CtOutput output;
  CtInt32 scale;
  CtInt32 columns;
  CtInt32 unscaled_width;
  void *accumulator; /* sr_accumulator_size bytes, zeroed at the start */
  SrRowWriter write;
} SrAverager;
/* Adds row y of the enlarged frame; writes on the last row of a block. */
CtStatus sr_average_row(const SrAverager *averager, CtInt32 y, void *row);
/* The scanline frame's oversampling writer of an output type. */
SrRowWriter sr_average_row_writer(CtOutput output);
/* Bytes of the oversampling accumulator for the unscaled width. */
size_t sr_accumulator_size(CtOutput output, CtInt32 width);

#endif
