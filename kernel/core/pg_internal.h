/* pg_internal.h - operations the geometry module's files share.
 *
 * Blocks are addressed as bytes; a property's bytes lie at
 * layout->offset[index] (-1 when the layout lacks it). The small inline
 * helpers below are what the hot paths (constructors, ring walks, edge
 * building) use instead of going through CtData. */
#ifndef PG_INTERNAL_H
#define PG_INTERNAL_H

#include "pg_services.h"
#include "pg_vars.h"

#include <string.h>

/* ---- registry (pg_props.cpp) ---- */
CtStatus pg_registry_create(void);
void pg_registry_destroy(void);
PgPropDesc *pg_desc(CtProp p); /* null when not declared */
CtNat32 pg_type_size(CtDataType type);
/* Declare with the built-in callbacks given (any may be null for the
 * default); mandatory when set. Answers the id or 0. */
CtProp pg_declare_builtin(int entity, const char *name, CtNat32 index, CtDataType type,
                          CtNat32 count, CtBoolean mandatory, CtFunction create,
                          CtFunction destroy, CtFunction deflt, CtFunction copy,
                          CtFunction interp);

/* The do-nothing create and destroy defaults of entity index e. */
CtFunction pg_noop_create(int e);
CtFunction pg_noop_destroy(int e);

/* Interpolation markers of vertex properties. */
void pg_interp_none(CtPrim, CtNat32, CtVert[], CtFloat[], CtVert);
void pg_interp_linear(CtPrim, CtNat32, CtVert[], CtFloat[], CtVert);
void pg_interp_normalise(CtPrim, CtNat32, CtVert[], CtFloat[], CtVert);
void pg_interp_copy(CtPrim, CtNat32, CtVert[], CtFloat[], CtVert);

/* ---- layouts and contents (pg_contents.cpp) ---- */
CtStatus pg_contents_init(void);
void pg_contents_term(void);
PgLayout *pg_layout_find(int entity_index, uint64_t mask);
CtContents pg_contents_intern(const uint64_t masks[PG_NENTITIES]);

/* ---- blocks (pg_block.cpp) ---- */
void *pg_block_make(CtPrim prim, int entity_index);
CtStatus pg_prim_block_make(CtPrim prim, PgLayout *layout);
CtStatus pg_block_unmake(CtPrim prim, int entity_index, PgLayout *layout, void *block);
CtStatus pg_block_get(CtPrim prim, int entity_index, void *block, CtProp p, CtData *out);
/* *block may move when the contents must grow to hold p. */
CtStatus pg_block_set(CtPrim prim, int entity_index, void **block, CtProp p, CtData *value);
CtStatus pg_block_reset(CtPrim prim, int entity_index, void *block, CtProp p);
CtStatus pg_block_copy(CtPrim sprim, PgLayout *sl, void *sblock, CtPrim dprim, PgLayout *dl,
                       void *dblock, int entity_index);
CtStatus pg_run_create(CtPrim prim, int entity_index, void *block, CtProp p);

static inline PgLayout *pg_layout(CtPrim prim, int entity_index) {
  return prim->contents->layout[entity_index];
}
static inline CtInt32 pg_offset(CtPrim prim, CtProp p) {
  return prim->contents->layout[pg_entity_index(p)]->offset[pg_prop_index(p)];
}
/* Address of p's bytes in block, or null when the layout lacks it. */
static inline void *pg_addr(CtPrim prim, void *block, CtProp p) {
  CtInt32 o = pg_offset(prim, p);
  return o < 0 ? (void *)0 : (unsigned char *)block + o;
}
static inline void *pg_get_ptr_at(void *block, CtInt32 offset) {
  void *v;
  memcpy(&v, (unsigned char *)block + offset, sizeof v);
  return v;
}
static inline void pg_set_ptr_at(void *block, CtInt32 offset, void *v) {
  memcpy((unsigned char *)block + offset, &v, sizeof v);
}
/* A pointer property of a block; null when the layout lacks it. */
static inline void *pg_get_ptr(CtPrim prim, void *block, CtProp p) {
  CtInt32 o = pg_offset(prim, p);
  return o < 0 ? (void *)0 : pg_get_ptr_at(block, o);
}
static inline void pg_set_ptr(CtPrim prim, void *block, CtProp p, void *v) {
  CtInt32 o = pg_offset(prim, p);
  if (o >= 0) pg_set_ptr_at(block, o, v);
}

