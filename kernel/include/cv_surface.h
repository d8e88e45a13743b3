/* cv_surface.h - the surface module "cvsurf" (id 14): surface classes and
 * surface primitives, their properties and flags, surface-curve classes
 * and the trimming topology of faces, face loops, face edges and edges. */
#ifndef CV_SURFACE_H
#define CV_SURFACE_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_status.h"
#include "cv_types.h"

/* ---- Surface classes ---- */

/* A table of eight callbacks that evaluate a surface over its (u, v)
 * rectangle from an instance data pointer. */
typedef struct SfClass *CtSurfClass;

typedef enum CtSurfCallBack {
  CV_SURF_CLASS_FUNC_DESTROY = 0, /* CtSurfDestroyFunc */
  CV_SURF_CLASS_FUNC_POINT = 1,   /* CtSurfPointFunc */
  CV_SURF_CLASS_FUNC_NORMAL = 2,  /* CtSurfPointFunc, the unit normal */
  CV_SURF_CLASS_FUNC_DERIVS1 = 3, /* CtSurfDerivs1Func */
  CV_SURF_CLASS_FUNC_BOUNDS = 4,  /* CtSurfBoundsFunc */
  CV_SURF_CLASS_FUNC_BOUND = 4,
  CV_SURF_CLASS_FUNC_PROP = 5, /* CtSurfPropFunc */
  CV_SURF_CLASS_FUNC_COPY = 6, /* CtSurfCopyFunc */
  CV_SURF_CLASS_FUNC_DEBUG = 7 /* CtSurfDebugFunc */
} CtSurfCallBack;
#define CV_SURF_CLASS_SLOTS 8

typedef CtStatus (*CtSurfDestroyFunc)(CtPointer data);
typedef CtStatus (*CtSurfPointFunc)(CtPointer data, const CtDouble uv[2], CtDouble out[3]);
typedef CtStatus (*CtSurfDerivs1Func)(CtPointer data, const CtDouble uv[2], CtDouble p[3],
                                      CtDouble dpdu[3], CtDouble dpdv[3]);
/* rect: umin, umax, vmin, vmax; box: xmin, xmax, ymin, ymax, zmin, zmax. */
typedef CtStatus (*CtSurfBoundsFunc)(CtPointer data, const CtDouble rect[4], CtFloat box[6]);
typedef CtStatus (*CtSurfPropFunc)(CtPointer data, const CtDouble uv[2], CtPointer a, CtPointer b);
typedef CtPointer (*CtSurfCopyFunc)(CtPointer data);
typedef CtStatus (*CtSurfDebugFunc)(CtPointer data);

/* ---- Surface primitive properties ---- */
#define CV_PROP_PRIM_FACE_LOOP 273u   /* POINTER, the face (trimming topology) */
#define CV_PROP_PRIM_NUM_U_DISC 274u  /* NAT32 */
#define CV_PROP_PRIM_NUM_V_DISC 275u  /* NAT32 */
#define CV_PROP_PRIM_SURF_BOUNDS 276u /* FLOAT x 6 */
#define CV_PROP_PRIM_SURF_BOUND 276u
#define CV_PROP_PRIM_SURF_CLASS 277u     /* POINTER, CtSurfClass */
#define CV_PROP_PRIM_SURF_DATA 278u      /* POINTER, the instance data */
#define CV_PROP_PRIM_SURF_FLAGS 279u     /* BITFIELD, CtSurfFlag */
#define CV_PROP_PRIM_SURF_UV_BOUNDS 280u /* DOUBLE x 4: umin, umax, vmin, vmax */
#define CV_PROP_PRIM_SURF_UV_BOUND 280u
#define CV_PROP_PRIM_U_DISC 281u         /* DOUBLE_PTR, owned array */
#define CV_PROP_PRIM_U_PERIOD 282u       /* DOUBLE */
#define CV_PROP_PRIM_V_DISC 283u         /* DOUBLE_PTR, owned array */
#define CV_PROP_PRIM_V_PERIOD 284u       /* DOUBLE */
#define CV_PROP_PRIM_TOPOLOGY_DATA 298u  /* POINTER */
#define CV_PROP_POLY_TOPOLOGY_DATA 532u  /* POINTER */
#define CV_PROP_VERT_TOPOLOGY_DATA 1040u /* POINTER */

/* Surface flags (CV_PROP_PRIM_SURF_FLAGS). Facet modes and share bits are
 * in cv_facet.h; bits 24-31 are the application's. */
typedef CtNat32 CtSurfFlag;
#define CV_SURF_FLAG_V_MIN_SINGULARITY 0x1u
#define CV_SURF_FLAG_U_MAX_SINGULARITY 0x2u
#define CV_SURF_FLAG_V_MAX_SINGULARITY 0x4u
#define CV_SURF_FLAG_U_MIN_SINGULARITY 0x8u
#define CV_SURF_FLAG_U_CLOSED 0x10u
#define CV_SURF_FLAG_V_CLOSED 0x20u
#define CV_SURF_FLAG_U_LINEAR 0x40u
#define CV_SURF_FLAG_V_LINEAR 0x80u
#define CV_SURF_FLAG_PLANAR 0x100u
#define CV_SURF_FLAG_UV_PLANAR 0x200u
#define CV_SURF_FLAG_REVERSED 0x400u
#define CV_SURF_FLAG_APPLICATION_MASK 0xff000000u

/* The geometry module's expansion request for surface primitives. */
#define CV_CALL_PRIM_EXPAND_SURFACE CV_CALLBACK_SURFACE_EXPAND
/* Request bits beyond the CtExpand ones: the facets' vertices carry their
 * parametric coordinates (0x80), or change and derivatives (0x100). */
