/* sr_stage.cpp - creating render stages, setting their methods and values
 * by id, and the standard first-row step of an edge.
 *
 * A fresh stage draws nothing: frame_begin and frame_end answer 0, every
 * other method is a no-op, so a renderer sets only what it needs. */
#include <cstddef>

#include "sr_vars.h"
#include "core/ss_flist.h"

static CtStatus sr_frame_nothing(void) { return 0; }
static void sr_poly_nothing(SrPoly *) {}
static void sr_edge_verts_nothing(SrEdge *, CtVert, CtVert) {}
static void sr_edge_insert_nothing(SrPoly *, CtInt32, SrEdge *) {}
static void sr_row_update_nothing(CtInt32, SrPoly **) {}
static void sr_row_render_nothing(CtInt32) {}

SrStage *sr_stage_create(void) {
  if (!sr_state || !sr_state->stage_pool) return nullptr;
  SrStage *s = (SrStage *)ss_flist_allocate_own(sr_state->stage_pool);
  if (!s) return nullptr;
  s->frame_begin = sr_frame_nothing;
  s->frame_end = sr_frame_nothing;
  s->poly_init = sr_poly_nothing;
  s->poly_free = sr_poly_nothing;
  s->poly_bind = sr_poly_nothing;
  s->poly_done = sr_poly_nothing;
  s->edge_vertices_reversed = sr_edge_verts_nothing;
  s->edge_vertices = sr_edge_verts_nothing;
  s->edge_start = sr_edge_start_standard;
  s->edge_insert = sr_edge_insert_nothing;
  s->row_update = sr_row_update_nothing;
  s->row_render = sr_row_render_nothing;
  s->drop_flat_edges = 1;
  s->want_normals = 1;
  s->interrupt_start = 1;
  s->interrupt_interval = 1;
  s->poly_pool = nullptr;
  s->edge_pool = nullptr;
  s->render_mode = 0;
  s->row_buffer = nullptr;
  return s;
}

CtStatus sr_stage_destroy(SrStage *stage) {
  if (!stage || !sr_state) return CV_STATUS_FAILED;
  return ss_flist_deallocate_own(sr_state->stage_pool, stage);
}

CtStatus sr_stage_set_method(SrStage *stage, CtNat32 id, CtFunction f) {
  if (id < SR_METHOD_POLY_INIT || id > SR_METHOD_POLY_FREE) return CV_STATUS_WARNING_ARGUMENT;
  if (!stage) return 0;
  switch (id) {
  case SR_METHOD_POLY_INIT: stage->poly_init = (SrPolyFunc)f; break;
  case SR_METHOD_EDGE_START: stage->edge_start = (SrEdgeStartFunc)f; break;
  case SR_METHOD_POLY_BIND: stage->poly_bind = (SrPolyFunc)f; break;
  case SR_METHOD_POLY_DONE: stage->poly_done = (SrPolyFunc)f; break;
  case SR_METHOD_EDGE_VERTICES_REVERSED: stage->edge_vertices_reversed = (SrEdgeVertsFunc)f; break;
  case SR_METHOD_EDGE_VERTICES: stage->edge_vertices = (SrEdgeVertsFunc)f; break;
  case SR_METHOD_EDGE_INSERT: stage->edge_insert = (SrEdgeInsertFunc)f; break;
  case SR_METHOD_ROW_UPDATE: stage->row_update = (SrRowUpdateFunc)f; break;
  case SR_METHOD_FRAME_BEGIN: stage->frame_begin = (SrFrameFunc)f; break;
  case SR_METHOD_FRAME_END: stage->frame_end = (SrFrameFunc)f; break;
  case SR_METHOD_ROW_RENDER: stage->row_render = (SrRowRenderFunc)f; break;
  case SR_METHOD_POLY_FREE: stage->poly_free = (SrPolyFunc)f; break;
  }
  return 0;
}

CtStatus sr_stage_set_value(SrStage *stage, CtNat32 id, const CtData *value) {
  if (id < SR_VALUE_DROP_FLAT_EDGES || id > SR_VALUE_RENDER_MODE) return CV_STATUS_WARNING_ARGUMENT;
  if (!stage || !value) return 0;
  switch (id) {
  case SR_VALUE_DROP_FLAT_EDGES: stage->drop_flat_edges = value->value.n32; break;
  case SR_VALUE_NORMALS: stage->want_normals = value->value.n32; break;
  case SR_VALUE_POLY_POOL: stage->poly_pool = (CtFreeList)value->value.ptr; break;
  case SR_VALUE_EDGE_POOL: stage->edge_pool = (CtFreeList)value->value.ptr; break;
  case SR_VALUE_ROW_BUFFER: stage->row_buffer = (void **)value->value.ptr; break;
  case SR_VALUE_RENDER_MODE: stage->render_mode = value->value.i32; break;
  }
  return 0;
}

/* c is the distance from the start down to the first row centre strictly
 * below it; x advances by c * dx / dy there, floored, with the exact
 * remainder kept over dy so later rows step without drift. */
void sr_edge_start_standard(SrEdge *e, CtInt32 *row, const CtInt32 d[3], CtInt32 q, CtInt32 r) {
  CtInt32 c = 128 - (e->y0 % 256);
  if (c <= 0) {
    (*row)++;
    c += 256;
  }
  CtInt64 dy = d[1];
  CtInt64 cr = (CtInt64)c * r;
  e->x = (CtInt32)(e->x0 + (CtInt64)c * q + (dy ? cr / dy : 0));
  e->x_rem = (CtInt32)(dy ? cr % dy : 0);
  e->y = *row * 256 + 128;
  e->zero = 0;
  CtInt64 z = (CtInt64)e->z0 + (CtInt64)c * e->zstep / 256;
  if (z < 0 || z > 0x7fffffff) z = e->z0 > 0x3fffffff ? 0x7fffffff - e->zstep : e->zstep;
  e->z = (CtInt32)z;
}
