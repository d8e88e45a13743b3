/* cv_hidden.h: the hidden-line renderer "cvrenhid" (module 25). It draws
 * the current scene as lines with their hidden parts removed, through the
 * current image driver: candidate edges (by default boundary and
 * silhouette edges) are cut where they pass behind silhouettes, each piece
 * is classed visible or hidden against the polygons facing the eye, and
 * the pieces whose class meets the output mask go to the driver's
 * VIEW_DATA slot as pairs of homogeneous screen points, announced by the
 * EDGE_FLAG slot whenever their edge flags change. */
#ifndef CV_HIDDEN_H
#define CV_HIDDEN_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"

/* Controls of module 25. A set stores the value as given. */
#define CV_CONTROL_HIDDEN_INPUT_MASK 0x190001u    /* bit field of edge flags, default 6 */
#define CV_CONTROL_HIDDEN_OUTPUT_MASK 0x190002u   /* bit field: 8 visible, 1 hidden; default 8 */
#define CV_CONTROL_HIDDEN_DEPTH_TOL 0x190003u     /* double, default 0.00001 */
#define CV_CONTROL_HIDDEN_PRIM_GEOMETRY 0x190004u /* boolean: announce the primitive per line */
#define CV_CONTROL_HIDDEN_EDGE_GEOMETRY 0x190005u /* boolean: announce the edge per line */
#define CV_CONTROL_HIDDEN_MAX_DEPTH 0x190065u     /* nat32: subdivision depth, default 14 */
#define CV_CONTROL_HIDDEN_MAX_EDGES 0x190066u     /* nat32: edges per crossing cell, default 4 */
#define CV_CONTROL_HIDDEN_MAX_SEGMENTS 0x190067u  /* nat32: segments per visibility cell, 4 */
#define CV_CONTROL_HIDDEN_MAX_FACES 0x190068u     /* nat32: faces per visibility cell, 2 */
#define CV_CONTROL_HIDDEN_DEBUG 0x190069u         /* bit field, stored and answered only */

#define CV_EXECUTE_REN_HIDDEN_LINE 0x190001u

/* Per-frame properties the module declares at its start: a polygon's
 * plane in screen space and an edge's line and split list. Both hold
 * pointers that live only during a frame. */
#define CV_PROP_POLY_HL_DATA 0x212u
#define CV_PROP_EDGE_HL_DATA 0x309u

CV_API CtStatus hl_module_query(CtNat32 code, CtData *answer);

#endif /* CV_HIDDEN_H */
