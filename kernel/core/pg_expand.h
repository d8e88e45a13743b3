/* pg_expand.h - bounds and expansion, the geometry module's services that
 * renderers call while activating the scene.
 *
 * The contents and the class pool these services use live in the geometry
 * module's state: pg_expand_initialise makes them during the module's
 * start and pg_expand_terminate drops them during its stop. */
#ifndef PG_EXPAND_H
#define PG_EXPAND_H

#include "pg_internal.h"
#include "pg_services.h"

#define PG_POOL_PROCCLASS 0x20006u

/* Started and stopped by the geometry module's own start and stop. */
CtStatus pg_expand_initialise(void);
/* The geometry module runs and its expansion services started with it. */
bool pg_expand_ready(void);
void pg_expand_terminate(void);

/* Fetch the current view's resolution words into the geometry state; both
 * stay null while no view module answers. */
void pg_view_fetch(void);

/* A primitive's box in the world: its bounds, mapped through its
 * transform into scratch when it has one. */
const CtFloat *pg_prim_world_bounds(CtPrim prim, CtFloat scratch[6]);

CtPref pg_expand_one(CtPrim prim, CtContents contents, CtExpand flags);
CtPref pg_expand_full(CtPref list, CtContents contents, CtExpand flags);

/* The per-type expanders. */
CtPref pg_expand_transformed(CtPrim prim, CtContents contents, CtExpand flags);
CtPref pg_expand_group(CtPrim prim, CtContents contents, CtExpand flags);
CtPref pg_expand_instance(CtPrim prim, CtContents contents, CtExpand flags);
CtPref pg_expand_lines(CtPrim prim, CtContents contents, CtExpand flags);
CtPref pg_expand_procedural(CtPrim prim, CtContents contents, CtExpand flags);

#endif
