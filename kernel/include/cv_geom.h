/* cv_geom.h - the geometry database: properties, contents, primitives,
 * polygons, edges, vertices, reference rings, the scene list and copies.
 *
 * Geometry is made of four entities (primitive, polygon, edge, vertex).
 * None has a fixed record: each is a block of properties laid out by the
 * primitive's contents, and every operation on a polygon, edge or vertex
 * takes its primitive too. Property values are exchanged through CtData:
 * a get answers CV_TYPE_POINTER holding the address of the property's
 * bytes (or a typed pointer to a default), a set reads the bytes to copy
 * through the pointer in the value's first word. */
#ifndef CV_GEOM_H
#define CV_GEOM_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_status.h"
#include "cv_types.h"

/* Handles. Polygons, edges and vertices are property blocks. */
typedef struct PgPrim *CtPrim;
typedef struct PgPolyBlock *CtPoly;
typedef struct PgEdgeBlock *CtEdge;
typedef struct PgVertBlock *CtVert;
typedef struct PgContents *CtContents;

/* Reference rings: a list is held by its tail, whose next is the first
 * node; a node alone points at itself; null is the empty list. */
typedef struct CtGrefNode {
  /* Holder rule: the kernel's own (the ring's link). */
  struct CtGrefNode *next;
  /* Holder rule: a counted holder. */
  void *item;
} CtGrefNode;
typedef CtGrefNode *CtGref;
typedef CtGref CtPref; /* items are CtPrim */
typedef CtGref CtVref; /* items are CtVert */

/* Property identifiers: entity << 8 | index (index 0-63). */
typedef CtNat32 CtProp;
typedef CtNat32 CtGeomEntity;
#define CV_GEOM_ENTITY_PRIM 1u
#define CV_GEOM_ENTITY_POLY 2u
#define CV_GEOM_ENTITY_EDGE 4u
#define CV_GEOM_ENTITY_VERT 8u
#define CV_GEOM_ENTITY_ALL 15u

/* Primitive types (low four bits of the flags word). */
typedef CtNat32 CtPrimType;
#define CV_PRIM_TYPE_POLY 1u
#define CV_PRIM_TYPE_POLY_WITH_HOLES 2u
#define CV_PRIM_TYPE_MESH 3u
#define CV_PRIM_TYPE_MESH_WITH_HOLES 4u
#define CV_PRIM_TYPE_POLY_LINE 5u
#define CV_PRIM_TYPE_POLY_LINE_SET 6u
#define CV_PRIM_TYPE_POINT 7u
#define CV_PRIM_TYPE_POINT_SET 8u
#define CV_PRIM_TYPE_GROUP 9u
#define CV_PRIM_TYPE_INSTANCE 10u
#define CV_PRIM_TYPE_CURVE 11u
#define CV_PRIM_TYPE_SURFACE 12u
#define CV_PRIM_TYPE_PROCEDURAL_MESH 13u
#define CV_PRIM_TYPE_MASK 0xFu

/* Primitive flag bits. */
typedef CtNat32 CtPrimFlag;
#define CV_PRIM_FLAG_SIDED 0x40u
#define CV_PRIM_FLAG_EDGES_BUILT 0x100u
#define CV_PRIM_FLAG_TRANSFORM 0x200u
#define CV_PRIM_FLAG_TEMPORARY 0x400u
#define CV_PRIM_FLAG_OPEN 0x800u
#define CV_PRIM_FLAG_PROTECTED 0x1000u
#define CV_PRIM_FLAG_RETAINED 0x2000u
#define CV_PRIM_FLAG_NO_SHADOW_CAST 0x4000u
#define CV_PRIM_FLAG_NO_SHADOW_RECEIVE 0x8000u
#define CV_PRIM_FLAG_BACKDROP 0x10000u

/* Edge flags. */
typedef CtNat32 CtEdgeFlag;
#define CV_EDGE_FLAG_HIDDEN 0x1u
#define CV_EDGE_FLAG_BOUNDARY 0x2u
#define CV_EDGE_FLAG_SILHOUETTE 0x4u
#define CV_EDGE_FLAG_VISIBLE 0x8u
#define CV_EDGE_FLAG_INTERNAL 0x10u
#define CV_EDGE_FLAG_BRIDGING 0x20u

