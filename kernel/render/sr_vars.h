/* sr_vars.h - the state record of the scanline renderer "cvrenstd" and the
 * one pointer to it, null while the module is not initialised.
 *
 * The renderer reads the view's derived values and writes the shading
 * globals through addresses fetched once (at initialisation and update),
 * never by lookup per row or pixel. When the shading module is absent the
 * global addresses point at stand-in storage inside this record, so the
 * frame loop never needs to test them. */
#ifndef SR_VARS_H
#define SR_VARS_H

#include "sr_stage.h"

/* Driver slot signatures the loop calls. */
typedef CtStatus (*SrDriverVoid)(void);
typedef CtStatus (*SrDriverImageBegin)(CtInt32 x0, CtInt32 x1, CtInt32 y0, CtInt32 y1);
typedef CtStatus (*SrDriverSetMode)(CtInt32 mode);
typedef CtStatus (*SrDriverRow)(CtInt32 y, const CtNat8 *rgb);
typedef CtStatus (*SrDriverRowFloat)(CtInt32 y, const CtFloat *pixels);
typedef CtStatus (*SrBoundsTransform)(CtBounds *out, const CtBounds *b, CtTransform t);

/* The span writers of the scanline stages. */
typedef void (*SrSpanWriter)(SrPoly *poly, SrEdge *left, SrEdge *right, CtInt32 a, CtInt32 b);
typedef void (*SrSpanBackground)(CtInt32 a, CtInt32 b);

/* Stand-in storage for the shading globals the renderer touches. */
typedef struct SrGlobalsStandIn {
  CtFloat xi, yi, modI, alpha;
  CtVector unitI, Ng, I;
  CtColour Co, To, Cb;
  CtPoint E;
  CtPoint *Pw, *P;
  CtVector *N;
  CtNat32 xp, yp;
  CtInt32 reverse;
} SrGlobalsStandIn;

typedef struct SrState {
  /* Holder rule: the kernel's own. */
  CtFreeList poly_pool, edge_pool, stage_pool;
  SrStage *stage;                 /* of the running frame */
  void *row_buffer;               /* one row in the output type */
  void *accumulator;              /* oversampling sums, per frame */
  CtInt32 unscaled_width;
  SrPolyList active;              /* active polygons of the scanline stages */
  CtExecute execute;              /* running scanline execute */
  SrStage *flat, *gouraud, *phong;
  SrSpanWriter span;
  SrSpanBackground span_background;
  /* Holder rule: a callback slot. */
  SrPixelStore pixel_store;
  /* Holder rule: a callback slot. */
  SrBackgroundFill background_fill;
  CtInt32 vertex_capacity;        /* entries of (x, y, depth) */
  CtInt32 *vertices;
  CtInt32 clamp_xmin, clamp_xmax, clamp_ymin, clamp_ymax;
  CtColour cached_colour;         /* Gouraud one-entry vertex cache */
  CtVert cached_vertex;
  CtNat8 background[3];
  CtInt32 *depth;                 /* one row of depths */
  CtInt32 pixel_size;
  /* Per-row arrays of rows + 1 entries, by row relative to the window. */
  /* Holder rule: the kernel's own (one frame). */
  CtPref *prim_buckets;           /* primitives that start at the row */
  /* Holder rule: the kernel's own (one frame). */
  CtPref *release_buckets;        /* primitives released after the row */
  SrPoly **poly_buckets;          /* polygon records whose first row it is */
  CtInt32 bucket_count;
  CtContents contents_normals, contents_plain, contents; /* expansion contents */
  CtInt32 perspective;
  CtInt32 raytracer;
  /* The current view's derived values (pointers into its working record). */
  const CtNat32 *resolution;      /* width, height */
  const CtNat32 *window;          /* x0, x1, y0, y1 inclusive */
  const CtFloat *clip_screen;     /* screen clip box x0, x1, y0, y1 */
  const CtFloat *eye;             /* the view's from point */
  const CtEnum *projection;
  const CtDouble *matrices;       /* world-to-screen, then screen-to-world */
  /* Per-frame image geometry. */
  CtInt32 columns, rows;
  CtFloat first_xi, first_yi, inv_width, inv_height;
  /* Controls and the row output override. */
  /* Holder rule: a callback slot. */
  SrRowWriter row_output;
  CtNat32 scale;
  CtOutput output;
  /* Holder rule: the kernel's own (one frame). */
  SrRowWriter row_writer;         /* of the running frame */
  /* Image driver slots. */
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrDriverVoid check_interrupt, image_end;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrDriverImageBegin image_begin;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrDriverRow write_row;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrDriverRowFloat write_row_float, write_row_rgba;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrDriverSetMode set_mode;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrBoundsTransform bounds_transform;
  CtStatus *status_word;
  CtNat32 interrupt_mark; /* the interrupt tally at the frame's start */
  CtStatus status_stand_in;
  /* Shading globals. */
  CtFloat *xi, *yi, *modI, *alpha;
  CtVector *unitI, *Ng, *I;
  CtColour *Co, *To, *Cb;
  CtPoint *E;
  CtPoint **Pw, **P;
  CtVector **N;
  CtNat32 *xp, *yp;
  CtInt32 *reverse;
  SrGlobalsStandIn stand_in;
  /* Where the Phong span keeps the point the P, Pw and N slots address. */
  CtPoint phong_position;
  CtVector phong_normal;
  /* The polygon the Phong span bound last in this row, its material's
   * average colour and reflectance shader. */
  SrPoly *phong_bound;
  CtColour phong_colour;
  /* Holder rule: the kernel's own. */
  void *phong_shader;
  bool shading;                   /* the shading module is initialised */
  /* The two controls a scanline execute turns off, saved for restoring. */
  struct {
    bool raytrace_saved, shadows_saved;
    CtData raytrace, shadows;
  } saved;
} SrState;

extern SrState *sr_state;

/* Pool ids. */
#define SR_POOL_POLY 0xc0001u
#define SR_POOL_EDGE 0xc0002u
#define SR_POOL_STAGE 0xc0003u

#endif
