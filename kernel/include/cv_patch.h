/* cv_patch.h - the patch module "cvpatch" (id 24): bi-linear, bi-cubic,
 * Bezier and B-spline patches and patch meshes built from control meshes,
 * face edges on 2-D linear and B-spline curves, trimming loops, and the
 * basis matrices of bi-cubic patches.
 *
 * Control meshes hold nu x nv points, u fastest: 3 doubles (x, y, z) each,
 * or with rational 4 doubles in homogeneous form (w x, w y, w z, w). 2-D
 * curve points are (u, v) pairs, or for a rational B-spline curve
 * (w u, w v, w) triples. Every array is copied: the caller keeps its own. */
#ifndef CV_PATCH_H
#define CV_PATCH_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_status.h"
#include "cv_surface.h"
#include "cv_types.h"

/* The standard cubic bases; a Hermite patch takes its four control points
 * in the order start point, start tangent, end point, end tangent. */
typedef enum CtCubicBasisType {
  CV_PATCH_BASIS_BEZIER = 0,
  CV_PATCH_BASIS_BSPLINE = 1,
  CV_PATCH_BASIS_CATMULL_ROM = 2,
  CV_PATCH_BASIS_HERMITE = 3
} CtCubicBasisType;

/* API function ids (the interpreter's and compatibility layer's names). */
#define CV_FUNC_FACE_EDGE_CREATE_LINEAR 0x180001u
#define CV_FUNC_FACE_EDGE_CREATE_BSPLINE 0x180002u
#define CV_FUNC_PRIM_CREATE_BILINEAR_PATCH 0x180003u
#define CV_FUNC_PRIM_CREATE_BILINEAR_MESH 0x180004u
#define CV_FUNC_PRIM_CREATE_BICUBIC_PATCH 0x180005u
#define CV_FUNC_PRIM_CREATE_BICUBIC_MESH 0x180006u
#define CV_FUNC_PRIM_CREATE_BEZIER_PATCH 0x180007u
#define CV_FUNC_PRIM_CREATE_BSPLINE_PATCH 0x180008u
#define CV_FUNC_PRIM_LINEAR_TRIMMING 0x180009u
#define CV_FUNC_PRIM_BSPLINE_TRIMMING 0x18000au
#define CV_FUNC_PRIM_SET_BASES 0x18000bu
#define CV_FUNC_PRIM_GET_BASES 0x18000cu
#define CV_FUNC_GET_STANDARD_CUBIC_BASIS 0x18000du

CV_API CtStatus pt_module_query(CtNat32 code, CtData *answer);

/* A face edge through n >= 2 (u, v) points passed at the increasing
 * parameters given; closed when its ends meet. Null on a bad argument (a
 * value that is NaN or infinite among them) or when out of memory. */
CV_API CtFaceEdge CvFaceEdgeCreateLinear(CtNat32 n, const CtDouble parameters[],
                                         const CtDouble points[]);
/* A face edge on the B-spline of n control points, order k (n >= k > 1)
 * and n + k knots, over [t0, t1] inside the knots; its breaks are the
 * knots of multiplicity k - 1 or more where the tangent turns. Null on a
 * value that is NaN or infinite, on knots that decrease somewhere or leave
 * the valid interval [knots[k - 1], knots[n]] without length, and for a rational curve on a weight
 * below 1e-10 in size or weights of both signs (a point at infinity). */
CV_API CtFaceEdge CvFaceEdgeCreateBSpline(CtBoolean rational, CtNat32 n, CtNat32 k,
                                          const CtDouble knots[], CtDouble t0, CtDouble t1,
                                          const CtDouble points[]);

/* Surface primitives over [0, 1] x [0, 1] (the B-spline patch: its
 * parameter range). Null on a bad argument (a value that is NaN or
 * infinite, a control point beyond float range, and for a rational patch a
 * weight below 1e-10 in size or weights of both signs, which would put
 * part of the surface at infinity) or when out of memory. */