/* Built-in primitive properties. */
#define CV_PROP_PRIM_CONTENTS 0x101u
#define CV_PROP_PRIM_FLAGS 0x102u
#define CV_PROP_PRIM_ID 0x104u
#define CV_PROP_PRIM_NEXT 0x105u
#define CV_PROP_PRIM_POLYS 0x106u
#define CV_PROP_PRIM_PARENT 0x107u
#define CV_PROP_PRIM_NPOLYS 0x109u
#define CV_PROP_PRIM_VERTS 0x10Au
#define CV_PROP_PRIM_BOUNDS 0x10Bu
#define CV_PROP_PRIM_EDGES 0x10Cu
#define CV_PROP_PRIM_NVERTS 0x10Du
#define CV_PROP_PRIM_NEDGES 0x10Eu
#define CV_PROP_PRIM_PREFS 0x124u
#define CV_PROP_PRIM_NPREFS 0x125u
#define CV_PROP_PRIM_PROCCLASS 0x127u
#define CV_PROP_PRIM_PROCDATA 0x128u
#define CV_PROP_PRIM_RETAINED 0x129u

/* Built-in polygon properties. */
#define CV_PROP_POLY_PRIM 0x201u
#define CV_PROP_POLY_VREFS 0x202u
#define CV_PROP_POLY_VREFSCLIP 0x203u
#define CV_PROP_POLY_NEXT 0x204u
#define CV_PROP_POLY_NVERTS 0x205u
#define CV_PROP_POLY_PLANE 0x206u
#define CV_PROP_POLY_PLANEPTR 0x207u
#define CV_PROP_POLY_PREV 0x208u
#define CV_PROP_POLY_AREA 0x209u
#define CV_PROP_POLY_CENTRE 0x20Au
#define CV_PROP_POLY_FLAGS 0x20Bu
#define CV_PROP_POLY_EDGES 0x211u
#define CV_PROP_POLY_SQRT_AREA 0x215u
#define CV_PROP_POLY_ANGLE 0x216u

/* Built-in edge properties. */
#define CV_PROP_EDGE_NEXT 0x301u
#define CV_PROP_EDGE_FLAGS 0x302u
#define CV_PROP_EDGE_VREFS 0x303u
#define CV_PROP_EDGE_POLYS 0x304u
#define CV_PROP_EDGE_LENGTH 0x305u
#define CV_PROP_EDGE_CENTRE 0x306u
#define CV_PROP_EDGE_EDGES 0x307u
#define CV_PROP_EDGE_VREFSCLIP 0x308u

/* Built-in vertex properties. */
#define CV_PROP_VERT_WORLD 0x401u
#define CV_PROP_VERT_NEXT 0x402u
#define CV_PROP_VERT_SCREEN 0x403u
#define CV_PROP_VERT_COLOUR 0x404u
#define CV_PROP_VERT_CONVERT 0x405u
#define CV_PROP_VERT_NORMAL 0x406u
#define CV_PROP_VERT_PARAMETRICCOORDS 0x407u
#define CV_PROP_VERT_PARAMETRICCHANGE 0x408u
#define CV_PROP_VERT_PARAMETRICDERIVS 0x409u
#define CV_PROP_VERT_TEXCOORDS 0x40Au
#define CV_PROP_VERT_TRANSPARENCY 0x40Bu
#define CV_PROP_VERT_FLAGS 0x40Cu

/* Property callback kinds. */
typedef CtNat32 CtPropCallBack;
#define CV_PROP_CALL_PRIM_COPY 1u
#define CV_PROP_CALL_PRIM_CREATE 2u
#define CV_PROP_CALL_PRIM_DEBUG 3u
#define CV_PROP_CALL_PRIM_DEFAULT 4u
#define CV_PROP_CALL_PRIM_DESTROY 5u
#define CV_PROP_CALL_POLY_COPY 6u
#define CV_PROP_CALL_POLY_CREATE 7u
#define CV_PROP_CALL_POLY_DEBUG 8u
#define CV_PROP_CALL_POLY_DEFAULT 9u
#define CV_PROP_CALL_POLY_DESTROY 10u
#define CV_PROP_CALL_EDGE_COPY 11u
#define CV_PROP_CALL_EDGE_CREATE 12u
#define CV_PROP_CALL_EDGE_DEBUG 13u
#define CV_PROP_CALL_EDGE_DEFAULT 14u
#define CV_PROP_CALL_EDGE_DESTROY 15u
#define CV_PROP_CALL_VERT_COPY 16u
#define CV_PROP_CALL_VERT_CREATE 17u
#define CV_PROP_CALL_VERT_DEBUG 18u
#define CV_PROP_CALL_VERT_DEFAULT 19u
#define CV_PROP_CALL_VERT_DESTROY 20u
#define CV_PROP_CALL_VERT_INTERPOLATE 21u