#define CV_EXPAND_PARAMETRIC_COORDS 0x80u
#define CV_EXPAND_PARAMETRIC_DERIVS 0x100u

/* Scene-wide faceting commands. */
#define CV_EXECUTE_CREATE_FACETS 0xe0001u
#define CV_EXECUTE_DESTROY_FACETS 0xe0002u
#define CV_EXECUTE_CREATE_GENERATORS 0xe0003u
#define CV_EXECUTE_DESTROY_GENERATORS 0xe0004u

CV_API CtStatus sf_module_query(CtNat32 code, CtData *answer);

CV_API CtSurfClass CvSurfaceClassCreate(void);
/* The class goes when the last primitive naming it is gone. */
CV_API CtStatus CvSurfaceClassDestroy(CtSurfClass cls);
CV_API CtStatus CvSurfaceClassSetCallBack(CtSurfClass cls, CtSurfCallBack slot, CtPointer function);
/* The rectangle starts empty (0, -1, 0, -1): set CV_PROP_PRIM_SURF_UV_BOUNDS
 * before faceting. */
CV_API CtPrim CvPrimitiveCreateSurface(CtSurfClass cls, CtPointer data);
CV_API CtStatus CvPrimitiveSetSurfaceFlags(CtPrim prim, CtSurfFlag value, CtSurfFlag mask);
CV_API CtSurfFlag CvPrimitiveGetSurfaceFlags(CtPrim prim, CtSurfFlag mask);

/* ---- Surface-curve classes: curves in the parameter plane ---- */
typedef struct SfCurveClass *CtSurfCurvClass;

typedef enum CtSurfCurvCallBack {
  CV_SURF_CURV_CLASS_FUNC_DESTROY = 0, /* CtSurfDestroyFunc */
  CV_SURF_CURV_CLASS_FUNC_POINT = 1,   /* CtSurfCurvPointFunc */
  CV_SURF_CURV_CLASS_FUNC_DERIV = 2,   /* CtSurfCurvDerivFunc */
  CV_SURF_CURV_CLASS_FUNC_COPY = 3,    /* CtSurfCopyFunc */
  CV_SURF_CURV_CLASS_FUNC_DEBUG = 4    /* CtSurfDebugFunc */
} CtSurfCurvCallBack;
#define CV_SURF_CURV_CLASS_SLOTS 5

typedef CtStatus (*CtSurfCurvPointFunc)(CtPointer data, CtDouble t, CtDouble uv[2]);
typedef CtStatus (*CtSurfCurvDerivFunc)(CtPointer data, CtDouble t, CtDouble uv[2],
                                        CtDouble duv[2]);

CV_API CtSurfCurvClass CvSurfaceCurveClassCreate(void);
CV_API CtStatus CvSurfaceCurveClassDestroy(CtSurfCurvClass cls);
CV_API CtStatus CvSurfaceCurveClassSetCallBack(CtSurfCurvClass cls, CtSurfCurvCallBack slot,
                                               CtPointer function);

/* ---- Trimming topology ---- */
typedef struct SfFaceLoop *CtFaceLoop;
typedef struct SfFaceEdge *CtFaceEdge;

/* Which entities a topology-data call sets. */
typedef CtNat32 CtTopologyType;
#define CV_TOPOLOGY_FACE 0x1u
#define CV_TOPOLOGY_FACE_LOOP 0x2u
#define CV_TOPOLOGY_FACE_EDGE 0x4u
#define CV_TOPOLOGY_EDGE 0x8u
#define CV_TOPOLOGY_START_VERTEX 0x10u
#define CV_TOPOLOGY_FINISH_VERTEX 0x20u

/* A face edge on a new curve entity; the entity owns data from the call on. */
CV_API CtFaceEdge CvFaceEdgeCreate(CtSurfCurvClass cls, CtPointer data, CtDouble t0, CtDouble t1,
                                   CtBoolean closed, CtBoolean linear, CtNat32 n,
                                   const CtDouble discontinuities[]);
/* Appends the face edge to *loop (made when null); a null face edge empties
 * the loop. */
CV_API CtStatus CvFaceLoopAddFaceEdge(CtFaceLoop *loop, CtFaceEdge edge);
CV_API CtStatus CvFaceLoopDestroy(CtFaceLoop loop);
/* A null loop takes the primitive's face away. */
CV_API CtStatus CvPrimitiveAddFaceLoop(CtPrim prim, CtFaceLoop loop);
/* Links b to a as the two sides of one edge; a null b takes a's edge apart. */
CV_API CtStatus CvFaceEdgeLink(CtFaceEdge a, CtFaceEdge b, CtBoolean opposite);
/* a's vertex at end enda becomes b's vertex at end endb. */
CV_API CtStatus CvFaceEdgeLinkEnds(CtFaceEdge a, CtBoolean enda, CtFaceEdge b, CtBoolean endb);
/* b holds a's face edges, then its own; answers the loop holding them. */
CV_API CtFaceLoop CvFaceLoopConcatenate(CtFaceLoop a, CtFaceLoop b);
CV_API CtStatus CvPrimitiveSetTopologyData(CtPrim prim, CtTopologyType flags, CtPointer value);
CV_API CtStatus CvFaceLoopSetTopologyData(CtFaceLoop loop, CtTopologyType flags, CtPointer value);
CV_API CtStatus CvFaceEdgeSetTopologyData(CtFaceEdge edge, CtTopologyType flags, CtPointer value);

#endif
