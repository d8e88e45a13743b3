/* pg_vars.h - the geometry module's private records and state.
 *
 * Layouts and contents are interned: every block of one (entity, property
 * set) shares one PgLayout, and a property's bytes are found by a table
 * lookup (layout->offset[index]), never by a search. The module keeps one
 * PgGlobals while it is initialised; pg_state points at it. */
#ifndef PG_VARS_H
#define PG_VARS_H

#include "cv.h"

#include <stdint.h>

#define PG_MODULE_ID 2u
#define PG_NPROPS 64
#define PG_NENTITIES 4

/* Pool ids of the module's free lists. */
#define PG_POOL_PRIM 0x20001u
#define PG_POOL_CONTENTS 0x20002u
#define PG_POOL_LAYOUT 0x20003u
#define PG_POOL_BLOCK 0x20004u /* plus a serial number per layout */
#define PG_POOL_EDGE_TABLE 0x20005u
#define PG_POOL_PLAN 0x20007u

/* Entity index 0-3 (primitive, polygon, edge, vertex) of a property id. */
static inline int pg_entity_index(CtProp p) { return (int)((p >> 8) & 0xFF) - 1; }
static inline int pg_prop_index(CtProp p) { return (int)(p & 0xFF); }

typedef struct PgPropDesc {
  CtProp id;
  CtBoolean declared;
  CtBoolean mandatory;
  char *name;
  CtDataType type;
  CtNat32 count;
  CtNat16 size;
  uint64_t mask;
  /* Holder rule: a callback slot. */
  CtFunction create, copy, destroy, deflt, debug, interp;
} PgPropDesc;

typedef struct PgEntityRegistry {
  CtNat32 capacity;
  CtNat32 next_auto;
  PgPropDesc desc[PG_NPROPS];
  uint64_t mandatory;
} PgEntityRegistry;

typedef struct PgPropRegistry {
  PgEntityRegistry entity[PG_NENTITIES];
  char name_buffer[64];
  CtBoolean mandatory_next; /* one-shot: the next declaration is mandatory */
} PgPropRegistry;

typedef struct PgLayout {
  struct PgLayout *next;
  CtNat32 entity; /* 1-4 */
  CtNat32 nprops; /* properties that take bytes */
  CtNat8 present[PG_NPROPS]; /* their indexes, upward */
  CtInt16 offset[PG_NPROPS];
  CtNat16 size[PG_NPROPS];
  uint64_t mask;
  CtNat32 block_size;
  /* Holder rule: the kernel's own. */
  CtFreeList pool;
} PgLayout;

typedef struct PgLinear {
  CtNat32 offset;
  CtNat32 nfloats;
} PgLinear;

typedef struct PgVertInterp {
  struct PgVertInterp *next;
  PgLayout *layout;
  CtNat32 nlinear, ncustom, nnormal, ncopy;
  PgLinear *linear;
  CtVertInterpolate *custom;
  CtNat32 *normal;
  PgLinear *copy; /* offset and byte count of each word-copied property */
  /* The linear entries again, by offset, with neighbours that touch merged
   * into one run: the same floats, walked with fewer loop heads. */
  CtNat32 nruns;
  PgLinear *runs;
} PgVertInterp;

struct PgContents {
  struct PgContents *next;
  PgLayout *layout[PG_NENTITIES];
  PgVertInterp *plan;
};

struct PgPrim {
  CtContents contents;
  unsigned char *data;
  CtPrimFlag flags;
};

/* The transform module's entries the geometry module calls, with defaults
 * that copy or do nothing when no transform module answers. */
typedef CtStatus (*PgXfPoint)(CtFloat *out, const CtFloat *in, void *xf);
typedef CtStatus (*PgXfBounds)(CtFloat *out, const CtFloat *in, void *xf);
typedef CtStatus (*PgXfAny)(void);

/* Procedural classes: create, release and expand hooks. */
typedef struct PgProcClass {
  CtStatus (*create)(CtPrim prim, void *data);
  CtStatus (*release)(CtPrim prim, void *data);
  CtPref (*expand)(CtPrim prim, void *data, CtContents contents, CtNat32 flags);
} PgProcClass;

/* Offsets (-1 absent) of the properties the edge, plane and copy code use,
 * cached for one contents at a time. */
typedef struct PgOffsets {
  CtContents contents;
  CtInt32 poly_next, poly_vrefs, poly_edges, poly_prim;
  CtInt32 edge_next, edge_flags, edge_vrefs, edge_polys, edge_edges;
  CtInt32 vert_next, vert_world, vert_screen, vert_convert;
  CtInt32 prim_polys, prim_verts, prim_edges;
} PgOffsets;

/* The expansion services' own state: contents they make primitives in and
 * the pool of procedural classes. Started with the module, after the
 * contents exist, and stopped with it. */
typedef struct PgExpandState {
  CtBoolean started;
  CtContents expansion;  /* bounds, clipped rings, planes, screen positions */
  CtContents component;  /* groups and instances: member list, bounds */
  CtContents procedural; /* bounds, class, data */
  CtContents lines;      /* the quads of line expansion; made on first use */
  /* Holder rule: the kernel's own. */
  CtFreeList class_pool;
  CtFloat hx, hy;        /* half widths of a line quad in screen units */
} PgExpandState;

typedef struct PgGlobals {
  /* Holder rule: a root. */
  CtPref scene;
  CtNat32 scene_count;
  CtFloat scene_bounds[6];
  CtBoolean scene_bounds_valid;

  /* Holder rule: the kernel's own. */
  CtFreeList prim_pool, contents_pool, layout_pool, plan_pool, edge_table_pool;
  PgPropRegistry *registry;
  CtContents contents_list;
  CtContents default_contents;
  PgLayout *layouts[PG_NENTITIES];
  CtNat32 layout_serial;
  PgVertInterp *plans;

  CtProp *match_list;
  CtNat32 match_capacity;

  CtContents expand_contents;
  CtDouble plane_tol;
  CtStatus status_stand_in;

  /* Scratch answers of default callbacks. */
  void *scratch_pointer;
  CtNat32 scratch_count;
  CtFloat scratch_bounds[6];
  CtFloat scratch_float;
  CtFloat scratch_plane[4];
  CtFloat default_normal[3];
  CtFloat scratch_floats[8];
  alignas(16) unsigned char zero_block[1024];

  PgOffsets off;

  /* Callbacks of other modules. */
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  PgXfPoint xf_point;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  PgXfBounds xf_bounds;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  PgXfAny xf_copy, xf_destroy, xf_concatenate, xf_set_prim;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtFunction surface_expand;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtFunction nc_expand;
  /* The current view's effective x and y resolution, inside the view
   * module's working record; null while no view module answers. */
  const CtNat32 *view_xres, *view_yres;

  PgExpandState expand;

  /* Holder rule: the kernel's own (one call). */
  CtPrim vref_destroy_prim;

  /* Edge building: the finished ring and the primitive's flags. */
  CtEdge finished_first, finished_last;
  CtPrimFlag build_flags;
} PgGlobals;

extern PgGlobals *pg_state;

#endif