/* Callback signatures. Primitive properties take no block argument; the
 * block of a polygon, edge or vertex property is the entity's block. Pass
 * them to CvPropertySetCallBack cast to CtFunction. */
typedef CtStatus (*CtPrimPropCreate)(CtPrim prim);
typedef CtStatus (*CtPrimPropDestroy)(CtPrim prim);
typedef CtStatus (*CtPrimPropDefault)(CtPrim prim, CtData *out);
typedef CtStatus (*CtPrimPropCopy)(CtPrim source, CtPrim destination);
typedef void (*CtPrimPropDebug)(CtPrim prim);
typedef CtStatus (*CtPropCreate)(CtPrim prim, void *block);
typedef CtStatus (*CtPropDestroy)(CtPrim prim, void *block);
typedef CtStatus (*CtPropDefault)(CtPrim prim, void *block, CtData *out);
typedef CtStatus (*CtPropCopy)(CtPrim source, void *source_block, CtPrim destination,
                               void *destination_block);
typedef void (*CtPropDebug)(CtPrim prim, void *block);
typedef void (*CtVertInterpolate)(CtPrim prim, CtNat32 n, CtVert vertices[], CtFloat weights[],
                                  CtVert out);

/* Geometry controls. */
#define CV_CONTROL_EXPAND_CONTENTS 0x20001u /* CV_TYPE_POINTER, a CtContents */
#define CV_CONTROL_PLANE_TOL 0x20002u       /* CV_TYPE_DOUBLE, default 1e-15 */

/* Callbacks the geometry module answers and fetches. */
#define CV_CALLBACK_PROPERTY_ENQUIRE 0x20001u
#define CV_CALLBACK_SURFACE_EXPAND 0xe0001u

CV_API CtStatus pg_module_query(CtNat32 code, CtData *answer);

/* Property registry. */
CV_API CtProp CvPrimitiveDeclareProperty(CtString name, CtDataType type, CtNat32 count);
CV_API CtProp CvPolygonDeclareProperty(CtString name, CtDataType type, CtNat32 count);
CV_API CtProp CvEdgeDeclareProperty(CtString name, CtDataType type, CtNat32 count);
CV_API CtProp CvVertexDeclareProperty(CtString name, CtDataType type, CtNat32 count);
CV_API CtStatus CvPropertySetCallBack(CtProp prop, CtPropCallBack kind, CtFunction function);
CV_API CtStatus CvPropertyEnquire(CtProp prop, CtString *name, CtDataType *type, CtNat32 *count,
                                  CtNat32 *size);

/* Contents. */
CV_API CtContents CvContentsMatch(CtNat32 n, CtProp props[]);
CV_API CtContents CvContentsUnion(CtContents contents, CtNat32 n, CtProp props[]);
CV_API CtContents CvContentsSubtract(CtContents contents, CtNat32 n, CtProp props[]);
CV_API CtContents CvContentsUnionContents(CtContents a, CtContents b, CtGeomEntity mask);
CV_API CtBoolean CvContentsIsSubset(CtContents a, CtContents b, CtGeomEntity mask);
/* Every property of contents (null: the default contents). *list points
 * into a buffer of the geometry module that the next call overwrites and
 * the module frees at its stop: copy what must outlive the next call, and
 * never free it. */
CV_API CtStatus CvPropertiesMatch(CtContents contents, CtNat32 *n, CtProp **list);
CV_API CtInt32 CvContentsFindOffset(CtContents contents, CtProp prop);
CV_API CtStatus CvContentsSetDefault(CtContents contents);
CV_API CtContents CvContentsGetDefault(void);
/* The Debug functions of contents, primitives, polygons, edges,
 * vertices and generic references print nothing and answer 0: the
 * kernel keeps no report for these records, and the functions exist so
 * that programs and the interpreter's tables written against the whole
 * API link and run. (CvTransformDebug does report, as debug
 * diagnostics.) */
