/* pg_keep.h - a primitive kept aside and put back: what an operation that
 * changes primitives in place uses to leave them as they were when it
 * fails. */
#ifndef PG_KEEP_H
#define PG_KEEP_H

#include "cv_geom.h"

/* A deep copy of prim, in its contents, not journalled; null when memory
 * runs out. Given back with CvPrimitiveDestroy when not put back. */
CtPrim pg_keep(CtPrim prim);
/* prim becomes what kept holds (its handle stays, its polygons, edges and
 * vertices are kept's); kept is gone. Allocates nothing. */
void pg_put_back(CtPrim prim, CtPrim kept);

#endif
