/* xf_api.cpp - creating, copying, destroying, querying and combining
 * transforms.
 *
 * A transform's maker holds one reference and every primitive that uses
 * it one more. CvTransformDestroy gives up the maker's reference and marks
 * the record, so that a second destroy of the same shared transform is
 * refused instead of dropping a primitive's reference. */
#include <math.h>
#include <string.h>

#include "ss_data.h"
#include "ss_handle.h"
#include "xf_vars.h"
#include "interp/ss_journ.h"
#include "ss_flist.h"

// Public calls that make, query, change and give up transform records, which come from a pool held
// in xf_state. Calls check the handle before they read a record, and those that change one also
// refuse it while a running frame holds it. Elementary changes build a temporary record on the
// stack and pass through xf_append, which composes it onto the caller's transform. Only
// CvTransformConcatenate reclassifies after composing. After the other changes the kind is an
// upper bound, and the type and rigidity queries answer from that bound.
#define XF_DEGREES 0.017453292519943295

// References and flags are left alone, so a shared record can be set back to identity without
// losing count of its holders.
void xf_record_identity(CtTransform t) {
  CvMatrixSetIdentity(t->m);
  CvMatrixSetIdentity(t->n);
  t->scale = 1.0;
  t->kind = CV_TRANSFORM_KIND_IDENTITY;
}

// Answers null when xf_state is absent or the pool yields nothing. The new record is the identity,
// and its one reference belongs to the caller.
CtTransform xf_record_make(void) {
  if (!xf_state) return nullptr;
  CtTransform t = (CtTransform)ss_flist_allocate_own(xf_state->pool);
  if (!t) return nullptr;
  xf_record_identity(t);
  t->references = 1;
  t->flags = 0;
  return t;
}

// Gives up one reference, and the last one returns the record to the pool. After the call the
// caller must not touch t unless it knows of another holder.
void xf_record_release(CtTransform t) {
  if (!t) return;
  if (t->references > 1) {
    t->references--;
    return;
  }
  t->references = 0;
  if (xf_state) ss_flist_deallocate_own(xf_state->pool, t);
}

SS_JOURNALLED(CtTransform, CvTransformCreate, (void)) { return xf_record_make(); }

SS_JOURNALLED(CtTransform, CvTransformDefine, (CtMatrix matrix), matrix) {
  /* An infinite or NaN entry would reach every point the transform moves. */
  if (!matrix || ss_finite_doubles("CvTransformDefine", matrix, 16)) return nullptr;
  CtMatrix n;
  CtNat8 kind;
  CtDouble scale;
  bool reflective;
  xf_classify(matrix, n, &kind, &scale, &reflective);
  // Refused before a record is taken, so this path has nothing to release.
  if (kind == CV_TRANSFORM_KIND_NON_INVERTIBLE) return nullptr;
  CtTransform t = xf_record_make();
  if (!t) return nullptr;
  memcpy(t->m, matrix, sizeof t->m);
  memcpy(t->n, n, sizeof t->n);
  t->kind = kind;
  t->scale = scale;
  t->flags = reflective ? XF_FLAG_REFLECTIVE : 0;
  return t;
}

/* A handle that names no live transform: 484 is posted, and the caller
 * answers its failure (CV_STATUS_ERROR_ARGUMENT, as for every bad argument
 * of a transform). */
static bool xf_refused(CtTransform t, CtString who) {
  return ss_handle_check(t, SS_KIND_TRANSFORM, who) != CV_STATUS_OK;
}

/* A transform a call changes: a live one (else 484), and not one a
 * primitive holds while a frame is drawn (485): the frame places its
 * primitives by it. Either is answered CV_STATUS_ERROR_ARGUMENT. */
static bool xf_unchangeable(CtTransform t, CtString who) {
  if (xf_refused(t, who)) return true;
  // The handle has passed its check by now, so asking whether it is held comes second.
  if (t && ss_frame_running() && ss_handle_held(t)) {
    ss_frame_refuse(who);
    return true;
  }
  return false;
}

SS_JOURNALLED(CtTransform, CvTransformCopy, (CtTransform t), t) {
  if (!t || xf_refused(t, "CvTransformCopy")) return nullptr;
  CtTransform c = xf_record_make();
  if (!c) return nullptr;
  // The whole record is copied, including the count and flags that belong to the source's holders,
  // so both are put right below.
  memcpy(c, t, sizeof *c);
  c->references = 1;
  // A copied destroyed mark would make the copy's own first destroy fail. The reflective flag
  // describes the matrix and stays.
  c->flags = (CtNat8)(t->flags & ~XF_FLAG_DESTROYED);
  return c;
}

