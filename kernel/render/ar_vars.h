/* ar_vars.h - the A-buffer renderer's module state ("cvrenadv", id 32) and
 * its polygon and edge records.
 *
 * Both stages run inside the scanline module's frame loop, so their
 * records begin with the scanline module's common polygon and edge
 * fields; the edge buckets and the per-row update of the x-sorted active
 * edge list are shared by the two stages, which is why every A-buffer edge
 * record begins with the same bucket fields (ArEdge). One state record per
 * process while the module is initialised; ar_state points at it. */
#ifndef AR_VARS_H
#define AR_VARS_H

#include "ar_types.h"
#include "ar_zsweep.h"
#include "cv_render.h"
#include "shading/si_bind.h"
#include "sr_stage.h"

#define AR_MODULE_ID 32u
#define AR_POOL_POLY 0x200001u
#define AR_POOL_EDGE 0x200002u
#define AR_PRIM_SLOTS 4096 /* fragment hash slots of a pixel, a power of two */

/* A polygon's shading bind: what the bind looks up on the primitive and
 * polygon, taken at its first bind in the frame and reused by the later
 * ones (a polygon is bound again at every pixel it shares). */
typedef struct ArBind {
  SiPolyLookup lookup;
  CtInt32 ready; /* lookup holds this polygon's record */
} ArBind;

/* Leading fields of every A-buffer edge record. */
typedef struct ArEdge {
  SrEdge head;
  struct ArEdge *tree_left, *tree_right; /* bucket search tree */
} ArEdge;

/* A row bucket of new edges: a list sorted by x and a tree over it. */
typedef struct ArBucket {
  SrEdge *head, *tail;
  ArEdge *root;
} ArBucket;

/* Preview stage records. */
typedef struct ArZPoly {
  SrPoly head;
  ArEdge *left;        /* current opening edge */
  CtVert scratch;      /* its primitive's, for points interpolated across a span */
  CtInt32 screen_off;  /* offset of CV_PROP_VERT_SCREEN in its vertices */
  CtInt32 row;         /* the row its inside flag belongs to */
  ArBind bind;
} ArZPoly;

typedef struct ArZEdge {
  ArEdge base;
  CtInt32 pixel;       /* first pixel (opening) or last pixel (closing) */
  CtNat32 was_inside;  /* polygon's inside flag before this edge toggled it */
  CtNat32 opening;     /* the edge opened a non-empty span */
  ArZSpan span;        /* the span it opens */
} ArZEdge;

/* Anti-aliased stage records. */
typedef struct ArAPoly {
  SrPoly head;
  ArFragment frag;
  struct ArAPoly *open_next, *open_prev; /* open polygon list */
  struct ArAEdge *left, *right; /* edges at the row centre */
  ArPoint left_out;             /* where the left edge leaves the row, once open */
  struct ArAEdge *edges_head, *edges_tail; /* its active edges in the row, in active order */
  CtFloat xl, xr;          /* their x at the row centre, pixels */
  CtFloat step;            /* 1 / (xr - xl) */
  CtFloat u;               /* span interpolation parameter */
  CtFloat wl, wr;          /* w of the two edges' vertices at the row centre */
  CtInt64 zoff_min, zoff_max; /* depth offsets over a pixel */
  CtDouble depth_plane[3];    /* its screen plane as depth at pixel corners */
  CtInt32 screen_off;      /* offset of CV_PROP_VERT_SCREEN */
  CtVert scratch;          /* its primitive's, for the points it is shaded at */
  CtInt32 is_open;
  CtInt32 row;             /* the row its walk state belongs to */
  ArBind bind;
} ArAPoly;

typedef struct ArAEdge {
  ArEdge base;
  ArCross cross;           /* entry and exit in the current pixel */
  CtInt32 zstep_col;           /* depth per pixel column */
  CtInt32 ystep_col, ystep_col_rem; /* y per pixel column: floor(256 dy / |dx|), remainder */
  CtInt32 first_px, last_px;   /* pixels of the current row */
  ArPoint row_in, row_out;     /* where it enters and leaves the row */
  CtNat32 enter_at_row_in;     /* the walk enters at row_in (else row_out) */
  CtInt32 leave_px;            /* where it leaves through the row's bottom boundary,
                                  toggling its polygon's inside flag; INT32_MIN when
                                  it ends inside the row */
  struct ArAEdge *cross_next;  /* crossing list of the row walk */
  struct ArAEdge *poly_next;   /* its polygon's next active edge in the row */
} ArAEdge;

typedef void (*ArBackgroundWriter)(CtInt32 a, CtInt32 b);

