/* ar_types.h - the A-buffer renderer's per-pixel records.
 *
 * A polygon present in a pixel is a fragment: its shaded colour,
 * transmission and alpha, an 8 x 4 sample mask of the part of the pixel it
 * covers and its depth range there. The fragment also carries the state
 * that builds its mask while the row walk hands it the polygon's edges one
 * by one (left-border crossings and border counters), so that no pixel
 * needs any storage beyond the polygon and edge records.
 *
 * A fragment is shaded only when the resolution of its pixel first reads
 * its colour, transmission or alpha (needs_shading set): a fragment hidden
 * behind nearer full coverage is never shaded.
 *
 * An ArCross is the per-pixel part of an edge: where the edge enters and
 * leaves the current pixel, in 1/256 pixel with exact remainders. Both
 * records are embedded in the anti-aliased stage's polygon and edge
 * records; they know nothing of the scanline module's records. */
#ifndef AR_TYPES_H
#define AR_TYPES_H

#include "cv.h"

#include <stdint.h>

/* A point of an edge in the current row: x and y in 1/256 pixel with the
 * remainders of their exact rational values, and the depth there. */
typedef struct ArPoint {
  CtInt32 x, xr;
  CtInt32 y, yr;
  CtInt32 z;
} ArPoint;

typedef struct ArCross ArCross;

/* A corner depth no plane has (their depths stay below 9e18). */
#define AR_NO_CORNER_DEPTH INT64_MIN

typedef struct ArFragment {
  CtColour colour;           /* Co of its shading */
  CtColour trans;            /* To of its shading */
  CtFloat alpha;             /* alpha of its shading */
  struct ArFragment *next;   /* next fragment of the pixel, deeper */
  CtNat32 mask;              /* covered samples */
  CtInt32 zmin, zmax;        /* depth range in the pixel */
  CtInt32 zmin_end, zmax_end; /* depth range at the end of an interior span */
  CtNat32 opaque;            /* the material lets nothing through */
  CtNat32 full;              /* covers the whole pixel, no edge inside */
  /* Holder rule: the kernel's own (one frame). */
  CtPrim prim;               /* primitive: fragments of one primitive never interpenetrate */
  void *owner;               /* the polygon record the fragment belongs to */
  const CtDouble *depth_plane;  /* depth at pixel corner (x, y): [0] + [1] x + [2] y; or null */
  CtInt64 corner_depth;         /* that depth at the current pixel's bottom-left corner,
                                  or AR_NO_CORNER_DEPTH without a plane */
  CtNat32 needs_shading;        /* colour, transmission and alpha are still to be shaded */
  struct ArFragment *same_slot; /* next fragment of the pixel whose primitive hashes alike */

  /* The resolution's walk (ar_frag.cpp): what reaches the fragment as the
   * front one is seen through walk_filter and counts walk_opacity of its
   * opacity; walk_next links the fragments still at the front. */
  CtColour walk_filter;
  CtFloat walk_opacity;
  struct ArFragment *walk_next;

  /* Mask building in the current pixel. */
  CtNat32 inside;            /* 0: inside along the row's bottom boundary left of the pixel */
  CtInt32 gx, gy;            /* depth gradients per pixel */
  ArCross *lb_head;          /* left-border crossings, ascending y */
  CtInt32 lb_count;          /* left-border crossings */
  CtInt32 top_touch;         /* endpoints on the row's top boundary */
  CtInt32 bottom_touch;      /* endpoints on the row's bottom boundary */
  CtInt32 crossing_edges;    /* its edges in the row walk's crossing list */
  CtInt32 pending;           /* of those, still to be added in this pixel */
  ArCross *current;          /* the last edge added in this pixel */
} ArFragment;

struct ArCross {
  ArPoint entry, exit;       /* the edge's segment inside the current pixel */
  CtNat32 degenerate;        /* the edge's whole extent in the row is one point */
  ArCross *lb_next;          /* left-border crossing list of its fragment */
  CtInt32 lb_key;            /* y at which it crosses the pixel's left border */
  ArFragment *frag;          /* the fragment of the edge's polygon */
};

/* What a resolution answers: colour, coverage and opacity of the samples. */
typedef struct ArResolved {
  CtColour colour;
  CtFloat coverage;
  CtFloat opacity;
} ArResolved;

#endif