// With a maker and two primitives the count is 3. The first destroy marks the record and leaves 2,
// and a second finds the mark and changes nothing.
CtStatus CvTransformDestroy(CtTransform t) {
  if (!t) return 0;
  if (ss_handle_may_destroy(t, SS_KIND_TRANSFORM, "CvTransformDestroy"))
    return CV_STATUS_ERROR_ARGUMENT;
  if (t->flags & XF_FLAG_DESTROYED) return CV_STATUS_ERROR_ARGUMENT;
  /* Primitives hold it (one reference each): a frame may be reading it. */
  if (ss_frame_running() && t->references > 1) {
    ss_frame_refuse("CvTransformDestroy");
    return CV_STATUS_ERROR_ARGUMENT;
  }
  // The mark must be set before the release, which may hand the record back to the pool.
  t->flags |= XF_FLAG_DESTROYED;
  xf_record_release(t);
  return 0;
}

// The answer comes from the stored kind, not the matrix. Translating by (1, 0, 0) and then by (-1,
// 0, 0) restores the identity matrix but leaves the kind TRANSLATION, so the type is still
// UNKNOWN.
CtTransformType CvTransformGetType(CtTransform t) {
  if (xf_refused(t, "CvTransformGetType")) return CV_TRANSFORM_TYPE_UNKNOWN;
  if (!t || t->kind == CV_TRANSFORM_KIND_IDENTITY)
    return CV_TRANSFORM_TYPE_IDENTITY | CV_TRANSFORM_TYPE_RIGID;
  return CV_TRANSFORM_TYPE_UNKNOWN;
}

CtBoolean CvTransformIsReflective(CtTransform t) {
  if (xf_refused(t, "CvTransformIsReflective")) return CV_FALSE;
  return (t && (t->flags & XF_FLAG_REFLECTIVE)) ? CV_TRUE : CV_FALSE;
}

// Null counts as the identity and is rigid. A uniform positive scale, say by 2, has kind RIGID
// too, so true does not mean that lengths are kept.
CtBoolean CvTransformIsRigid(CtTransform t) {
  if (xf_refused(t, "CvTransformIsRigid")) return CV_FALSE;
  return (!t || t->kind <= CV_TRANSFORM_KIND_RIGID) ? CV_TRUE : CV_FALSE;
}

CtStatus CvTransformGetMatrix(CtTransform t, CtMatrix out) {
  // Unlike the queries above, null is an error here and does not stand for the identity.
  if (!t || !out || xf_refused(t, "CvTransformGetMatrix")) return CV_STATUS_ERROR_ARGUMENT;
  memcpy(out, t->m, sizeof(CtMatrix));
  return 0;
}

SS_JOURNALLED(CtStatus, CvTransformReset, (CtTransform t), t) {
  if (!t) return 0;
  if (xf_unchangeable(t, "CvTransformReset")) return CV_STATUS_ERROR_ARGUMENT;
  xf_record_identity(t);
  t->flags = 0;
  return 0;
}

SS_JOURNALLED(CtStatus, CvTransformInvert, (CtTransform t), t) {
  // Null stands for the identity, which is its own inverse.
  if (!t) return 0;
  if (xf_unchangeable(t, "CvTransformInvert")) return CV_STATUS_ERROR_ARGUMENT;
  return xf_invert(t) ? 0 : CV_STATUS_ERROR_ARGUMENT;
}

// Points are row vectors, so the product t times u applies t first and u after it.
SS_JOURNALLED(CtStatus, CvTransformConcatenate, (CtTransform t, CtTransform u), t, u) {
  if (xf_unchangeable(t, "CvTransformConcatenate") || xf_refused(u, "CvTransformConcatenate"))
    return CV_STATUS_ERROR_ARGUMENT;
  // A null u is the identity and leaves t as it is. This test comes first, so two nulls succeed,
  // while a null t with a real u fails.
  if (!u) return 0;
  if (!t) return CV_STATUS_ERROR_ARGUMENT;
  xf_compose(t, u);
  // Restores an exact kind: if u undoes t, the result is classed as the identity again.
  xf_reclassify(t);
  return 0;
}

CtStatus CvTransformDebug(CtTransform t) {
  return xf_refused(t, "CvTransformDebug") ? CV_STATUS_ERROR_ARGUMENT : xf_debug_report(t);
}

/* ---- appending elementary transforms (no reclassification) ---- */

