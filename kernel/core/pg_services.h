/* pg_services.h - what the geometry module offers the other kernel
 * modules beyond the API: destroying the temporary results of an
 * expansion, pointer properties of a primitive (the retained expansion),
 * procedural primitives, whose classes of three hooks the
 * kernel's own subsystems install, and declaring a module's own primitive
 * properties from a table. */
#ifndef PG_SERVICES_H
#define PG_SERVICES_H

#include <stddef.h>

#include "cv_expand.h"

/* An expansion could not make what it was asked (a surface whose
 * faceting failed, out of memory, a group that contains itself): the
 * status (with CV_STATUS_FAILED) is kept for the execute that asked it
 * (ss_execute_note_left_out). The expansion answers null or leaves the
 * primitive out of the list it answers. */
void pg_expand_note_failure(CtStatus status);

/* Destroys prim when it is temporary (CV_PRIM_FLAG_TEMPORARY); else
 * nothing, 0. */
CtStatus pg_prim_destroy_if_temporary(CtPrim prim);

/* The kernel's own changes to a primitive, made inside a frame too. The
 * public calls (CvPolygonDestroy, CvEdgeDestroy, CvVertexDestroy,
 * CvPrimitiveSetContents, CvPrimitiveTriangulate, the set and reset of a
 * property of a primitive, polygon, edge or vertex, the vertex
 * interpolate, assign and increment, and the primitive's sidedness, shadow
 * and back-drop flags) are a program's:
 * they pass pg_frame_guard first, which refuses a change to a primitive a
 * ring holds (one a frame may draw) while a frame is drawn (485). The
 * entries here skip it; the primitive's own two skip its handle check too
 * (the kernel's primitive lives). */
CtStatus pg_frame_guard(CtPrim prim, CtString who);
CtStatus pg_polygon_destroy(CtPrim prim, CtPoly poly);
CtStatus pg_edge_destroy(CtPrim prim, CtEdge edge);
CtStatus pg_vertex_destroy(CtPrim prim, CtVert vert);
CtStatus pg_set_contents(CtPrim prim, CtContents contents);
CtStatus pg_prim_set_property(CtPrim prim, CtProp prop, CtData *value);
CtStatus pg_prim_reset_property(CtPrim prim, CtProp prop);
CtStatus pg_polygon_set_property(CtPrim prim, CtPoly poly, CtProp prop, CtData *value);
CtStatus pg_polygon_reset_property(CtPrim prim, CtPoly poly, CtProp prop);
CtStatus pg_edge_set_property(CtPrim prim, CtEdge edge, CtProp prop, CtData *value);
CtStatus pg_edge_reset_property(CtPrim prim, CtEdge edge, CtProp prop);
CtStatus pg_vertex_set_property(CtPrim prim, CtVert vert, CtProp prop, CtData *value);
CtStatus pg_vertex_reset_property(CtPrim prim, CtVert vert, CtProp prop);
CtStatus pg_vertex_interpolate(CtPrim prim, CtContents contents, CtNat32 n, CtVert vertices[],
                               CtFloat weights[], CtVert out);
CtStatus pg_vertex_assign(CtPrim prim, CtVert destination, CtVert source);
CtStatus pg_prim_set_sidedness(CtPrim prim, CtBoolean sided);

/* The same for a primitive the kernel made or holds and an entity of it
 * (a polygon, or vertex, it is building, or one of a primitive a frame
 * draws): without the check of the primitive's handle the public calls
 * and the entries above make first. A null primitive or entity does
 * nothing (answers 0 or null); the set, reset and destroy take one entity,
 * never the whole ring. */
CtPoly pg_polygon_create_own(CtPrim prim);
CtStatus pg_polygon_get_own(CtPrim prim, CtPoly poly, CtProp prop, CtData *out);
CtStatus pg_polygon_set_own(CtPrim prim, CtPoly poly, CtProp prop, CtData *value);
CtStatus pg_polygon_reset_own(CtPrim prim, CtPoly poly, CtProp prop);
CtVert pg_vertex_create_own(CtPrim prim);
CtStatus pg_vertex_destroy_own(CtPrim prim, CtVert vert);