CV_API CtPrim CvPrimitiveCreateBiLinearPatch(CtBoolean rational, const CtDouble points[]);
/* nu, nv >= 2; a closed direction joins its last points to its first. */
CV_API CtPrim CvPrimitiveCreateBiLinearMesh(CtBoolean rational, CtNat32 nu, CtBoolean u_closed,
                                            CtNat32 nv, CtBoolean v_closed,
                                            const CtDouble points[]);
/* 16 points combined through the Bezier bases (see CvPrimitiveSetBases). */
CV_API CtPrim CvPrimitiveCreateBiCubicPatch(CtBoolean rational, const CtDouble points[]);
/* nu, nv >= 4; each sub-patch starts step points after the previous one.
 * An open direction with a step of 2 or more needs (n - 4) divisible by the
 * step; a closed one wraps round. */
CV_API CtPrim CvPrimitiveCreateBiCubicMesh(CtBoolean rational, CtNat32 nu, CtNat32 u_step,
                                           CtBoolean u_closed, CtNat32 nv, CtNat32 v_step,
                                           CtBoolean v_closed, const CtDouble points[]);
/* Orders ku, kv >= 2: a Bezier patch of degree ku - 1 by kv - 1. */
CV_API CtPrim CvPrimitiveCreateBezierPatch(CtBoolean rational, CtNat32 ku, CtNat32 kv,
                                           const CtDouble points[]);
/* Non-uniform B-spline of nu x nv points, orders ku and kv, knot vectors of
 * nu + ku and nv + kv values; [umin, umax] x [vmin, vmax] is held to the
 * valid knot interval. Null, besides the bad arguments above, when a knot
 * vector decreases somewhere or its valid interval [knots[k - 1],
 * knots[n]] has no length (all knots equal, say). */
CV_API CtPrim CvPrimitiveCreateBSplinePatch(CtBoolean rational, CtNat32 nu, CtNat32 ku,
                                            const CtDouble knots_u[], CtDouble umin, CtDouble umax,
                                            CtNat32 nv, CtNat32 kv, const CtDouble knots_v[],
                                            CtDouble vmin, CtDouble vmax, const CtDouble points[]);

/* Trimming loops on a surface primitive: loop i runs through counts[i]
 * (u, v) points joined by straight face edges. A loop of fewer than two
 * points adds nothing. When a face edge cannot be made the primitive is
 * left untrimmed and the status has CV_STATUS_ERROR_ARGUMENT. */
CV_API CtStatus CvPrimitiveLinearTrimming(CtPrim prim, CtNat32 loops, const CtNat32 counts[],
                                          const CtDouble points[]);
/* Loop i is curves[i] B-spline face edges; curve j has n[j] points, order
 * k[j], its n[j] + k[j] knots next in knots, runs over [t0[j], t1[j]] and
 * takes its points next in points. */
CV_API CtStatus CvPrimitiveBSplineTrimming(CtPrim prim, CtBoolean rational, CtNat32 loops,
                                           const CtNat32 curves[], const CtNat32 n[],
                                           const CtNat32 k[], const CtDouble knots[],
                                           const CtDouble t0[], const CtDouble t1[],
                                           const CtDouble points[]);

/* The 4 x 4 basis matrices (row-major, row r the coefficients of u^(3 - r))
 * of a bi-cubic patch or of every sub-patch of a bi-cubic mesh. They are
 * copied: the caller may free its matrices after the call.
 * CV_STATUS_ERROR_ARGUMENT for a null argument or another primitive. */
CV_API CtStatus CvPrimitiveSetBases(CtPrim prim, const CtMatrix u_basis, const CtMatrix v_basis);
/* Copies the patch's matrices (a mesh's first sub-patch's) out. */
CV_API CtStatus CvPrimitiveGetBases(CtPrim prim, CtMatrix u_basis, CtMatrix v_basis);
/* Copies a standard basis out; CV_STATUS_ERROR_ARGUMENT for a type above 3. */
CV_API CtStatus CvGetStandardCubicBasis(CtCubicBasisType type, CtMatrix out);

#endif