CV_API CtStatus CvContentsDebug(CtContents contents);

/* Primitives. */
CV_API CtPrim CvPrimitiveCreate(CtContents contents, CtPrimType type);
/* Null: nothing, 0. A protected primitive is refused with a warning. */
CV_API CtStatus CvPrimitiveDestroy(CtPrim prim);
CV_API CtStatus CvPrimitiveGetProperty(CtPrim prim, CtProp prop, CtData *out);
CV_API CtStatus CvPrimitiveSetProperty(CtPrim prim, CtProp prop, CtData *value);
CV_API CtStatus CvPrimitiveResetProperty(CtPrim prim, CtProp prop);
CV_API CtContents CvPrimitiveGetContents(CtPrim prim);
CV_API CtStatus CvPrimitiveSetContents(CtPrim prim, CtContents contents);
CV_API CtPrimFlag CvPrimitiveGetFlags(CtPrim prim);
CV_API CtStatus CvPrimitiveSetSidedness(CtPrim prim, CtBoolean sided);
CV_API CtBoolean CvPrimitiveGetSidedness(CtPrim prim);
CV_API CtStatus CvPrimitiveSetShadowCast(CtPrim prim, CtBoolean casts);
CV_API CtBoolean CvPrimitiveGetShadowCast(CtPrim prim);
CV_API CtStatus CvPrimitiveSetShadowReceive(CtPrim prim, CtBoolean receives);
CV_API CtBoolean CvPrimitiveGetShadowReceive(CtPrim prim);
CV_API CtStatus CvPrimitiveSetBackDrop(CtPrim prim, CtBoolean backdrop);
CV_API CtBoolean CvPrimitiveGetBackDrop(CtPrim prim);
CV_API CtStatus CvPrimitiveDebug(CtPrim prim);
/* A deep copy into contents (null: the source's); null on failure, and
 * then the source is exactly as before. */
CV_API CtPrim CvPrimitiveCopy(CtPrim prim, CtContents contents);

/* Polygons, edges, vertices. A null block in a destroy or reset means
 * every block of the primitive's ring of that entity. */
CV_API CtPoly CvPolygonCreate(CtPrim prim);
CV_API CtStatus CvPolygonDestroy(CtPrim prim, CtPoly poly);
CV_API CtStatus CvPolygonGetProperty(CtPrim prim, CtPoly poly, CtProp prop, CtData *out);
CV_API CtStatus CvPolygonSetProperty(CtPrim prim, CtPoly poly, CtProp prop, CtData *value);
CV_API CtStatus CvPolygonResetProperty(CtPrim prim, CtPoly poly, CtProp prop);
CV_API CtStatus CvPolygonDebug(CtPrim prim, CtPoly poly);
CV_API CtEdge CvEdgeCreate(CtPrim prim);
CV_API CtStatus CvEdgeDestroy(CtPrim prim, CtEdge edge);
CV_API CtStatus CvEdgeGetProperty(CtPrim prim, CtEdge edge, CtProp prop, CtData *out);
CV_API CtStatus CvEdgeSetProperty(CtPrim prim, CtEdge edge, CtProp prop, CtData *value);
CV_API CtStatus CvEdgeResetProperty(CtPrim prim, CtEdge edge, CtProp prop);
CV_API CtStatus CvEdgeDebug(CtPrim prim, CtEdge edge);
CV_API CtVert CvVertexCreate(CtPrim prim);
CV_API CtStatus CvVertexDestroy(CtPrim prim, CtVert vert);
CV_API CtStatus CvVertexGetProperty(CtPrim prim, CtVert vert, CtProp prop, CtData *out);
CV_API CtStatus CvVertexSetProperty(CtPrim prim, CtVert vert, CtProp prop, CtData *value);
CV_API CtStatus CvVertexResetProperty(CtPrim prim, CtVert vert, CtProp prop);
CV_API CtStatus CvVertexDebug(CtPrim prim, CtVert vert);
/* out = the weighted sum of n vertices under the plan of the primitive's
 * own contents; the contents argument is ignored (kept for the calls that
 * pass it). Any null argument or n of 0: nothing, 0. */
CV_API CtStatus CvVertexInterpolate(CtPrim prim, CtContents contents, CtNat32 n, CtVert vertices[],
                                    CtFloat weights[], CtVert out);
