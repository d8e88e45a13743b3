/* rt_internal.h - the operations the ray tracer's files share. */
#ifndef RT_INTERNAL_H
#define RT_INTERNAL_H

#include "rt_vars.h"

/* Module (rt_entry.cpp). */
CtStatus rt_update(void);
/* Polls the driver's interrupt check; sets 0x40 in the status word when
 * asked to stop. Answers 64 when the status word holds 0x40. */
CtStatus rt_poll_interrupt(void);
/* The driver's interrupt check, the status word kept as it was. */
CtStatus rt_check_interrupt(void);

/* Scene (rt_scene.cpp). */
CtStatus rt_scene_collect(void);
void rt_scene_release(void);
void rt_pick_background(void);

/* Octree (rt_octree.cpp, rt_overlap.cpp). */
CtStatus rt_octree_init(void);
void rt_octree_term(void);
CtStatus rt_build_octree(void);
/* The octree, the boundary arrays, the backdrop array and the polygon
 * table, all released; the byte count 0. */
void rt_release_all(void);
/* CvRayTraceTerminate without the frame's refusal: the ray tracer's own
 * release of its data at a frame's end, a failed set-up or its stop, and
 * the callback other modules reach it through. */
CtStatus rt_release_data(void);
CtInt32 rt_split_cell(void **slot, const RtCell *cell);
RtPolyList *rt_filter_list(RtPolyList *list, const RtCell *cell);
/* Filters a finest child of the node for its cell on the first visit;
 * 1 when the budget or memory ran out. */
CtInt32 rt_filter_finest(RtNode *node, CtNat32 slot, const RtCell *cell);
/* 0 when the polygon overlaps the box (x min, x max, y min, ...). */
CtInt32 rt_polygon_box_overlap(const CtFloat box[6], const RtPolygon *polygon);
/* A box with its centre and half sides, for testing many polygons. */
typedef struct RtBox {
  CtFloat bounds[6], centre[3], half[3];
} RtBox;
void rt_box_prepare(RtBox *out, const CtFloat box[6]);
CtInt32 rt_polygon_prepared_box_overlap(const RtBox *box, const RtPolygon *polygon);
static inline bool rt_is_node(const void *slot) { return *(void *const *)slot == nullptr; }

/* Tracing (rt_walk.cpp, rt_trace.cpp). */
/* CvRayTraceVisibility for the tracer's own rays: an enabled tracer and
 * a ray given. */
CtPoly rt_visibility(RtState *s, const CtPoint *origin, const CtVector *direction, CtDouble near,
                     CtDouble far, CtPoly ignore);
CtInt32 rt_trace_ray_colour(CtColour *out, const CtPoint *origin, const CtVector *direction,
                            CtDouble near, CtDouble far, CtPoly ignore);
CtFloat rt_shadow_ray(const CtPoint *origin, const CtVector *direction, CtDouble near, CtDouble far,
                      CtPoly ignore);
CtInt32 rt_trace_callback(CtColour *out, const CtPoint *origin, const CtVector *direction,
                          CtDouble weight);
CtStatus rt_get_hit_point(CtPoint *out);
CtPoly rt_get_hit_polygon(void);

/* Renders (rt_render.cpp). */
CtStatus rt_render_preview(void);
CtStatus rt_render_full(void);

#endif