static CtStatus xf_append(CtTransform t, bool made, const struct XfTransform *e, CtString who) {
  // The made flag is tested before e is read, because a builder that answered false may not have
  // filled it. Every refusal comes before the compose, so t is then unchanged.
  if (!t || xf_unchangeable(t, who) || !made) return CV_STATUS_ERROR_ARGUMENT;
  /* Finite arguments may still overflow. */
  if (ss_finite_doubles(who, e->m, 16) || ss_finite_doubles(who, e->n, 16))
    return CV_STATUS_ERROR_ARGUMENT;
  xf_compose(t, e);
  return 0;
}

SS_JOURNALLED(CtStatus, CvTransformTranslate, (CtTransform t, const CtDoubleVector *offset), t,
              offset) {
  // A null offset passes by here and is refused in xf_append, since made is then false.
  if (offset)
    if (ss_finite("CvTransformTranslate", {offset->x, offset->y, offset->z}))
      return CV_STATUS_ERROR_ARGUMENT;
  struct XfTransform e;
  return xf_append(t, t && offset && xf_make_translation(&e, offset), &e, "CvTransformTranslate");
}

SS_JOURNALLED(CtStatus, CvTransformRotateAxis,
              (CtTransform t, const CtDoublePoint *point, const CtDoubleVector *axis,
               CtDouble angle),
              t, point, axis, angle) {
  if (point && axis)
    if (ss_finite("CvTransformRotateAxis",
                  {point->x, point->y, point->z, axis->x, axis->y, axis->z, angle}))
      return CV_STATUS_ERROR_ARGUMENT;
  struct XfTransform e;
  // The && chain keeps null pointers from the builder. Angles arrive in degrees, so 90 reaches it
  // as about 1.5708 radians.
  return xf_append(t, t && point && axis && xf_make_rotation(&e, point, axis, angle * XF_DEGREES),
                   &e, "CvTransformRotateAxis");
}

SS_JOURNALLED(CtStatus, CvTransformScale, (CtTransform t, CtDouble sx, CtDouble sy, CtDouble sz), t,
              sx, sy, sz) {
  if (ss_finite("CvTransformScale", {sx, sy, sz})) return CV_STATUS_ERROR_ARGUMENT;
  struct XfTransform e;
  // A factor near zero is refused by the builder, whose inverse holds 1/sx, 1/sy and 1/sz.
  // Negative factors are accepted.
  return xf_append(t, t && xf_make_scale(&e, sx, sy, sz), &e, "CvTransformScale");
}

SS_JOURNALLED(CtStatus, CvTransformSkew,
              (CtTransform t, const CtDoubleVector *a, const CtDoubleVector *b, CtDouble angle), t,
              a, b, angle) {
  if (a && b)
    if (ss_finite("CvTransformSkew", {a->x, a->y, a->z, b->x, b->y, b->z, angle}))
      return CV_STATUS_ERROR_ARGUMENT;
  struct XfTransform e;
  // With a along x, b along y and an angle of 45 the shear factor is 1, so (1, 0, 0) goes to (1,
  // 1, 0). At 90 the builder refuses.
  return xf_append(t, t && a && b && xf_make_skew(&e, a, b, angle * XF_DEGREES), &e,
                   "CvTransformSkew");
}

SS_JOURNALLED(CtStatus, CvTransformMirror,
              (CtTransform t, const CtDoublePoint *point, const CtDoubleVector *normal), t, point,
              normal) {
  if (point && normal)
    if (ss_finite("CvTransformMirror",
                  {point->x, point->y, point->z, normal->x, normal->y, normal->z}))
      return CV_STATUS_ERROR_ARGUMENT;
  struct XfTransform e;
  // A second mirror clears the reflective flag again, but the kind stays NON_RIGID.
  return xf_append(t, t && point && normal && xf_make_mirror(&e, point, normal), &e,
                   "CvTransformMirror");
}

SS_JOURNALLED(CtStatus, CvTransformRotateMatrix,
              (CtTransform t, const CtDoubleVector *x, const CtDoubleVector *y,
               const CtDoubleVector *z),
              t, x, y, z) {
  if (x && y && z)
    if (ss_finite("CvTransformRotateMatrix",
                  {x->x, x->y, x->z, y->x, y->y, y->z, z->x, z->y, z->z}))
      return CV_STATUS_ERROR_ARGUMENT;
  struct XfTransform e;
  // The vectors become the rows of the 3x3 part, so the unit axes are carried onto them. Three
  // orthogonal vectors of length 2 are refused, since their scale is not 1.
  return xf_append(t, t && x && y && z && xf_make_axes(&e, x, y, z), &e, "CvTransformRotateMatrix");
}