/* The kernel's own primitive lists (an expansion's answer the kernel reads
 * itself, the scanline set-up's buckets): rings it made and never hands a
 * program, taken apart and let go without the checks a program's rings
 * take. pg_prim_destroy_own is CvPrimitiveDestroy without the handle check,
 * for a primitive such a ring holds (its node is emptied when the primitive
 * dies, so a node's item is a live primitive). pg_ref_destroy_own destroys
 * the ring (each node letting its item go), pg_ref_release_own destroys it
 * and the temporary primitives it names, as CvPrimitiveReferenceRelease. */
CtStatus pg_prim_destroy_own(CtPrim prim);
void pg_ref_destroy_own(CtPref list);
CtStatus pg_ref_release_own(CtPref list);
/* CvPrimitiveExpand of a primitive the kernel draws or holds: no handle
 * check (nor a journal record of its own). */
CtPref pg_expand_own(CtPrim prim, CtContents contents, CtExpand flags);

/* Replaces a primitive's flags word, its type in the low four bits (the
 * facet builder turns a copied surface primitive into a mesh). */
CtStatus pg_set_flags(CtPrim prim, CtPrimFlag flags);

/* CvPrimitiveGetProperty without the handle check, for the kernel's own
 * paths that read a property for every span or vertex. */
CtStatus pg_prim_get_property(CtPrim prim, CtProp prop, CtData *out);

/* Pointer properties of a primitive: the stored value, null when absent. */
void *pg_prim_pointer(CtPrim prim, CtProp prop);
CtStatus pg_prim_set_pointer(CtPrim prim, CtProp prop, void *value);
/* The address of a primitive property's own bytes, null when its layout
 * lacks the property (unchecked: the caller knows prim lives). */
void *pg_prim_slot(CtPrim prim, CtProp prop);

/* Procedural primitives: a class of three hooks. */
typedef struct PgProcClass *CtProcClass;
#define PG_PROC_HOOK_CREATE 1
#define PG_PROC_HOOK_RELEASE 2
#define PG_PROC_HOOK_EXPAND 3
typedef CtStatus (*CtProcCreate)(CtPrim prim, void *data);
typedef CtStatus (*CtProcRelease)(CtPrim prim, void *data);
typedef CtPref (*CtProcExpand)(CtPrim prim, void *data, CtContents contents, CtExpand flags);
CtProcClass pg_procclass_create(void);
/* Another slot number or a null class does nothing; status 0. */
CtStatus pg_procclass_set(CtProcClass procclass, CtInt32 slot, CtFunction function);
CtPrim pg_prim_create_procedural(CtProcClass procclass, void *data);

/* A primitive property a module declares for itself, with its callbacks
 * (null ones are not installed). */
typedef struct PgPropSpec {
  CtProp id;
  const char *name; /* short name */
  CtDataType type;
  CtNat32 count;
  CtPrimPropCreate create;
  CtPrimPropDestroy destroy;
  CtPrimPropDefault deflt;
  CtPrimPropCopy copy;
  CtPrimPropDebug debug;
} PgPropSpec;

/* Declares each property not yet declared as "<module>:<short name>:<id>"
 * (once per kernel life: a later start finds them declared) and installs
 * its callbacks; CV_STATUS_ERROR_ARGUMENT when a declaration answers
 * another id. */
CtStatus pg_declare_props(const char *module, const PgPropSpec *specs, size_t count);

/* A DEFAULT callback answering the address of a constant as type. */
template <CtDataType Type, const auto &Value>
CtStatus pg_default_constant(CtPrim, CtData *out) {
  out->type = Type;
  out->value.ptr = const_cast<void *>(static_cast<const void *>(&Value));
  return 0;
}

#endif
