/* ar_zsweep.h - visibility along one row of the preview stage.
 *
 * The row's spans (one per opening edge, in active-list order) are swept
 * left to right; each visible pixel goes to exactly one span-writer call,
 * each uncovered pixel to the background writer. */
#ifndef AR_ZSWEEP_H
#define AR_ZSWEEP_H

#include "cv.h"

typedef struct ArZSpan ArZSpan;
struct ArZSpan {
  ArZSpan *next;      /* next span start, in active-list order */
  ArZSpan *open_next; /* open list, ascending last pixel */
  void *poly;         /* the polygon the span belongs to */
  void *left, *right; /* its opening and closing edge */
  CtInt32 first, last; /* pixels */
  CtInt32 zx;         /* pixel at which z applies */
  CtInt64 z;          /* depth at pixel zx */
  CtInt32 gx;         /* depth change per pixel */
};

typedef void (*ArZSpanWriter)(ArZSpan *span, CtInt32 a, CtInt32 b);
typedef void (*ArZBackgroundWriter)(CtInt32 a, CtInt32 b);

/* Sweeps the spans (non-empty, first pixels non-decreasing) over pixels
 * x0..xlast; answers the pixel after the last one written. Pixels after
 * the last span are left to the caller. */
CtInt32 ar_zsweep(ArZSpan *spans, CtInt32 x0, ArZSpanWriter span_writer,
                  ArZBackgroundWriter background);

#endif
