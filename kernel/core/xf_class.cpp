/* xf_class.cpp - classification, composition and inversion of transforms.
 *
 * Classification looks at the upper 3x3 part first: rows that are
 * mutually orthogonal and of one length make a rotation with a uniform
 * scale, whose inverse is the transpose over the squared length, so the
 * common cases never need a general inverse. Composition only bounds the
 * kind and multiplies the scales; callers that need an exact kind
 * reclassify afterwards. */
#include <math.h>
#include <string.h>

#include "xf_vars.h"

// Derives a transform's kind, scale, reflective flag and inverse from its matrix, and keeps them
// in step when transforms are composed or inverted. xf_classify sends a matrix with a fourth
// column to the 4x4 determinant and hands the rest to xf_classify_linear, whose 3x3 inverse it
// reuses when there is no translation. A scale of 0 means that no uniform scale is recorded.
// Composition and inversion work on the stored matrix and inverse together, so neither needs a
// fresh inverse. Comparisons use tolerances that grow with the operands.
bool xf_equals_one(CtDouble x) { return fabs(x - 1.0) < (fabs(x) + 2.0) * XF_EPS; }

// The constant 1 in the bound keeps it above zero when both values are zero.
bool xf_equals(CtDouble a, CtDouble b) { return fabs(a - b) < (fabs(a) + fabs(b) + 1.0) * XF_EPS; }

// Callers pass the determinant as divisor, or 1.0 when the matrix is singular, to avoid dividing
// by a value near zero.
void xf_adjugate_inverse(const CtMatrix m, CtMatrix n, CtDouble divisor) {
  CtMatrix copy;
  memcpy(copy, m, sizeof copy);
  CvMatrixInverse(copy, divisor, n);
}

// The input is three rows of three. For NON_INVERTIBLE ainv is left unwritten, so callers must
// look at the kind before they read it.
CtNat8 xf_classify_linear(const CtDouble a[9], CtDouble ainv[9], CtDouble *det, CtDouble *scale) {
  const CtDouble *a0 = a, *a1 = a + 3, *a2 = a + 6;
  CtDouble d = a0[0] * (a1[1] * a2[2] - a1[2] * a2[1]) - a0[1] * (a1[0] * a2[2] - a1[2] * a2[0]) +
               a0[2] * (a1[0] * a2[1] - a1[1] * a2[0]);
  *det = d;
  if (fabs(d) < XF_DET_EPS) {
    *scale = 0.0;
    return CV_TRANSFORM_KIND_NON_INVERTIBLE;
  }
  // Dot products of the rows with one another: squared lengths on the diagonal, and zeros
  // elsewhere when the rows are orthogonal.
  CtDouble g[9];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      g[3 * i + j] = a[3 * i] * a[3 * j] + a[3 * i + 1] * a[3 * j + 1] + a[3 * i + 2] * a[3 * j + 2];
  bool orthogonal = fabs(g[1]) < XF_EPS && fabs(g[2]) < XF_EPS && fabs(g[3]) < XF_EPS &&
                    fabs(g[5]) < XF_EPS && fabs(g[6]) < XF_EPS && fabs(g[7]) < XF_EPS;
  if (orthogonal && xf_equals(g[0], g[4]) && xf_equals(g[0], g[8])) {
    // For 2 times the identity g[0] is 4, s is 2 and the inverse diagonal is 2/4 = 0.5, giving
    // RIGID with scale 2. For -2 times the identity s becomes -2, and the result is NON_RIGID with
    // scale 0.
    CtDouble s = sqrt(g[0]);
    if (d < 0.0) s = -s;
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) ainv[3 * i + j] = a[3 * j + i] / g[0];
    if (xf_equals_one(s)) {
      *scale = s;
      bool off = fabs(a[1]) >= XF_EPS || fabs(a[2]) >= XF_EPS || fabs(a[3]) >= XF_EPS ||
                 fabs(a[5]) >= XF_EPS || fabs(a[6]) >= XF_EPS || fabs(a[7]) >= XF_EPS;
      if (off) return CV_TRANSFORM_KIND_RIGID;
      // Two diagonal entries are enough: with unit rows, no off-diagonal part and a positive
      // determinant, the third must then be 1 as well.
      return (xf_equals_one(a[0]) && xf_equals_one(a[4])) ? CV_TRANSFORM_KIND_IDENTITY
                                                          : CV_TRANSFORM_KIND_RIGID;
    }
    if (s > 0.0) {
      *scale = s;
      return CV_TRANSFORM_KIND_RIGID;
    }
    *scale = 0.0;
    return CV_TRANSFORM_KIND_NON_RIGID;
  }
  *scale = 0.0;
  if (orthogonal) {
    // Rows of unequal length: column j of the transpose is divided by the squared length of row j,
    // so diag(2, 3, 4) gives 2/4, 3/9 and 4/16.
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) ainv[3 * i + j] = a[3 * j + i] / g[4 * j];
    return CV_TRANSFORM_KIND_NON_RIGID;
  }
  /* General 3x3 inverse: adjugate over the determinant. */
  ainv[0] = (a[4] * a[8] - a[5] * a[7]) / d;
  ainv[1] = (a[2] * a[7] - a[1] * a[8]) / d;
  ainv[2] = (a[1] * a[5] - a[2] * a[4]) / d;
  ainv[3] = (a[5] * a[6] - a[3] * a[8]) / d;
  ainv[4] = (a[0] * a[8] - a[2] * a[6]) / d;
  ainv[5] = (a[2] * a[3] - a[0] * a[5]) / d;
  ainv[6] = (a[3] * a[7] - a[4] * a[6]) / d;
  ainv[7] = (a[1] * a[6] - a[0] * a[7]) / d;
  ainv[8] = (a[0] * a[4] - a[1] * a[3]) / d;
  return CV_TRANSFORM_KIND_NON_RIGID;
}

