/* ar_frame.cpp - frame set-up shared by both A-buffer stages, and the
 * perspective-correct interpolation of vertices.
 *
 * A screen-space parameter t along a segment whose ends have homogeneous
 * w values wa and wb corresponds to s = t wa / (wb - (wb - wa) t) along
 * the segment in the world, so that vertex properties are interpolated
 * with weights (1 - s, s). */
#include "core/pg_services.h"
#include "ar_frame.h"

#include "ar_edges.h"
#include "core/mm_alloc.h"
#include "sr_pixel.h"
#include "sr_vars.h"

void ar_frame_geometry(void) {
  ArState *s = ar_state;
  CtFloat width = (CtFloat)s->resolution[0], height = (CtFloat)s->resolution[1];
  s->x0 = (CtInt32)s->window[0];
  s->columns = (CtInt32)(s->window[1] - s->window[0] + 1);
  s->rows = (CtInt32)(s->window[3] - s->window[2] + 1);
  s->inv_width = 1.0f / width;
  s->inv_height = 1.0f / height;
  s->first_xi = ((CtFloat)s->window[0] + 0.5f) / width;
  s->first_yi = ((CtFloat)s->window[2] + 0.5f) / height;
  s->perspective = *s->projection == CV_PROJ_PERSPECTIVE;
}

void ar_frame_pixel_functions(void) {
  ArState *s = ar_state;
  CtData d;
  CtOutput out = CV_OUTPUT_RGB_NAT8;
  if (!CvControlGet(CV_CONTROL_SCAN_OUTPUT, &d)) out = d.value.n32;
  s->pixel_size = sr_output_pixel_size(out);
  if (!s->pixel_size) s->pixel_size = 3;
  s->pixel_store = (SrPixelStore)CvCallBackGet(SR_CALLBACK_PIXEL_STORE);
  s->background_fill = (SrBackgroundFill)CvCallBackGet(SR_CALLBACK_BACKGROUND_FILL);
}

CtStatus ar_frame_buffers_allocate(CtInt32 stride) {
  ArState *s = ar_state;
  s->row_buffer = mm_alloc((size_t)s->columns * (size_t)stride);
  if (!s->row_buffer) return CV_STATUS_WARNING_MEMORY;
  if (ar_buckets_allocate()) {
    mm_free(s->row_buffer);
    s->row_buffer = nullptr;
    return CV_STATUS_WARNING_MEMORY;
  }
  return 0;
}

void ar_frame_buffers_free(void) {
  ArState *s = ar_state;
  ar_edges_release_all();
  mm_free(s->row_buffer);
  s->row_buffer = nullptr;
}

CtVert ar_frame_scratch(CtPrim prim) {
  ArState *s = ar_state;
  for (CtInt32 k = s->scratch_count - 1; k >= 0; k--)
    if (s->scratch[k].prim == prim) {
      s->scratch[k].users++;
      return s->scratch[k].vert;
    }
  if (s->scratch_count == s->scratch_capacity) {
    CtInt32 capacity = s->scratch_capacity ? 2 * s->scratch_capacity : 8;
    ArScratch *grown = (ArScratch *)mm_realloc(s->scratch, sizeof(ArScratch) * (size_t)capacity);
    if (!grown) return nullptr;
    s->scratch = grown;
    s->scratch_capacity = capacity;
  }
  CtVert v = CvVertexCreate(prim);
  if (v) s->scratch[s->scratch_count++] = ArScratch{prim, v, 1};
  return v;
}

void ar_frame_scratch_release(CtPrim prim, CtVert vert) {
  ArState *s = ar_state;
  if (!vert) return;
  for (CtInt32 k = s->scratch_count - 1; k >= 0; k--) {
    ArScratch &e = s->scratch[k];
    if (e.prim != prim || e.vert != vert) continue;
    if (--e.users == 0) {
      pg_vertex_destroy(prim, vert);
      e = s->scratch[--s->scratch_count];
    }
    return;
  }
}

void ar_frame_scratch_free(void) {
  ArState *s = ar_state;
  mm_free(s->scratch);
  s->scratch = nullptr;
  s->scratch_count = s->scratch_capacity = 0;
}

/* out = the vertex between a and b at screen parameter t. */
static void ar_span_vertex(CtPrim prim, CtVert a, CtVert b, CtFloat wa, CtFloat wb, CtFloat t,
                           CtVert out) {
  CtFloat den = wb - (wb - wa) * t;
  CtFloat s = den != 0.0f ? t * wa / den : t;
  CtVert v[2] = {a, b};
  CtFloat w[2] = {1.0f - s, s};
  pg_vertex_interpolate(prim, nullptr, 2, v, w, out);
}

void ar_edge_vertex(SrEdge *e, CtFloat t, CtInt32 screen_off) {
  ar_span_vertex(e->poly->prim, e->v0, e->v1, ar_vertex_w(e->v0, screen_off),
                 ar_vertex_w(e->v1, screen_off), t, e->scratch);
}
