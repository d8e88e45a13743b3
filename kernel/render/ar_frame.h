/* ar_frame.h - frame set-up shared by both A-buffer stages, and the
 * perspective-correct interpolation of vertices along edges (points of
 * spans are formed by the shading pipeline as they are shaded). */
#ifndef AR_FRAME_H
#define AR_FRAME_H

#include "ar_vars.h"

/* Per-frame geometry from the current view (window, 1 / width, first xi,
 * perspective flag). */
void ar_frame_geometry(void);
/* The row buffer of columns pixels of stride bytes each, and the
 * buckets; 0x20000006 without memory (nothing left allocated). */
CtStatus ar_frame_buffers_allocate(CtInt32 stride);
void ar_frame_buffers_free(void);
/* A scratch vertex for the points of one of the primitive's polygons
 * being shaded, shared by all its polygons that are active (a point lives
 * only while it is shaded, and polygons are shaded one at a time): no
 * allocation per polygon. Null without memory. A polygon gives it back
 * when it is freed, while its primitive still exists; the last one to
 * give it back destroys it. */
CtVert ar_frame_scratch(CtPrim prim);
void ar_frame_scratch_release(CtPrim prim, CtVert vert);
/* Frees the record of scratch vertices (at module end; it is empty once
 * every polygon has been freed). */
void ar_frame_scratch_free(void);
/* Pixel store and background fill of the scanline module's output type. */
void ar_frame_pixel_functions(void);

/* The homogeneous w of a vertex (read for every fragment shaded). */
static inline CtFloat ar_vertex_w(CtVert v, CtInt32 screen_off) {
  return ((const CtHPoint *)((const unsigned char *)v + screen_off))->w;
}
/* The edge's scratch vertex at parameter t of its screen length. */
void ar_edge_vertex(SrEdge *e, CtFloat t, CtInt32 screen_off);

#endif
