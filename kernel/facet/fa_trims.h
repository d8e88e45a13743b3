/* fa_trims.h - a trimmed face's loops as 2-D segment loops of surface
 * vertices, the edge polylines that faces sharing an edge take their
 * points from, and the release of those records.
 *
 * Each face loop becomes one or more segment loops: closed (129), an open
 * piece whose ends lie on the parameter rectangle (32), or a single point
 * (256). With retain-share, an edge's curve is faceted once into a
 * polyline of 3-D points (pools 0xd0051, 0xd0052); every face edge on it
 * keeps the parameter points of that polyline (pools 0xd0053, 0xd0054), so
 * all faces of the edge place their facet vertices at the same positions.
 * The polylines and point lists outlive the run until facets are
 * destroyed with retain-share off. */
#ifndef FA_TRIMS_H
#define FA_TRIMS_H

#include "fa_surface.h"

/* Loop classes of a finished trim loop. */
enum : CtSegmentFlag {
  FA_TRIM_LOOP_CLOSED = 129,
  FA_TRIM_LOOP_OPEN = 32,
  FA_TRIM_LOOP_POINT = 256,
  FA_TRIM_LOOP_BUILDING = 1024
};

/* The face's loops as segment loops whose data are new surface vertices
 * of record (evaluated only where the polyline gives no point). Null with
 * *status set on failure: 0x40000006 out of memory, the face-curve
 * faceting's interrupt, or FA_STATUS_DEGENERATE when every loop settled
 * under the point tolerance (no material); nothing made is left. */
CtSegmentLoop fa_trims_to_segment_loops(SfFace *face, FaSurface *record, CtBoolean reverse,
                                        CtStatus *status);

/* After a successful run: the facet vertices along every face edge with a
 * point list take the face edge's (else its edge's, else its loop's)
 * topology data. */
void fa_trims_set_topology(SfFace *face, CtPrim facets);

/* Frees the face's point lists and, when no face edge on an edge still
 * has one, the edge's polyline. */
void fa_trims_release_shared(SfFace *face);

#endif
