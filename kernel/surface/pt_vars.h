/* pt_vars.h - the patch module's records and its state.
 *
 * Every patch instance begins with the head PtPatch: its control points,
 * either one contiguous array or (Shared-Mesh) one pointer per point into a
 * mesh another instance owns, the counts and a reference count. A rational
 * point is stored homogeneous (w x, w y, w z, w). Control point (i, j) is
 * the (i + nu j)-th. */
#ifndef PT_VARS_H
#define PT_VARS_H

#include "cv.h"
#include "cv_patch.h"

/* Patch kinds (the head's kind byte). */
enum {
  PT_KIND_BILINEAR = 1,
  PT_KIND_BICUBIC = 2,
  PT_KIND_BSPLINE = 8, /* also the Bezier patch */
  PT_KIND_MESH = 0x10  /* or'ed with the sub-patches' kind */
};

/* Head flags. */
enum {
  PT_SHARED_MESH = 0x01,
  PT_REVERSED = 0x02,
  PT_PLANARITY = 0x04,
  PT_PLANAR = 0x08,
  PT_BOUNDABLE = 0x10,
  PT_BOUNDED = 0x20,
  PT_RATIONAL = 0x40,
  PT_SHARED_FIRST = 0x80 /* with Shared-Mesh: points is the first shared pointer */
};

typedef struct PtPatch {
  /* Every live patch, freed at terminate. */
  struct PtPatch *live_previous, *live_next;
  CtDouble *points;  /* 4 doubles a point when rational, else 3 */
  CtDouble **shared; /* Shared-Mesh: one pointer a point */
  CtNat16 nu, nv;    /* a mesh counts sub-patches */
  CtInt16 references;
  CtNat8 kind;
  CtNat8 flags;
} PtPatch;

/* The callbacks of a patch class, called directly by meshes and the break
 * filter. Normal and bounds are null for every patch class. */
typedef struct PtPatchOps {
  CtSurfDestroyFunc destroy;
  CtSurfPointFunc point;
  CtSurfPointFunc normal;
  CtSurfDerivs1Func derivs1;
  CtSurfBoundsFunc bounds;
  CtSurfCopyFunc copy;
  CtSurfDebugFunc debug;
} PtPatchOps;

typedef struct PtBSplinePatch {
  PtPatch head;
  CtNat16 ku, kv;              /* orders */
  CtDouble *knots_u, *knots_v; /* nu + ku and nv + kv values, owned */
} PtBSplinePatch;

/* The patch keeps its own copies of its basis matrices (row-major). */
typedef struct PtBiCubicPatch {
  PtPatch head;
  CtDouble mu[16], mv[16];
} PtBiCubicPatch;

typedef struct PtBiLinearPatch {
  PtPatch head;
} PtBiLinearPatch;

typedef struct PtMesh {
  PtPatch head;
  CtDouble umin, umax, vmin, vmax;
  const PtPatchOps *ops; /* the sub-patches' class */
  PtPatch **subs;        /* nu * nv sub-patches, u fastest, owned */
} PtMesh;

/* The patch classes, in start order. */
enum PtClass { PT_BILINEAR, PT_BICUBIC, PT_BSPLINE, PT_BEZIER, PT_MESH, PT_CLASSES };

/* 2-D curves in a surface's parameter plane. */
typedef struct PtLinearCurve {
  struct PtLinearCurve *live_previous, *live_next; /* every live one, freed at terminate */
  CtInt32 n;
  CtDouble *t;      /* n increasing parameters, owned */
  CtDouble *points; /* n (u, v) pairs, owned */
} PtLinearCurve;

typedef struct PtBSplineCurve {
  struct PtBSplineCurve *live_previous, *live_next; /* every live one, freed at terminate */
  CtBoolean rational;
  CtNat16 n, k;
  CtDouble *knots;  /* n + k, owned */
  CtDouble *points; /* n (u, v, w), homogeneous when rational, owned */
} PtBSplineCurve;

typedef CtStatus (*PtCurvePointFunc)(CtPointer data, CtDouble t, CtDouble uv[2]);
typedef CtStatus (*PtCurveDerivFunc)(CtPointer data, CtDouble t, CtDouble uv[2], CtDouble d[2]);

typedef struct PtCurveOps {
  CtSurfDestroyFunc destroy;
  PtCurvePointFunc point;
  PtCurveDerivFunc deriv;
  CtSurfCopyFunc copy;
  CtSurfDebugFunc debug;
} PtCurveOps;

enum PtCurveClass { PT_LINEAR_CURVE, PT_BSPLINE_CURVE, PT_CURVE_CLASSES };

typedef struct PtState {
  /* The homogeneous conversion: the patch whose points the buffer holds. */
  const PtPatch *converted;
  CtDouble *buffer;
  CtNat32 capacity; /* doubles */

  /* Holder rule: the kernel's own. */
  CtFreeList pool[PT_CLASSES]; /* the Bezier patch uses the B-spline pool */
  PtPatch *live;               /* the newest live patch of any class */
  CtSurfClass cls[PT_CLASSES];
  PtPatchOps ops[PT_CLASSES];

  /* Holder rule: the kernel's own. */
  CtFreeList curve_pool[PT_CURVE_CLASSES];
  PtLinearCurve *live_linear; /* the newest live curve of each class */
  PtBSplineCurve *live_bspline;
  CtSurfCurvClass curve_cls[PT_CURVE_CLASSES];
  PtCurveOps curve_ops[PT_CURVE_CLASSES];

  /* The linear-curve search memo and its derivative. */
  const PtLinearCurve *memo_curve;
  CtDouble memo_t;
  CtInt32 memo_index;
  CtInt32 deriv_index; /* -1: empty */
  CtDouble deriv[2];

  /* The surface run in which warning 457 was last posted, when it was. */
  CtBoolean outside_posted;
  CtNat32 outside_run;
} PtState;

extern PtState *pt_state;

/* Equal within the patch tolerance: |a - b| < (|a| + |b| + 1) 1e-10. */
bool pt_equal(CtDouble a, CtDouble b);

#endif
