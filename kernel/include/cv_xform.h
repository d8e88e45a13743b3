/* cv_xform.h - reference-counted 4x4 transforms ("cvxform", module 15).
 *
 * A CtTransform keeps its forward matrix, its inverse and a classification
 * (kind, uniform scale, reflective flag), so that geometry maps both ways
 * without inverting at use time. Matrices are row-major and act on row
 * vectors: a point (x, y, z, 1) times the matrix, translation in the
 * fourth row. A null CtTransform is the identity wherever one is applied.
 * Every refusal answers CV_STATUS_ERROR_ARGUMENT (0x40000012). */
#ifndef CV_XFORM_H
#define CV_XFORM_H

#include "cv_data.h"
#include "cv_export.h"
#include "cv_geom.h"
#include "cv_status.h"
#include "cv_types.h"

typedef struct XfTransform *CtTransform;

/* Kinds, from most to least special. */
enum {
  CV_TRANSFORM_KIND_IDENTITY = 0,
  CV_TRANSFORM_KIND_TRANSLATION = 1,
  CV_TRANSFORM_KIND_RIGID = 2,       /* rotation, optional uniform scale > 0 and translation */
  CV_TRANSFORM_KIND_NON_RIGID = 3,   /* any other invertible affine map */
  CV_TRANSFORM_KIND_PERSPECTIVE = 4,
  CV_TRANSFORM_KIND_NON_INVERTIBLE = 5
};

/* CtTransformType bits. */
typedef CtNat32 CtTransformType;
#define CV_TRANSFORM_TYPE_UNKNOWN 0x0u
#define CV_TRANSFORM_TYPE_IDENTITY 0x1u
#define CV_TRANSFORM_TYPE_SHIFT 0x2u
#define CV_TRANSFORM_TYPE_RIGID 0x4u
#define CV_TRANSFORM_TYPE_NON_RIGID 0x8u
#define CV_TRANSFORM_TYPE_REFLECTIVE 0x10u
#define CV_TRANSFORM_TYPE_PERSPECTIVE 0x20u
#define CV_TRANSFORM_TYPE_NONINVERTABLE 0x40u

#define CV_POOL_TRANSFORM 0xf0001u

/* The primitive property that holds a primitive's transform. */
#define CV_PROP_PRIM_TRANSFORM 0x123u

/* Callback ids answered by the module (read only). */
#define CV_CALL_XF_POINT 0xf0001u         /* CvTransformPoint */
#define CV_CALL_XF_BOUNDS 0xf0002u        /* CvTransformBounds */
#define CV_CALL_XF_CREATE 0xf0003u        /* CvTransformCreate */
#define CV_CALL_XF_COPY 0xf0004u          /* CvTransformCopy */
#define CV_CALL_XF_CONCATENATE 0xf0005u   /* CvTransformConcatenate */
#define CV_CALL_XF_SET_PRIM 0xf0006u      /* CvPrimitiveSetTransform */
#define CV_CALL_XF_DESTROY 0xf0007u       /* CvTransformDestroy */
#define CV_CALL_XF_INVERSE_POINT 0xf0008u /* CvTransformInversePoint */
#define CV_CALL_XF_VECTOR 0xf0009u        /* CvTransformVector */
#define CV_CALL_XF_GET_TYPE 0xf000au      /* CvTransformGetType */
#define CV_CALL_XF_NORMAL 0xf000bu        /* CvTransformNormal */

CV_API CtStatus xf_module_query(CtNat32 code, CtData *answer);

/* Lifecycle and queries. */
CV_API CtTransform CvTransformCreate(void);
CV_API CtTransform CvTransformDefine(CtMatrix matrix);
CV_API CtTransform CvTransformCopy(CtTransform t);
/* Marks the transform destroyed and drops the defining reference; the
 * record lives while primitives hold it. Null: 0; a second destroy:
 * CV_STATUS_ERROR_ARGUMENT. */
