/* pg_expand.h - bounds and expansion, the geometry module's services that
 * renderers call while activating the scene.
 *
 * The contents and the class pool these services use are made by
 * pg_expand_initialise once the geometry module is running, and dropped
 * by pg_expand_terminate before it stops. */
#ifndef PG_EXPAND_H
#define PG_EXPAND_H

#include "pg_internal.h"

#define PG_POOL_PROCCLASS 0x20006u

typedef struct PgExpandState {
  CtBoolean started;
  PgGlobals *owner;      /* the geometry state these contents belong to */
  CtContents expansion;  /* bounds, clipped rings, planes, screen positions */
  CtContents component;  /* groups and instances: member list, bounds */
  CtContents procedural; /* bounds, class, data */
  CtContents lines;      /* the quads of line expansion; made on first use */
  CtFreeList class_pool;
  CtFloat hx, hy;        /* half widths of a line quad in screen units */
} PgExpandState;

extern PgExpandState pg_expand_state;

CtStatus pg_expand_initialise(void);
/* Started for the running geometry module. */
bool pg_expand_ready(void);
void pg_expand_terminate(void);

/* A primitive's box in the world: its bounds, mapped through its
 * transform into scratch when it has one. */
const CtFloat *pg_prim_world_bounds(CtPrim prim, CtFloat scratch[6]);

/* Pointer properties of a primitive: the stored value, null when absent. */
void *pg_prim_pointer(CtPrim prim, CtProp prop);
CtStatus pg_prim_set_pointer(CtPrim prim, CtProp prop, void *value);

CtPref pg_expand_one(CtPrim prim, CtContents contents, CtExpand flags);
CtPref pg_expand_full(CtPref list, CtContents contents, CtExpand flags);

/* The per-type expanders. */
CtPref pg_expand_transformed(CtPrim prim, CtContents contents, CtExpand flags);
CtPref pg_expand_group(CtPrim prim, CtContents contents, CtExpand flags);
CtPref pg_expand_instance(CtPrim prim, CtContents contents, CtExpand flags);
CtPref pg_expand_lines(CtPrim prim, CtContents contents, CtExpand flags);
CtPref pg_expand_procedural(CtPrim prim, CtContents contents, CtExpand flags);

#endif
