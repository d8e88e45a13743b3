/* go_triangulate.h - ear clipping of closed rings of 2-D segments, shared
 * by the segment-loop and the primitive triangulation. */
#ifndef GO_TRIANGULATE_H
#define GO_TRIANGULATE_H

#include "cv_geops.h"

/* What a ring triangulation hands back: each triangle as the data of its
 * three segments, in clipping order, and, when the ring could not be cut
 * to the end, the data of the segments left, in ring order. */
typedef struct GoTriangleSink {
  void (*triangle)(void *context, CtPointer a, CtPointer b, CtPointer c);
  void (*remainder)(void *context, CtPointer data); /* may be null */
  void *context;
} GoTriangleSink;

/* The node pool, made at the module's start. */
CtStatus go_triangulate_pool_initialise(void);
CtStatus go_triangulate_pool_terminate(void);
void go_triangulate_pool_purge(void);

/* Cuts the ring that starts at first (closed through next) into
 * triangles. 0 when every segment went into a triangle (or the ring has
 * fewer than three); CV_STATUS_WARNING_FAILED when a rest was left, which
 * the sink's remainder received; CV_STATUS_ERROR_MEMORY when the node
 * pool is exhausted before anything is emitted. */
CtStatus go_triangulate_ring(CtSegment first, const GoTriangleSink *sink);

/* Triangulates every primitive of the current scene; 2 without one. */
CtStatus go_triangulate_scene(void);

#endif
