/* go_vars.h - the state record of the geometric-operations module
 * "cvgeops" and the one pointer to it, null while the module is not
 * initialised; with the services its triangulation and intersection use. */
#ifndef GO_VARS_H
#define GO_VARS_H

#include "cv.h"
#include "cv_geops.h"

/* Offsets of the properties the intersection reads, for one contents. */
enum {
  GO_OFF_PRIM_BOUNDS,
  GO_OFF_PRIM_EDGES,
  GO_OFF_PRIM_POLYS,
  GO_OFF_PRIM_VERTS,
  GO_OFF_POLY_EDGES,
  GO_OFF_POLY_VREFS,
  GO_OFF_POLY_PLANE,
  GO_OFF_POLY_AREA,
  GO_OFF_POLY_FLAGS,
  GO_OFF_POLY_NEXT,
  GO_OFF_POLY_WORK,
  GO_OFF_EDGE_NEXT,
  GO_OFF_EDGE_FLAGS,
  GO_OFF_EDGE_VREFS,
  GO_OFF_EDGE_POLYS,
  GO_OFF_EDGE_EDGES,
  GO_OFF_VERT_WORLD,
  GO_OFF_VERT_NEXT,
  GO_OFF_COUNT
};

typedef struct GoOffsets {
  CtContents contents;
  CtInt32 offset[GO_OFF_COUNT];
} GoOffsets;

/* The per-polygon work pointer of the intersection. */
#define GO_PROP_POLY_WORK 531u

typedef CtStatus (*GoInterruptCheck)(void);

/* A facet's boundary as the facet-pair intersection reads it. */
typedef struct GoViewScratch {
  struct GoBoundaryVertex *vertices;
  CtNat32 *sizes;
  CtNat32 vertex_capacity, loop_capacity;
} GoViewScratch;

typedef struct GoState {
  GoOffsets *offsets; /* the offset cache, grown by GO_OFFSETS_STEP */
  CtNat32 offsets_capacity, offsets_count;
  CtNat32 poll_interval;
  CtBoolean update_both, self_test, quit_on_error;
  CtFloat edge_epsilon, one_minus_edge_epsilon;
  CtFloat global_epsilon;
  CtFloat min_angle, sin_min_angle; /* radians */
  CtStatus *status_word;
  CtStatus status_stand_in;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  GoInterruptCheck interrupt_check;
  /* Holder rule: the kernel's own. */
  CtFreeList segment_pool, loop_pool;
  /* Holder rule: the kernel's own. */
  CtFreeList crossing_pool, seg_point_pool; /* of the intersection */
  /* Holder rule: the kernel's own. */
  CtFreeList loop_record_pool, loop_node_pool;
  /* Holder rule: the kernel's own. */
  CtFreeList triangle_node_pool;      /* of the ear clipping */
  CtSegmentRecord *triangle_segments; /* a polygon laid into its plane */
  CtNat32 triangle_segment_capacity;
  struct GoWorkEntry *work; /* boundary classification, grown by 5 */
  CtNat32 work_capacity;
  struct GoLoop **loop_scratch; /* of the facet splitting */
  CtNat32 loop_scratch_capacity;
  /* Of the primitive pair being intersected: its size (the largest side of
   * both boxes), and the distance within which points are one and a
   * vertex lies on a plane. */
  CtFloat length_scale, local_epsilon;
  GoViewScratch views[2];
  CtNat32 pair_count; /* facet pairs since the last poll */
} GoState;

#define GO_OFFSETS_STEP 5u
#define GO_WORK_STEP 5u

extern GoState *go_state;

/* The entry of the primitive's contents in the offset cache, appended when
 * new; null with 0x40000006 in *status when the cache cannot grow. */
GoOffsets *go_offsets(CtPrim prim, CtStatus *status);
/* 64, with bit 0x40 in the kernel's status word, when the driver reports
 * an interrupt; else 0. */
CtStatus go_check_interrupt(void);
/* The unit normal of a polygon by Newell's method (zero for a degenerate
 * one). */
void go_newell_normal(CtNat32 n, const CtPoint points[], CtFloat normal[3]);

#endif
