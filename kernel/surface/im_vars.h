/* im_vars.h - the implicit surfaces: their shared instance record, the
 * classes and the module state.
 *
 * Every implicit surface is a closed-form P(u, v) over a right-handed
 * orthonormal frame (O; U, V, W): u is the turn angle about W (one turn =
 * 1), v a latitude, height, tube angle or rim fraction per class. */
#ifndef IM_VARS_H
#define IM_VARS_H

#include "cv.h"

/* Class codes (the kind byte). */
enum ImKind {
  IM_KIND_DISK = 1,
  IM_KIND_CYLINDER = 2,
  IM_KIND_SPHERE = 3,
  IM_KIND_CONE = 4,
  IM_KIND_PARABOLOID = 5,
  IM_KIND_TORUS = 7,
  IM_KIND_HELIX = 8
};

/* The classes, in start order. */
enum ImClass {
  IM_CYLINDER,
  IM_SPHERE,
  IM_CONE,
  IM_TORUS,
  IM_HELIX,
  IM_DISK,
  IM_PARABOLOID,
  IM_CLASSES
};

/* Parameters: Sphere, Cylinder r; Cone cos and sin of the half angle;
 * Paraboloid a (radius^2 = a v); Torus a tube radius, b major radius; Disk
 * inner and outer radius; Helix tube radius a, helix radius b, rise h. */
typedef struct ImInstance {
  CtDouble o[3], u[3], v[3], w[3];
  CtInt16 references;
  CtNat8 reversed;
  CtNat8 kind;
  CtNat8 class_index; /* the ImClass whose pool holds it */
  CtDouble param[3];
} ImInstance;

typedef struct ImState {
  /* Holder rule: the kernel's own. */
  CtFreeList pool[IM_CLASSES];
  CtSurfClass cls[IM_CLASSES];
} ImState;

extern ImState *im_state;

/* The class handle, null before the module starts. */
CtSurfClass im_class(ImClass c);
/* An instance on origin O and unit axis W, its U and V completed from W;
 * a Cone is given its half angle (radians) in param[0]. Null when the pool
 * is exhausted. */
ImInstance *im_instance_create(ImClass c, const CtDouble o[3], const CtDouble w[3],
                               const CtDouble param[]);

/* The start phase in turns of cos(2 pi t) A + sin(2 pi t) B, in [0, 0.25). */
CtDouble im_angle_phase(const CtDouble a[3], const CtDouble b[3]);
/* Where that circle can reach a coordinate extreme within (t0, t1), with
 * the ends when some candidate fell outside: at most 5 values; answers
 * whether the ends were added. */
CtBoolean im_range_samples(const CtDouble a[3], const CtDouble b[3], CtDouble t0, CtDouble t1,
                           CtDouble out[5], CtNat32 *count);

/* What registers a class: its name, pool, kind, parameters and callbacks
 * (null for a slot the class leaves empty). */
typedef struct ImClassSpec {
  const char *name;
  CtNat32 pool_id;
  CtNat8 kind;
  CtSurfPointFunc point, normal;
  CtSurfDerivs1Func derivs1;
  CtSurfBoundsFunc bounds;
} ImClassSpec;

const ImClassSpec *im_class_spec(ImClass c);

/* The bounds callback of class c: the box of the surface's points at the
 * parameters where a coordinate extreme can lie. */
CtStatus im_box(ImClass c, CtPointer data, const CtDouble rect[4], CtFloat box[6]);

/* The shared callbacks: release, share, refuse properties, print. */
CtStatus im_destroy(CtPointer data);
CtPointer im_copy(CtPointer data);
CtStatus im_prop(CtPointer data, const CtDouble uv[2], CtPointer a, CtPointer b);
CtStatus im_debug(CtPointer data);

#endif
