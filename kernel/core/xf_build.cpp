/* xf_build.cpp - the elementary transforms with their inverses in closed
 * form: translation, rotation about an axis through a point, scale, skew,
 * mirror and rotation from three axes.
 *
 * A builder fills a whole record (M, N, kind, scale, reflective flag) and
 * answers false for input it cannot turn into an invertible map, among
 * them a skew whose angle reaches the angle between its two directions
 * (the shear factor would be unbounded). */
#include <math.h>
#include <string.h>

#include "xf_vars.h"

static void xf_blank(struct XfTransform *r, CtNat8 kind, CtDouble scale, bool reflective) {
  CvMatrixSetIdentity(r->m);
  CvMatrixSetIdentity(r->n);
  r->kind = kind;
  r->scale = scale;
  r->references = 1;
  r->flags = reflective ? XF_FLAG_REFLECTIVE : 0;
}

static CtDouble xf_length(const CtDoubleVector *v) { return sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

bool xf_make_translation(struct XfTransform *r, const CtDoubleVector *v) {
  xf_blank(r, CV_TRANSFORM_KIND_TRANSLATION, 1.0, false);
  r->m[12] = v->x;
  r->m[13] = v->y;
  r->m[14] = v->z;
  r->n[12] = -v->x;
  r->n[13] = -v->y;
  r->n[14] = -v->z;
  return true;
}

bool xf_make_rotation(struct XfTransform *r, const CtDoublePoint *p, const CtDoubleVector *axis,
                      CtDouble angle) {
  CtDouble len = xf_length(axis);
  if (len < XF_EPS) return false;
  CtDouble x = axis->x / len, y = axis->y / len, z = axis->z / len;
  CtDouble c = cos(angle), s = sin(angle), d = 1.0 - c;
  CtDouble rot[9] = {c + d * x * x,     d * x * y + s * z, d * x * z - s * y,
                     d * x * y - s * z, c + d * y * y,     d * y * z + s * x,
                     d * x * z + s * y, d * y * z - s * x, c + d * z * z};
  xf_blank(r, CV_TRANSFORM_KIND_RIGID, 1.0, false);
  const CtDouble pv[3] = {p->x, p->y, p->z};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      r->m[4 * i + j] = rot[3 * i + j];
      r->n[4 * i + j] = rot[3 * j + i];
    }
  /* Fourth rows: P - P R and P - P R transposed, so that P stays fixed. */
  for (int j = 0; j < 3; j++) {
    CtDouble pr = 0.0, prt = 0.0;
    for (int i = 0; i < 3; i++) {
      pr += pv[i] * rot[3 * i + j];
      prt += pv[i] * rot[3 * j + i];
    }
    r->m[12 + j] = pv[j] - pr;
    r->n[12 + j] = pv[j] - prt;
  }
  return true;
}

bool xf_make_scale(struct XfTransform *r, CtDouble sx, CtDouble sy, CtDouble sz) {
  if (fabs(sx) < XF_EPS || fabs(sy) < XF_EPS || fabs(sz) < XF_EPS) return false;
  if (xf_equals(sx, sy) && xf_equals(sx, sz)) {
    if (sx < 0.0)
      xf_blank(r, CV_TRANSFORM_KIND_NON_RIGID, 0.0, true);
    else
      xf_blank(r, CV_TRANSFORM_KIND_RIGID, sx, false);
  } else {
    xf_blank(r, CV_TRANSFORM_KIND_NON_RIGID, 0.0, sx * sy * sz < 0.0);
  }
  r->m[0] = sx;
  r->m[5] = sy;
  r->m[10] = sz;
  r->n[0] = 1.0 / sx;
  r->n[5] = 1.0 / sy;
  r->n[10] = 1.0 / sz;
  return true;
}

bool xf_make_mirror(struct XfTransform *r, const CtDoublePoint *p, const CtDoubleVector *normal) {
  CtDouble len = xf_length(normal);
  if (len < XF_EPS) return false;
  const CtDouble n[3] = {normal->x / len, normal->y / len, normal->z / len};
  xf_blank(r, CV_TRANSFORM_KIND_NON_RIGID, 0.0, true);
  CtDouble pn = p->x * n[0] + p->y * n[1] + p->z * n[2];
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) r->m[4 * i + j] = (i == j ? 1.0 : 0.0) - 2.0 * n[i] * n[j];
    r->m[12 + i] = 2.0 * pn * n[i];
  }
  memcpy(r->n, r->m, sizeof r->n);
  return true;
}

bool xf_make_skew(struct XfTransform *r, const CtDoubleVector *av, const CtDoubleVector *bv,
                  CtDouble t) {
  CtDouble la = xf_length(av), lb = xf_length(bv);
  if (la < XF_EPS || lb < XF_EPS) return false;
  const CtDouble a[3] = {av->x / la, av->y / la, av->z / la};
  const CtDouble b[3] = {bv->x / lb, bv->y / lb, bv->z / lb};
  CtDouble ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  if (ab > 1.0) ab = 1.0;
  if (ab < -1.0) ab = -1.0;
  CtDouble t0 = acos(ab);
  if (t0 < 0.0) t0 += 2.0 * M_PI;
  if ((t > 0.0 && t > t0) || (t < 0.0 && t < t0 - M_PI)) return false;
  /* At t = t0 direction a would be turned onto b: no finite shear does
   * that, so the angle is refused like the others out of range. */
  CtDouble sd = sin(t0 - t);
  if (fabs(sd) < XF_EPS) return false;
  const CtDouble n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
  CtDouble m[3] = {b[1] * n[2] - b[2] * n[1], b[2] * n[0] - b[0] * n[2], b[0] * n[1] - b[1] * n[0]};
  CtDouble lm = sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  /* Parallel directions span no plane to skew in. */
  if (lm < XF_EPS) return false;
  for (int i = 0; i < 3; i++) m[i] /= lm;
  CtDouble ma = m[0] * a[0] + m[1] * a[1] + m[2] * a[2];
  CtDouble k = sin(t) / (sd * ma);
  xf_blank(r, CV_TRANSFORM_KIND_NON_RIGID, 0.0, false);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      r->m[4 * i + j] += k * m[i] * b[j];
      r->n[4 * i + j] -= k * m[i] * b[j];
    }
  return true;
}

bool xf_make_axes(struct XfTransform *r, const CtDoubleVector *x, const CtDoubleVector *y,
                  const CtDoubleVector *z) {
  const CtDouble a[9] = {x->x, x->y, x->z, y->x, y->y, y->z, z->x, z->y, z->z};
  CtDouble ainv[9], det, scale;
  CtNat8 kind = xf_classify_linear(a, ainv, &det, &scale);
  if (kind == CV_TRANSFORM_KIND_NON_INVERTIBLE) return false;
  if (kind == CV_TRANSFORM_KIND_RIGID && !xf_equals_one(scale)) return false;
  if (kind == CV_TRANSFORM_KIND_NON_RIGID && !(fabs(det + 1.0) < (fabs(det) + 2.0) * XF_EPS))
    return false;
  xf_blank(r, kind, scale, kind == CV_TRANSFORM_KIND_NON_RIGID);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      r->m[4 * i + j] = a[3 * i + j];
      if (kind != CV_TRANSFORM_KIND_IDENTITY) r->n[4 * i + j] = ainv[3 * i + j];
    }
  return true;
}
