/* pt_patch.h - patch instances: the common head, the homogeneous view of
 * the control points, the five patch classes and their constructors. */
#ifndef PT_PATCH_H
#define PT_PATCH_H

#include "pt_vars.h"

/* Head set-up: reference count 1; with Shared-Mesh array is the shared
 * pointer array (points its first entry with PT_SHARED_FIRST), else the
 * points. The head owns the arrays. */
void pt_patch_init(PtPatch *patch, CtNat8 kind, CtNat8 flags, CtNat16 nu, CtNat16 nv, void *array);
/* Frees the points and shared arrays (and the conversion when it is this
 * patch's). */
void pt_patch_free_points(PtPatch *patch);
/* The control points as nu * nv homogeneous points of 4 doubles (w = 1
 * when not rational), in a buffer the module keeps until another patch is
 * converted; null when out of memory. */
const CtDouble *pt_patch_homogeneous(const PtPatch *patch);
/* The points an evaluator reads: in place for a contiguous rational patch,
 * else the conversion. */
const CtDouble *pt_patch_points4(const PtPatch *patch);
/* Prints the head, the class printer's lines and (not for a mesh) the
 * control points. */
void pt_patch_debug(const char *name, const PtPatch *patch, void (*printer)(const PtPatch *));

/* Class start and stop (each answers CV_STATUS_ERROR_ARGUMENT when done
 * twice or not done). */
CtStatus pt_patch_class_initialise(PtClass c);
CtStatus pt_patch_class_purge(PtClass c);
CtStatus pt_patch_class_terminate(PtClass c);
/* Frees every patch still alive (terminate, before the classes stop). */
void pt_patches_free_live(void);
/* The class handle and its callbacks, null before the module starts. */
CtSurfClass pt_patch_class(PtClass c);
const PtPatchOps *pt_patch_ops(PtClass c);

/* The standard basis matrices, row-major. */
const CtDouble *pt_standard_basis(CtCubicBasisType type);

/* Constructors: each takes an element from its class's pool and owns the
 * arrays passed from then on only when it succeeds; null when the pool or
 * an allocation fails. */
PtBSplinePatch *pt_bspline_create(CtNat8 flags, CtNat16 nu, CtNat16 ku, CtDouble *knots_u,
                                  CtNat16 nv, CtNat16 kv, CtDouble *knots_v, void *points);
PtBSplinePatch *pt_bezier_create(CtNat8 flags, CtNat16 ku, CtNat16 kv, void *points);
/* Null bases take the Bezier matrix. */
PtBiCubicPatch *pt_bicubic_create(CtNat8 flags, const CtDouble mu[16], const CtDouble mv[16],
                                  void *points);
PtBiLinearPatch *pt_bilinear_create(CtNat8 flags, void *points);
PtMesh *pt_mesh_create(CtNat8 sub_kind, CtNat8 flags, CtNat16 nu, CtNat16 nv, const CtDouble uv[4],
                       const PtPatchOps *ops, PtPatch **subs, CtDouble *points);
void pt_bicubic_set_bases(PtBiCubicPatch *patch, const CtDouble mu[16], const CtDouble mv[16]);

/* The patch instance of a surface primitive of a patch class, with the
 * class it belongs to; null for anything else. */
PtPatch *pt_patch_of(CtPrim prim, PtClass *c);

#endif
