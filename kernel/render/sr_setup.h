/* sr_setup.h - scan conversion set-up shared by every raster stage: row
 * bucketing of primitives, lazy activation, polygon and edge set-up in
 * 1/256-pixel fixed point, and the per-frame buffers. */
#ifndef SR_SETUP_H
#define SR_SETUP_H

#include "sr_vars.h"

/* Expansion flags the frame loop passes to row activation. */
#define SR_EXPAND_FLAGS 0x42u

void sr_bucket_primitives(CtPref ring, CtInt32 lowest_row, bool consume);
CtStatus sr_activate_row(CtInt32 row, CtPref *bucket, CtContents contents, CtNat32 flags);
CtInt32 sr_poly_setup(CtPrim prim, CtPoly poly, CtInt32 *lowest, CtInt32 *highest);
void sr_edge_setup(SrPoly *poly);
/* Releases an edge: scratch vertex destroyed, record back to the pool. */
void sr_edge_free(SrEdge *edge);
/* Row buffer, bucket arrays and clamp bounds; 0x20000006 when short of
 * memory (nothing is left allocated). */
CtStatus sr_frame_buffers_allocate(void);
void sr_frame_buffers_free(void);
/* The driver's interrupt check, with the status word: 64 when set. */
CtStatus sr_poll_interrupt(void);

#endif
