/* sr_stage.h - the render stage: the table of methods and values that the
 * one raster frame loop (sr_render_frame) runs, and the polygon and edge
 * records that scan conversion hands to a stage.
 *
 * Everything that differs between raster renderers lives in a stage; the
 * frame loop, the row bucketing and the polygon and edge set-up call only
 * its methods. Method and value ids are separate name spaces: 0xc0007 is
 * the poly_done method and the drop-flat-edges value. Stage records grow
 * their polygon and edge records by appending fields after the common
 * leading fields below, which is why each stage owns its two pools. */
#ifndef SR_STAGE_H
#define SR_STAGE_H

#include "cv.h"
#include "cv_render.h"

struct SrEdge;

/* Common leading fields of a polygon record. */
typedef struct SrPoly {
  struct SrPoly *prev, *next; /* next also chains a polygon bucket */
  /* Holder rule: the kernel's own (one frame). */
  CtPrim prim;
  CtPoly poly;
  CtFloat plane[4];           /* screen plane A, B, C, D */
  CtInt32 live_edges;
  CtNat32 active;
  CtNat32 inside;
  CtInt32 dzdx, dzdy;         /* depth gradient per pixel along x and y */
} SrPoly;

/* Common leading fields of an edge record. Coordinates are 1/256 pixel,
 * depth a fraction of the depth range scaled by 2147483647. */
typedef struct SrEdge {
  struct SrEdge *prev, *next;
  SrPoly *poly;
  CtInt32 x0, y0, z0;         /* start: the upper end */
  CtInt32 x1, y1, z1;
  CtInt32 adx, dy;            /* |dx| and dy */
  CtFloat dxdy;               /* 1e20 for a horizontal edge */
  CtInt32 xstep, xstep_rem;   /* x per row: floor, remainder over dy */
  CtInt32 stage_word[2];
  CtInt32 zstep;              /* depth per row */
  CtInt32 stage_word2;
  CtInt32 x, x_rem, y, zero, z; /* scan state: y is a row centre */
  CtFloat inv_dy;             /* 1/dy, or 1/dx for a horizontal edge */
  CtFloat dw;                 /* w(end) - w(start) */
  CtVert v0, v1;              /* start and end vertex */
  CtVert scratch;             /* made on the primitive, destroyed with the edge */
} SrEdge;

typedef struct SrPolyList { SrPoly *head, *tail; } SrPolyList;
typedef struct SrEdgeList { SrEdge *head, *tail; } SrEdgeList;

/* Method and value ids. */
enum {
  SR_METHOD_POLY_INIT = 0xc0004,
  SR_METHOD_EDGE_START = 0xc0005,
  SR_METHOD_POLY_BIND = 0xc0006,
  SR_METHOD_POLY_DONE = 0xc0007,
  SR_METHOD_EDGE_VERTICES_REVERSED = 0xc0008,
  SR_METHOD_EDGE_VERTICES = 0xc0009,
  SR_METHOD_EDGE_INSERT = 0xc000a,
  SR_METHOD_ROW_UPDATE = 0xc000b,
  SR_METHOD_FRAME_BEGIN = 0xc000c,
  SR_METHOD_FRAME_END = 0xc000d,
  SR_METHOD_ROW_RENDER = 0xc000e,
  SR_METHOD_POLY_FREE = 0xc000f
};
enum {
  SR_VALUE_DROP_FLAT_EDGES = 0xc0007,
  SR_VALUE_NORMALS = 0xc0008,
  SR_VALUE_POLY_POOL = 0xc0009,
  SR_VALUE_EDGE_POOL = 0xc000a,
  SR_VALUE_ROW_BUFFER = 0xc000b,
  SR_VALUE_RENDER_MODE = 0xc000c
};

typedef CtStatus (*SrFrameFunc)(void);
typedef void (*SrPolyFunc)(SrPoly *poly);
typedef void (*SrEdgeVertsFunc)(SrEdge *edge, CtVert previous, CtVert current);
/* row: in/out first row; d: dx, dy, dz; q, r: x per y unit, floor and
 * remainder over dy. */
typedef void (*SrEdgeStartFunc)(SrEdge *edge, CtInt32 *row, const CtInt32 d[3], CtInt32 q,
                                CtInt32 r);
typedef void (*SrEdgeInsertFunc)(SrPoly *poly, CtInt32 row, SrEdge *edge);
typedef void (*SrRowUpdateFunc)(CtInt32 row, SrPoly **bucket);
typedef void (*SrRowRenderFunc)(CtInt32 y);

typedef struct SrStage {
  SrFrameFunc frame_begin;
  SrFrameFunc frame_end;
  SrPolyFunc poly_init;
  SrPolyFunc poly_free;
  SrPolyFunc poly_bind;
  SrPolyFunc poly_done;
  SrEdgeVertsFunc edge_vertices_reversed;
  SrEdgeVertsFunc edge_vertices;
  SrEdgeStartFunc edge_start;
  SrEdgeInsertFunc edge_insert;
  SrRowUpdateFunc row_update;
  SrRowRenderFunc row_render;
  CtNat32 drop_flat_edges;
  CtNat32 want_normals;
  CtNat32 interrupt_start;
  CtNat32 interrupt_interval;
  /* Holder rule: the kernel's own. */
  CtFreeList poly_pool;
  /* Holder rule: the kernel's own. */
  CtFreeList edge_pool;
  CtInt32 render_mode;
  void **row_buffer;          /* address of the pointer to the row's pixels */
} SrStage;

/* Stages come from the scanline module's stage pool; null when it is
 * exhausted or the module is not initialised. */
SrStage *sr_stage_create(void);
CtStatus sr_stage_destroy(SrStage *stage);
CtStatus sr_stage_set_method(SrStage *stage, CtNat32 id, CtFunction function);
CtStatus sr_stage_set_value(SrStage *stage, CtNat32 id, const CtData *value);
/* The default edge_start: steps the edge to the first row centre strictly
 * below its start. */
void sr_edge_start_standard(SrEdge *edge, CtInt32 *row, const CtInt32 d[3], CtInt32 q, CtInt32 r);

/* The frame loop. */
CtStatus sr_render_frame(SrStage *stage);

/* Doubly linked lists of polygon and edge records. */
void sr_poly_push_front(SrPolyList *list, SrPoly *p);
void sr_poly_append(SrPolyList *list, SrPoly *p);
void sr_poly_unlink(SrPolyList *list, SrPoly *p);
SrPoly *sr_poly_pop_front(SrPolyList *list);
void sr_edge_append(SrEdgeList *list, SrEdge *e);
void sr_edge_insert_after(SrEdgeList *list, SrEdge *after, SrEdge *e); /* null: push front */
void sr_edge_unlink(SrEdgeList *list, SrEdge *e);
SrEdge *sr_edge_pop_front(SrEdgeList *list);

#endif