CV_API CtStatus CvTransformDestroy(CtTransform t);
CV_API CtTransformType CvTransformGetType(CtTransform t);
CV_API CtBoolean CvTransformIsReflective(CtTransform t);
CV_API CtBoolean CvTransformIsRigid(CtTransform t);
CV_API CtStatus CvTransformGetMatrix(CtTransform t, CtMatrix out);
CV_API CtStatus CvTransformReset(CtTransform t);
CV_API CtStatus CvTransformInvert(CtTransform t);
CV_API CtStatus CvTransformConcatenate(CtTransform t, CtTransform u);
/* Posts the transform's handle, kind and matrices as debug diagnostics. */
CV_API CtStatus CvTransformDebug(CtTransform t);

/* Appending elementary transforms: t := t followed by the elementary one.
 * Angles in degrees. */
CV_API CtStatus CvTransformTranslate(CtTransform t, const CtDoubleVector *offset);
CV_API CtStatus CvTransformRotateAxis(CtTransform t, const CtDoublePoint *point,
                                      const CtDoubleVector *axis, CtDouble angle);
CV_API CtStatus CvTransformScale(CtTransform t, CtDouble sx, CtDouble sy, CtDouble sz);
CV_API CtStatus CvTransformSkew(CtTransform t, const CtDoubleVector *a, const CtDoubleVector *b,
                                CtDouble angle);
CV_API CtStatus CvTransformMirror(CtTransform t, const CtDoublePoint *point,
                                  const CtDoubleVector *normal);
CV_API CtStatus CvTransformRotateMatrix(CtTransform t, const CtDoubleVector *x,
                                        const CtDoubleVector *y, const CtDoubleVector *z);

/* Applying a transform: out first, then the inputs, then the transform. */
CV_API CtStatus CvTransformPoint(CtPoint *out, const CtPoint *p, CtTransform t);
CV_API CtStatus CvTransformInversePoint(CtPoint *out, const CtPoint *p, CtTransform t);
CV_API CtStatus CvTransformVector(CtVector *out, const CtVector *v, CtTransform t);
CV_API CtStatus CvTransformHPoint(CtHPoint *out, const CtHPoint *h, CtTransform t);
CV_API CtStatus CvTransformNormal(CtVector *out, const CtPoint *p, const CtVector *n, CtTransform t);
/* Planes as (a, b, c, d) of a x + b y + c z + d = 0; not normalised. */
CV_API CtStatus CvTransformPlane(CtHPoint *out, const CtPoint *p, const CtVector *n, CtTransform t);
CV_API CtStatus CvTransformPlaneEquation(CtHPoint *out, const CtHPoint *plane, CtTransform t);
CV_API CtStatus CvTransformBounds(CtBounds *out, const CtBounds *b, CtTransform t);
CV_API CtStatus CvTransformDoublePoint(CtDoublePoint *out, const CtDoublePoint *p, CtTransform t);
CV_API CtStatus CvTransformDoubleNormal(CtDoubleVector *out, const CtDoublePoint *p,
                                        const CtDoubleVector *n, CtTransform t);
CV_API CtStatus CvTransformDoubleVector(CtDoubleVector *out, const CtDoubleVector *v, CtTransform t);
CV_API CtStatus CvTransformDoublePlane(CtDouble out[4], const CtDoublePoint *p,
                                       const CtDoubleVector *n, CtTransform t);
CV_API CtStatus CvTransformDoublePlaneEquation(CtDouble out[4], const CtDouble plane[4],
                                               CtTransform t);

/* Transforms of primitives. A primitive holds one reference to its
 * transform and carries CV_PRIM_FLAG_TRANSFORM while it has one; on a
 * group the transform goes to every member and the group's box is mapped. */
CV_API CtStatus CvPrimitiveSetTransform(CtPrim prim, CtTransform t);
CV_API CtTransform CvPrimitiveGetTransform(CtPrim prim);

#endif
