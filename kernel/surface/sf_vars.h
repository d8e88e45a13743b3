/* sf_vars.h - the surface module's records and its state.
 *
 * Surface classes and surface-curve classes are user tables of callbacks.
 * The module's own entities (evaluated surfaces, surface curves, faces,
 * loops, face edges and edges) each begin with a table of functions,
 * destroy first, that the faceting module calls them through. */
#ifndef SF_VARS_H
#define SF_VARS_H

#include "cv.h"

/* A surface class: its callbacks, and how many primitives name it. A
 * destroyed class stays until the last of them is gone. */
struct SfClass {
  /* Holder rule: a callback slot. */
  CtFunction slot[CV_SURF_CLASS_SLOTS];
  CtInt32 users;
  CtBoolean destroyed;
};
typedef struct SfClass SfClass;

struct SfCurveClass {
  /* Holder rule: a callback slot. */
  CtFunction slot[CV_SURF_CURV_CLASS_SLOTS];
};

/* ---- evaluated surface ---- */
typedef struct SfEvaluatedSurface SfEvaluatedSurface;

/* Availability bits: which class callbacks exist. */
enum {
  SF_HAS_POINT = 0x1,
  SF_HAS_NORMAL = 0x2,
  SF_HAS_DERIVS1 = 0x4,
  SF_HAS_BOUNDS = 0x8,
  SF_HAS_PROP = 0x10
};

/* Kinds of evaluated surface. */
#define SF_KIND_UNDEFINED 0xe0001u
#define SF_KIND_SURFACE 0xe0002u
#define SF_KIND_PLANAR 0xe0003u
#define SF_KIND_UV_PLANAR 0xe0004u

/* One direction's questions: period given, period, range (answers 1 when
 * max > min), closed, linear (2), discontinuities (their number). */
typedef struct SfDirection {
  CtInt32 (*periodic)(SfEvaluatedSurface *s);
  CtDouble (*period)(SfEvaluatedSurface *s);
  CtInt32 (*range)(SfEvaluatedSurface *s, CtDouble *min, CtDouble *max);
  CtInt32 (*closed)(SfEvaluatedSurface *s);
  CtInt32 (*linear)(SfEvaluatedSurface *s);
  CtNat32 (*discontinuities)(SfEvaluatedSurface *s, CtDouble **values);
} SfDirection;

typedef struct SfEvaluatedSurfaceClass {
  CtStatus (*destroy)(SfEvaluatedSurface *s);
  CtString (*name)(SfEvaluatedSurface *s);
  CtNat32 (*kind)(SfEvaluatedSurface *s);
  SfDirection u, v;
  CtInt32 (*reversed)(SfEvaluatedSurface *s);
  /* The point and derivatives with the parameters of the directions in
   * mirrored (bit 0 u, bit 1 v) measured from the far end of the range
   * [0, 1] (t is the parameter 1 - t, kept to its digits there), the
   * derivatives with respect to t; CV_STATUS_ERROR_ARGUMENT where the
   * class cannot. */
  CtStatus (*derivs1_mirrored)(SfEvaluatedSurface *s, const CtDouble uv[2], CtNat8 mirrored,
                               CtDouble p[3], CtDouble pu[3], CtDouble pv[3]);
  CtFunction spare;
  CtStatus (*point)(SfEvaluatedSurface *s, const CtDouble uv[2], CtDouble p[3]);
  CtStatus (*normal)(SfEvaluatedSurface *s, const CtDouble uv[2], CtDouble n[3]);
  CtStatus (*derivs1)(SfEvaluatedSurface *s, const CtDouble uv[2], CtDouble p[3], CtDouble pu[3],
                      CtDouble pv[3]);
  CtStatus (*bounds)(SfEvaluatedSurface *s, const CtDouble rect[4], CtFloat box[6]);
  CtStatus (*prop)(SfEvaluatedSurface *s, const CtDouble uv[2], CtPointer a, CtPointer b);
  CtPointer (*copy)(SfEvaluatedSurface *s);
  CtStatus (*debug)(SfEvaluatedSurface *s);
} SfEvaluatedSurfaceClass;

struct SfEvaluatedSurface {
  const SfEvaluatedSurfaceClass *cls;
  CtNat32 available; /* SF_HAS_* bits */
  CtSurfClass surface_class;
  /* Holder rule: the kernel's own. */
  CtPrim prim;
  /* Holder rule: handed back (the caller's own, never read). */
  CtPointer data;
};

/* ---- surface curve ---- */
typedef struct SfSurfaceCurve SfSurfaceCurve;

