/* xf_vars.h - the transform record and the transform module's private
 * operations.
 *
 * The record keeps the forward matrix M and its inverse N side by side
 * with the classification, so applying a transform never inverts. For a
 * non-invertible matrix N holds the undivided adjugate; operations that
 * need a true inverse refuse such transforms by kind instead. */
#ifndef XF_VARS_H
#define XF_VARS_H

#include "cv.h"
#include "cv_xform.h"

#define XF_FLAG_REFLECTIVE 0x1u
#define XF_FLAG_DESTROYED 0x2u

/* Tolerances: a value counted as zero, a determinant counted as zero. */
#define XF_EPS 1e-10
#define XF_DET_EPS 1e-20

struct XfTransform {
  CtMatrix m;          /* forward, row-major, row vectors */
  CtMatrix n;          /* inverse (adjugate for kind 5) */
  CtDouble scale;      /* uniform scale of kinds 0 to 2, else 0 */
  CtNat32 references;  /* 1 when made; 32 bits, since one transform can sit under
                        * more primitives than 16 bits count */
  CtNat8 kind;         /* CV_TRANSFORM_KIND_* */
  CtNat8 flags;        /* XF_FLAG_* */
};

/* The module's state, null while the module is not initialised. */
typedef struct XfState {
  /* Holder rule: the kernel's own. */
  CtFreeList pool; /* CV_POOL_TRANSFORM */
} XfState;

extern XfState *xf_state;

/* Relative comparisons: x equals 1, a equals b. */
bool xf_equals_one(CtDouble x);
bool xf_equals(CtDouble a, CtDouble b);

/* Records from the pool: references 1, flags 0, identity. */
CtTransform xf_record_make(void);
/* Drops one reference; the record goes back to the pool at 0. */
void xf_record_release(CtTransform t);
void xf_record_identity(CtTransform t);

/* Classification (row-major 3x3 a and ainv). Answers the linear kind 0, 2,
 * 3 or 5. */
CtNat8 xf_classify_linear(const CtDouble a[9], CtDouble ainv[9], CtDouble *det, CtDouble *scale);
void xf_adjugate_inverse(const CtMatrix m, CtMatrix n, CtDouble divisor);
void xf_classify(const CtMatrix m, CtMatrix n, CtNat8 *kind, CtDouble *scale, bool *reflective);
/* Runs xf_classify on t's M, keeping references and the destroyed bit. */
void xf_reclassify(CtTransform t);
/* t := t followed by b, kind and scale combined without a fresh classification. */
void xf_compose(CtTransform t, const struct XfTransform *b);
bool xf_invert(CtTransform t);

/* Builders: fill a full record; false when refused. Angles in radians. */
bool xf_make_translation(struct XfTransform *r, const CtDoubleVector *v);
bool xf_make_rotation(struct XfTransform *r, const CtDoublePoint *p, const CtDoubleVector *u,
                      CtDouble angle);
bool xf_make_scale(struct XfTransform *r, CtDouble sx, CtDouble sy, CtDouble sz);
bool xf_make_skew(struct XfTransform *r, const CtDoubleVector *a, const CtDoubleVector *b,
                  CtDouble angle);
bool xf_make_mirror(struct XfTransform *r, const CtDoublePoint *p, const CtDoubleVector *n);
bool xf_make_axes(struct XfTransform *r, const CtDoubleVector *x, const CtDoubleVector *y,
                  const CtDoubleVector *z);

/* Debug report behind CvTransformDebug (messages 386, 366, 367). */
CtStatus xf_debug_report(CtTransform t);

#endif