/* The 3x3 inverse with fourth row and column (0, 0, 0, corner). */
static void xf_embed(const CtDouble ainv[9], CtDouble corner, CtMatrix n) {
  CvMatrixSetZero(n);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) n[4 * i + j] = ainv[3 * i + j];
  n[15] = corner;
}

void xf_classify(const CtMatrix m, CtMatrix n, CtNat8 *kind, CtDouble *scale, bool *reflective) {
  // A nonzero entry here makes w depend on the point, which the 3x3 part alone cannot describe.
  if (fabs(m[3]) >= XF_EPS || fabs(m[7]) >= XF_EPS || fabs(m[11]) >= XF_EPS) {
    CtMatrix copy;
    memcpy(copy, m, sizeof copy);
    CtDouble det4 = CvMatrixDeterminant(copy);
    *scale = 0.0;
    if (fabs(det4) >= XF_DET_EPS) {
      *kind = CV_TRANSFORM_KIND_PERSPECTIVE;
      *reflective = det4 < 0.0;
      xf_adjugate_inverse(m, n, det4);
    } else {
      *kind = CV_TRANSFORM_KIND_NON_INVERTIBLE;
      *reflective = false;
      xf_adjugate_inverse(m, n, 1.0);
    }
    return;
  }
  bool translated = fabs(m[12]) >= XF_EPS || fabs(m[13]) >= XF_EPS || fabs(m[14]) >= XF_EPS;
  CtDouble a[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
  CtDouble ainv[9], det, s;
  CtNat8 k = xf_classify_linear(a, ainv, &det, &s);
  *scale = s;
  if (k == CV_TRANSFORM_KIND_NON_INVERTIBLE) {
    *kind = k;
    *reflective = false;
    xf_adjugate_inverse(m, n, 1.0);
    return;
  }
  if (xf_equals_one(m[15])) {
    if (k != CV_TRANSFORM_KIND_IDENTITY) {
      *kind = k;
      *reflective = det < 0.0;
      // xf_embed writes a zero fourth row, so a translated matrix needs the full inverse. The kind
      // stays as found, but the scale is recorded as 0.
      if (translated) {
        *scale = 0.0;
        xf_adjugate_inverse(m, n, det);
      } else {
        xf_embed(ainv, 1.0, n);
      }
    } else {
      *reflective = false;
      CvMatrixSetIdentity(n);
      if (translated) {
        *kind = CV_TRANSFORM_KIND_TRANSLATION;
        n[12] = -m[12];
        n[13] = -m[13];
        n[14] = -m[14];
      } else {
        *kind = CV_TRANSFORM_KIND_IDENTITY;
      }
    }
    return;
  }
  // With no fourth column, w equals m[15] for every point, and near zero it cannot be divided by.
  if (fabs(m[15]) < XF_EPS) {
    *kind = CV_TRANSFORM_KIND_NON_INVERTIBLE;
    *reflective = false;
    *scale = 0.0;
    xf_adjugate_inverse(m, n, 1.0);
    return;
  }
  *kind = CV_TRANSFORM_KIND_PERSPECTIVE;
  // The fourth column is otherwise zero, so m[15] * det is the 4x4 determinant. For an identity
  // 3x3 part, m[15] = 2 halves every point and the scale is 0.5.
  if (m[15] * det < 0.0) {
    *scale = 0.0;
    *reflective = true;
  } else {
    *reflective = false;
    *scale = (k == CV_TRANSFORM_KIND_IDENTITY) ? 1.0 / m[15] : 1.0;
  }
  if (translated)
    xf_adjugate_inverse(m, n, m[15] * det);
  else
    xf_embed(ainv, 1.0 / m[15], n);
}

// Also rebuilds the inverse from the matrix, replacing the one that composition had multiplied up.
void xf_reclassify(CtTransform t) {
  CtNat8 kind;
  CtDouble scale;
  bool reflective;
  xf_classify(t->m, t->n, &kind, &scale, &reflective);
  t->kind = kind;
  t->scale = scale;
  // Only the reflective bit is replaced, so a destroyed mark survives.
  t->flags = (CtNat8)((t->flags & ~XF_FLAG_REFLECTIVE) | (reflective ? XF_FLAG_REFLECTIVE : 0u));
}

// Applies b after t. The kind becomes the larger of the two, which is a bound and not an exact
// class.
void xf_compose(CtTransform t, const struct XfTransform *b) {
  if (!b || b->kind == CV_TRANSFORM_KIND_IDENTITY) return;
  if (t->kind == CV_TRANSFORM_KIND_IDENTITY) {
    memcpy(t->m, b->m, sizeof t->m);
    memcpy(t->n, b->n, sizeof t->n);
    t->kind = b->kind;
    t->scale = b->scale;
    t->flags = (CtNat8)((t->flags & ~XF_FLAG_REFLECTIVE) | (b->flags & XF_FLAG_REFLECTIVE));
    return;
  }
  if (b->kind > t->kind) t->kind = b->kind;
  // A scale of 0 on either side stays 0, while 2 and 0.5 give 1.
  t->scale *= b->scale;
  // Two reflections cancel, hence the toggle.
  if (b->flags & XF_FLAG_REFLECTIVE) t->flags ^= XF_FLAG_REFLECTIVE;
  // The products overwrite t, and b may be t itself, so both operands are copied first.
  CtMatrix tm, tn, bm, bn;
  memcpy(tm, t->m, sizeof tm);
  memcpy(tn, t->n, sizeof tn);
  memcpy(bm, b->m, sizeof bm);
  memcpy(bn, b->n, sizeof bn);
  CvMatrixMultiply(t->m, tm, bm);
  // The inverse of a product takes the factors in reverse order, so b's inverse comes first.
  CvMatrixMultiply(t->n, bn, tn);
}

bool xf_invert(CtTransform t) {
  if (t->kind == CV_TRANSFORM_KIND_NON_INVERTIBLE) return false;
  // A recorded scale of 0 has no reciprocal and is left alone, while 2 becomes 0.5. Kind and
  // reflective flag are kept as they are.
  if (!(fabs(t->scale) < (fabs(t->scale) + 1.0) * XF_EPS)) t->scale = 1.0 / t->scale;
  CtMatrix swap;
  memcpy(swap, t->m, sizeof swap);
  memcpy(t->m, t->n, sizeof swap);
  memcpy(t->n, swap, sizeof swap);
  return true;
}