typedef struct SfSurfaceCurveClass {
  CtStatus (*destroy)(SfSurfaceCurve *c);
  CtString (*name)(SfSurfaceCurve *c);
  CtNat32 (*kind)(SfSurfaceCurve *c);
  CtInt32 (*zero)(SfSurfaceCurve *c);
  CtDouble (*zero_value)(SfSurfaceCurve *c);
  CtInt32 (*interval)(SfSurfaceCurve *c, CtDouble *t0, CtDouble *t1);
  CtInt32 (*closed)(SfSurfaceCurve *c);
  CtInt32 (*linear)(SfSurfaceCurve *c);
  CtNat32 (*discontinuities)(SfSurfaceCurve *c, CtDouble **values);
  CtFunction spare9, spare10;
  SfEvaluatedSurface *(*surface)(SfSurfaceCurve *c);
  CtStatus (*uv_point)(SfSurfaceCurve *c, CtDouble t, CtDouble uv[2]);
  CtStatus (*uv_deriv)(SfSurfaceCurve *c, CtDouble t, CtDouble uv[2], CtDouble duv[2]);
  CtStatus (*point)(SfSurfaceCurve *c, CtDouble t, CtDouble p[3]);
  CtStatus (*deriv)(SfSurfaceCurve *c, CtDouble t, CtDouble d[3]);
  CtStatus (*prop)(SfSurfaceCurve *c, CtDouble t, CtPointer a, CtPointer b);
  CtStatus (*point_deriv)(SfSurfaceCurve *c, CtDouble t, CtDouble p[3], CtDouble d[3]);
  CtFunction spare18;
  CtDouble (*length)(SfSurfaceCurve *c, CtDouble ta, CtDouble tb, CtDouble tolerance);
  CtFunction spare20;
  CtStatus (*debug)(SfSurfaceCurve *c);
} SfSurfaceCurveClass;

enum { SF_CURVE_CLOSED = 0x1, SF_CURVE_LINEAR = 0x2 };

struct SfSurfaceCurve {
  const SfSurfaceCurveClass *cls;
  CtSurfCurvClass curve_class;
  /* Holder rule: handed back (the caller's own, never read). */
  CtPointer data;
  SfEvaluatedSurface *surface;
  CtDouble t0, t1;
  CtDouble *discontinuities; /* owned */
  CtNat16 count;
  CtNat8 flags;
  SfSurfaceCurve *live_previous, *live_next; /* every live curve, freed at terminate */
};

/* ---- topology ---- */
typedef struct SfEntity SfEntity;

typedef struct SfEntityClass {
  CtStatus (*destroy)(SfEntity *e);
  CtString (*name)(SfEntity *e);
  CtNat32 (*kind)(SfEntity *e);
  CtPointer (*field)(SfEntity *e); /* owner of a loop or face edge, first face edge of an edge */
  CtStatus (*debug)(SfEntity *e);
} SfEntityClass;

struct SfEntity {
  const SfEntityClass *cls;
  /* Holder rule: handed back (the caller's own, never read). */
  CtPointer data; /* the user's topology data; 0xDEAD while being destroyed */
};

typedef struct SfFace SfFace;
typedef struct SfEdge SfEdge;
typedef struct SfEdgeLink SfEdgeLink;
typedef struct SfVertexRef SfVertexRef;

struct SfFace {
  SfEntity head;
  CtFaceLoop first_loop;
  SfEvaluatedSurface *surface;
  CtPointer facet_slot; /* kept segment loops of a faceting run */
  CtInt16 references;
};

struct SfFaceLoop {
  SfEntity head;
  SfFace *face;
  CtFaceLoop next;
  CtFaceEdge last; /* its next is the first; null for an empty loop */
};

struct SfFaceEdge {
  SfEntity head;
  CtFaceLoop loop;
  CtFaceEdge next;
  SfSurfaceCurve *curve;
  SfEdgeLink *link; /* null until linked */
};

struct SfEdge {
  SfEntity head;
  CtFaceEdge first;
  SfVertexRef *start, *finish;
  CtPointer facet_slot; /* the edge's shared polyline */
};

enum { SF_LINK_SENSE = 0x1 }; /* the face edge runs the edge's way */

struct SfEdgeLink {
  CtFaceEdge next; /* around the edge */
  SfEdge *edge;
  CtPointer facet_slot;
  CtNat32 flags;
};

struct SfVertexRef {
  /* Holder rule: handed back (the caller's own, never read). */
  CtPointer data;
  CtInt32 references;
};

/* Faceting functions the module borrows. */
typedef CtStatus (*SfFacetCreateFunc)(CtPrim prim, CtContents contents);
typedef CtStatus (*SfFacetDestroyFunc)(CtPrim prim);

typedef struct SfState {
  CtStatus *status_word;
  CtStatus status_stand_in;
  CtBoolean expansion_ready;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  SfFacetCreateFunc create_facets, create_generators;
  /* Holder rule: the kernel's own. */
  CtFreeList class_pool, surface_pool; /* 0xe0001, 0xe0002 */
  /* Holder rule: the kernel's own. */
  CtFreeList curve_class_pool, curve_pool; /* 0xe0003, 0xe0004 */
  SfSurfaceCurve *live_curves;             /* the newest live curve */
  /* Holder rule: the kernel's own. */
  CtFreeList face_pool, loop_pool, face_edge_pool; /* 0xe0011 .. 0xe0013 */
  /* Holder rule: the kernel's own. */
  CtFreeList link_pool, edge_pool, vertex_pool; /* 0xe0014 .. 0xe0016 */
  CtNat32 runs; /* surface runs begun (sf_update_surface_data calls) */
} SfState;

extern SfState *sf_state;

/* A class without the DESTROY or COPY callback an operation needed. */
#define SF_STATUS_NO_CALLBACK 0x20000020u

/* Stores status in the kernel's status word and answers it. */
CtStatus sf_status(CtStatus status);
/* A surface primitive (type 0xc)? */
bool sf_is_surface(CtPrim prim);

#endif
