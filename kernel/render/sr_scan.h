/* sr_scan.h - the records and methods of the scanline renderer's own
 * stages (flat, Gouraud, Phong): a one-row depth buffer, each polygon's
 * active edges paired even-odd, and a span writer per execute. */
#ifndef SR_SCAN_H
#define SR_SCAN_H

#include "sr_vars.h"

typedef struct SrScanPoly {
  SrPoly head;
  SrEdgeList edges;   /* active edges, ascending x then dx/dy */
  SrEdgeList pending; /* edges waiting for their first row, ascending */
  union {
    CtFloat sum[3];   /* flat colour: sums, then the average */
    CtNat8 bytes[4];  /* the 8-bit average of an RGB_NAT8 frame */
  } flat;
} SrScanPoly;

typedef struct SrScanEdge {
  SrEdge head;
  CtInt32 first_row;  /* relative to the window; the pending list's key */
  CtInt32 left, right;
  CtColour c0, c1;    /* Gouraud colours at the start and end */
} SrScanEdge;

/* Builds the pools and the three stages into the state. */
CtStatus sr_scan_build(void);
void sr_scan_destroy(void);

/* Flat and Gouraud methods (sr_shade.cpp). */
void sr_flat_bind(SrPoly *poly);
void sr_flat_accumulate(SrEdge *edge, CtVert previous, CtVert current);
void sr_flat_done_nat8(SrPoly *poly);
void sr_flat_done_float(SrPoly *poly);
void sr_gouraud_bind(SrPoly *poly);
void sr_gouraud_vertices(SrEdge *edge, CtVert previous, CtVert current);
void sr_gouraud_vertices_reversed(SrEdge *edge, CtVert previous, CtVert current);

/* Span writers (sr_span.cpp): a is the first pixel, b the last. */
void sr_span_flat_nat8(SrPoly *poly, SrEdge *left, SrEdge *right, CtInt32 a, CtInt32 b);
void sr_span_flat_float(SrPoly *poly, SrEdge *left, SrEdge *right, CtInt32 a, CtInt32 b);
void sr_span_flat_rgba(SrPoly *poly, SrEdge *left, SrEdge *right, CtInt32 a, CtInt32 b);
void sr_span_gouraud(SrPoly *poly, SrEdge *left, SrEdge *right, CtInt32 a, CtInt32 b);
void sr_span_phong(SrPoly *poly, SrEdge *left, SrEdge *right, CtInt32 a, CtInt32 b);
void sr_span_background(CtInt32 a, CtInt32 b);
/* Forgets the polygon the Phong writer bound last. */
void sr_span_phong_reset(void);

#endif
