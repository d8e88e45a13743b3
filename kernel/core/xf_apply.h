/* xf_apply.h - the appliers for transforms the kernel already holds (a
 * primitive's own, a surface's, a tree's): the public appliers' work without
 * their look at the transform's handle record, which a caller's transform
 * needs and the kernel's own inner loops (every vertex expanded, every
 * point a surface evaluates) would pay for over and over. */
#ifndef XF_APPLY_H
#define XF_APPLY_H

#include "cv.h"

CtStatus xf_own_point(CtPoint *out, const CtPoint *p, CtTransform t);
CtStatus xf_own_double_point(CtDoublePoint *out, const CtDoublePoint *p, CtTransform t);
CtStatus xf_own_vector(CtVector *out, const CtVector *v, CtTransform t);
CtStatus xf_own_double_vector(CtDoubleVector *out, const CtDoubleVector *v, CtTransform t);
CtStatus xf_own_normal(CtVector *out, const CtPoint *p, const CtVector *n, CtTransform t);
CtStatus xf_own_double_plane(CtDouble out[4], const CtDoublePoint *p, const CtDoubleVector *n,
                             CtTransform t);
CtStatus xf_own_bounds(CtBounds *out, const CtBounds *b, CtTransform t);

#endif