/* Copies the whole vertex block; any null argument: nothing, 0. */
CV_API CtStatus CvVertexAssign(CtPrim prim, CtVert destination, CtVert source);
CV_API CtStatus CvVertexIncrement(CtPrim prim, CtVert destination, CtDouble s, CtVert source);

/* Generic reference rings. */
CV_API CtGref CvGenericReferenceCreate(void *item);
CV_API CtGref CvGenericReferenceAppend(CtGref a, CtGref b);
CV_API CtStatus CvGenericReferenceDebug(CtGref list);
/* Names item in node r (the node holds it: see docs/kernel-api.md). */
CV_API void CvGenericReferenceSetItem(CtGref r, void *item);
static inline void *CvGenericReferenceGetItem(CtGref r) { return r->item; }
/* Links node r to next. Refused (with a diagnostic) when next is a live
 * node of a ring of others that r is not part of: a node of one ring is
 * not linked into another, which would leave a ring that never comes
 * back to its head. */
CV_API void CvGenericReferenceSetNext(CtGref r, CtGref next);
static inline CtGref CvGenericReferenceGetNext(CtGref r) { return r->next; }
typedef void (*CtGrefItemFunc)(void *item);
typedef void *(*CtGrefCopyFunc)(void *item);
/* Destroy a ring, passing every non-null item to fn (when not null). */
CV_API CtStatus CvGenericReferenceDestroy(CtGref list, CtGrefItemFunc fn);
/* A copy in the same order, items through fn (identity when null); null
 * for an empty list or when a node cannot be made (nothing is kept). */
CV_API CtGref CvGenericReferenceCopy(CtGref list, CtGrefCopyFunc fn);
CV_API CtGref CvGenericReferenceFromArray(CtNat32 n, void *items[]);
/* Unlink the first node into *node (a one-node ring); answer the rest. */
CV_API CtGref CvGenericReferenceRemove(CtGref list, CtGref *node);

/* Primitive references. */
CV_API CtPref CvPrimitiveReferenceCreate(CtPrim prim);
/* Frees every node of the ring; with destroy_items also destroys every
 * primitive the ring names, whoever made it. For lists the kernel hands
 * out from an expansion use CvPrimitiveReferenceRelease instead. */
CV_API CtStatus CvPrimitiveReferenceDestroy(CtPref list, CtBoolean destroy_items);
CV_API CtPref CvPrimitiveReferenceCopy(CtPref list, CtBoolean copy_items);
CV_API CtPref CvPrimitiveReferenceAppend(CtPref a, CtPref b);
CV_API CtPref CvPrimitiveReferenceRemove(CtPref list, CtPref *node);
/* Frees every node of the ring and destroys only the temporary primitives
 * it names (CV_PRIM_FLAG_TEMPORARY, the results of an expansion); the
 * caller's own primitives stay. The way to give back an expansion list. */
CV_API CtStatus CvPrimitiveReferenceRelease(CtPref list);
static inline void CvPrimitiveReferenceSetPrim(CtPref r, CtPrim p) { r->item = p; }
static inline CtPrim CvPrimitiveReferenceGetPrim(CtPref r) { return (CtPrim)r->item; }
static inline void CvPrimitiveReferenceSetNext(CtPref r, CtPref next) { r->next = next; }
static inline CtPref CvPrimitiveReferenceGetNext(CtPref r) { return r->next; }

/* Vertex references. */
CV_API CtVref CvVertexReferenceCreate(CtVert vert);
CV_API CtStatus CvVertexReferenceDestroy(CtPrim prim, CtVref list, CtBoolean destroy_items);
CV_API CtVref CvVertexReferenceAppend(CtVref a, CtVref b);
CV_API CtVref CvVertexReferenceRemove(CtVref list, CtVref *node);
static inline void CvVertexReferenceSetVert(CtVref r, CtVert v) { r->item = v; }
static inline CtVert CvVertexReferenceGetVert(CtVref r) { return (CtVert)r->item; }
static inline void CvVertexReferenceSetNext(CtVref r, CtVref next) { r->next = next; }
static inline CtVref CvVertexReferenceGetNext(CtVref r) { return r->next; }

/* The scene list. */
CV_API CtStatus CvPrimitiveListSet(CtPref list);
CV_API CtPref CvPrimitiveListGet(void);
CV_API CtPref CvPrimitiveListCreate(CtNat32 n, CtPrim prims[]);

#endif