/* ---- primitives and rings (pg_prim.cpp, pg_ring.cpp) ---- */
CtStatus pg_set_flags(CtPrim prim, CtPrimFlag flags);
typedef CtStatus (*PgBlockFunc)(CtPrim prim, void *block, void *context);
/* Call fn on every block of the ring of entity_index (1-3) held by prim. */
CtStatus pg_ring_walk(CtPrim prim, int entity_index, PgBlockFunc fn, void *context);
CtNat32 pg_ring_count(CtPrim prim, int entity_index);
CtNat32 pg_vref_count(CtVref ring);
CtNat32 pg_total_poly_verts(CtPrim prim);
void pg_cache_offsets(CtPrim prim);
void pg_vertex_bounds(CtPrim prim, CtFloat out[6]);
/* A union of boxes (xmin, xmax, ymin, ymax, zmin, zmax) that no NaN value
 * fools: start empty, include each box (NaN values are passed over), then
 * close, which makes an axis nothing widened a zero interval. */
void pg_bounds_empty(CtFloat box[6]);
void pg_bounds_include(CtFloat box[6], const CtFloat w[6]);
void pg_bounds_close(CtFloat box[6]);
CtStatus pg_destroy_entity(CtPrim prim, int entity_index, void *block);

/* ---- generic references (pg_gref.cpp) ---- */
CtStatus pg_gref_init(void);
void pg_gref_term(void);

/* ---- built-in properties (pg_builtin.cpp) ---- */
CtStatus pg_builtin_declare(void);

/* ---- planes, areas (pg_plane.cpp) ---- */
CtStatus pg_plane(CtPrim prim, CtPoly poly, CtFloat out[4]);
CtFloat pg_area(CtPrim prim, CtPoly poly);
CtFloat pg_angle(CtPrim prim, CtPoly poly);

/* ---- edges (pg_edges.cpp) ---- */
CtStatus pg_edges_init(void);
void pg_edges_term(void);
CtEdge pg_build_edges(CtPrim prim);
CtStatus pg_relink_edges(CtPrim prim);

/* ---- augmentation (pg_augment.cpp) ---- */
CtStatus pg_augment(CtPrim prim, void *entity, CtContents contents, void **moved);
/* prim drops its polygons, edges and vertices and takes copy's contents,
 * blocks and flags; copy's record is given back. */
void pg_take_over(CtPrim prim, CtPrim copy);

/* The whole ring of entity e (1 polygons, 2 edges, 3 vertices) of a
 * primitive the kernel is destroying or owns destroyed, without the check
 * of the primitive's handle pg_polygon_destroy and its siblings make. */
CtStatus pg_destroy_ring_own(CtPrim prim, int e);

/* ---- copy (pg_copy.cpp) ---- */
CtPrim pg_copy_internal(CtPrim prim, CtContents contents);
/* The same copy without the primitive's transform (the world-space copy of
 * a transformed primitive, whose vertices the caller maps): the copy never
 * names or holds the source's transform. */
CtPrim pg_copy_world(CtPrim prim, CtContents contents);
CtStatus pg_corr_insert(void *source, void *copy);
void *pg_corr_lookup(void *source);
void pg_corr_free(void);
/* Test seam: when positive, the copy's block allocation that brings it to
 * zero fails as if memory had run out. */
extern CtInt32 pg_copy_fail_countdown;

/* ---- diagnostics ---- */
void pg_warn(CtStatus status, CtInt32 number);

#endif