/* A primitive's scratch vertex and the polygons using it (ar_frame.cpp). */
typedef struct ArScratch {
  /* Holder rule: the kernel's own (one frame). */
  CtPrim prim;
  CtVert vert;
  CtInt32 users;
} ArScratch;

typedef struct ArState {
  /* Holder rule: the kernel's own. */
  CtFreeList zpoly_pool, zedge_pool, apoly_pool, aedge_pool;
  SrPolyFunc zpoly_release, apoly_release;
  /* Holder rule: the kernel's own (one frame). */
  void *background;            /* CtShader of the running frame, or null */
  CtExecute execute;
  CtInt32 stage_index;         /* 0 preview, 1 anti-aliased */
  SrStage *zstage, *astage;

  SrEdgeList active;           /* active edges, ascending x */
  ArBucket *buckets;           /* rows + 1 */
  CtInt32 bucket_count;
  struct ArAEdge *cross_head;  /* crossing list of the anti-aliased walk */
  struct ArAPoly *open_head;   /* open polygons of the anti-aliased walk */
  ArFragment bg_frag;          /* the background fragment */

  /* Fragments of the current pixel, nearest first, and what shades one of
   * them when the resolution first reads it (null: all are shaded). */
  ArFragment *frag_head;
  CtInt32 frag_count;
  /* The last fragment of the list when known (null: unknown), so that a
   * fragment deeper than all the others is appended at once; and the
   * pixel's fragments by a hash of their primitive, so that the fragment
   * a new one merges with is sought among those of its primitive only.
   * A slot belongs to the pixel whose stamp it carries. */
  ArFragment *frag_tail;
  ArFragment *prim_slots[AR_PRIM_SLOTS];
  CtNat32 prim_stamps[AR_PRIM_SLOTS];
  CtNat32 frag_stamp;
  void (*frag_shade)(ArFragment *fragment);
  /* Full-cover fragments shaded at the pixel's centre work out their span
   * parameter from its column (a pixel with edges). */
  CtInt32 u_at_centre;

  void *row_buffer;            /* one row: pixels, or floats for a shadow map */

  /* Sample mask table. */
  CtFloat cover_unit;
  CtNat32 *mask_table;
  CtInt32 mask_positions, mask_stride, mask_c, mask_d;
  CtNat32 mask_left_border; /* mask of the whole left border, top to bottom */
  /* Position index parts of an offset 0..256 (1/256 pixel) from the
   * pixel's top-left corner: column and row part of a position, and the
   * same times the table's stride. */
  CtInt32 mask_col[257], mask_row[257], mask_col_stride[257], mask_row_stride[257];

  /* Shading globals. */
  CtFloat *xi, *yi, *xs, *ys, *alpha;
  CtColour *Co, *To, *Cb;
  CtVector *unitI;
  CtPoint *E;
  CtNat32 *xp, *yp;
  struct {
    CtFloat xi, yi, xs, ys, alpha;
    CtColour Co, To, Cb;
    CtVector unitI;
    CtPoint E;
    CtNat32 xp, yp;
  } stand_in;
  CtInt32 shading;             /* the shading module is initialised */

  /* The current view's derived values. */
  const CtFloat *near_distance, *far_distance, *screen_axes, *from, *screen_origin, *view_dir;
  const CtNat32 *resolution, *window;
  const CtEnum *projection;

  /* Per-frame geometry. */
  CtInt32 x0, columns, rows;
  CtFloat first_xi, first_yi, inv_width, inv_height;
  CtInt32 perspective;

  CtStatus *status_word;
  CtStatus status_stand_in;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrPixelStore pixel_store;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SrBackgroundFill background_fill;
  CtInt32 pixel_size;
  ArBackgroundWriter background_writer;
  CtFunction none_transparency; /* evaluate (slot 3) of the transparency "none" */
  /* Holder rule: the kernel's own (one frame). */
  CtPrim opaque_prim;    /* the primitive last asked about in this frame */
  CtNat32 opaque_answer; /* and whether its material lets nothing through */

  /* Scratch vertices of the primitives with active polygons. */
  ArScratch *scratch;
  CtInt32 scratch_count, scratch_capacity;

  /* Preview stage per frame. */
  ArZSpanWriter zspan_writer;
} ArState;

extern ArState *ar_state;

/* Allocates the zeroed state (null without memory) and frees it again. */
ArState *ar_state_alloc(void);
void ar_state_free(void);

/* Address of the row buffer's pixel x. */
static inline void *ar_pixel_address(CtInt32 x) {
  return (char *)ar_state->row_buffer + (size_t)(x - ar_state->x0) * (size_t)ar_state->pixel_size;
}

#endif
