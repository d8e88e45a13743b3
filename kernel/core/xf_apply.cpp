/* xf_apply.cpp - mapping points, vectors, normals, planes and boxes
 * through a transform.
 *
 * Each operation takes the cheapest route its kind allows: a null or
 * identity transform copies, affine kinds skip the fourth column, and only
 * projective kinds divide by w. Normals and planes map with the stored
 * inverse (the inverse transpose in row-vector form), never by inverting
 * here. Sums are formed in double precision. Every applier checks the
 * transform it is given first (one look at the handle record). */
#include <math.h>
#include <string.h>

#include "ss_handle.h"
#include "xf_apply.h"
#include "xf_vars.h"

/* The transform an applier is given: null or a live transform. Anything
 * else (memory of no kind, a destroyed transform, an object of another
 * kind) is refused with 484 before a byte of it is read. */
static CtStatus xf_given(CtTransform t, CtString who) {
  return t && ss_handle_check(t, SS_KIND_TRANSFORM, who) ? CV_STATUS_ERROR_ARGUMENT : 0;
}

static bool xf_trivial(CtTransform t) { return !t || t->kind == CV_TRANSFORM_KIND_IDENTITY; }

static bool xf_affine(CtTransform t) { return t->kind <= CV_TRANSFORM_KIND_NON_RIGID; }

/* p (with w = 1) times m; false when a projective w is too small. */
static bool xf_map_point(const CtDouble p[3], const CtDouble *m, bool affine, CtDouble out[3]) {
  CtDouble r[3];
  for (int j = 0; j < 3; j++) r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
  if (!affine) {
    CtDouble w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
    if (fabs(w) < 1e-10) return false;
    for (int j = 0; j < 3; j++) r[j] /= w;
  }
  memcpy(out, r, sizeof r);
  return true;
}

/* The double sums r into a point or vector of floats or doubles. */
template <typename T>
static void xf_store(T *out, const CtDouble r[3]) {
  using Coordinate = decltype(out->x);
  out->x = (Coordinate)r[0];
  out->y = (Coordinate)r[1];
  out->z = (Coordinate)r[2];
}

/* A point of floats or doubles through t, or through its inverse. */
template <typename Point>
static CtStatus xf_point(Point *out, const Point *p, CtTransform t, bool inverse) {
  if (!out || !p) return CV_STATUS_ERROR_ARGUMENT;
  if (xf_trivial(t)) {
    *out = *p;
    return 0;
  }
  const CtDouble in[3] = {p->x, p->y, p->z};
  CtDouble r[3];
  if (!xf_map_point(in, inverse ? t->n : t->m, xf_affine(t), r)) return CV_STATUS_ERROR_ARGUMENT;
  xf_store(out, r);
  return 0;
}

CtStatus CvTransformPoint(CtPoint *out, const CtPoint *p, CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformPoint")) return s;
  return xf_point(out, p, t, false);
}

CtStatus xf_own_point(CtPoint *out, const CtPoint *p, CtTransform t) {
  return xf_point(out, p, t, false);
}

CtStatus CvTransformInversePoint(CtPoint *out, const CtPoint *p, CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformInversePoint")) return s;
  return xf_point(out, p, t, true);
}

CtStatus CvTransformDoublePoint(CtDoublePoint *out, const CtDoublePoint *p, CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformDoublePoint")) return s;
  return xf_point(out, p, t, false);
}

CtStatus xf_own_double_point(CtDoublePoint *out, const CtDoublePoint *p, CtTransform t) {
  return xf_point(out, p, t, false);
}

static void xf_map_vector(const CtDouble v[3], const CtDouble *m, CtDouble out[3]) {
  for (int j = 0; j < 3; j++) out[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j];
}

/* A vector of floats or doubles through an affine t. */
template <typename Vector>
static CtStatus xf_vector(Vector *out, const Vector *v, CtTransform t) {
  if (!out || !v) return CV_STATUS_ERROR_ARGUMENT;
  if (xf_trivial(t)) {
    *out = *v;
    return 0;
  }
  if (!xf_affine(t)) return CV_STATUS_ERROR_ARGUMENT;
  const CtDouble in[3] = {v->x, v->y, v->z};
  CtDouble r[3];
  xf_map_vector(in, t->m, r);
  xf_store(out, r);
  return 0;
}

CtStatus CvTransformVector(CtVector *out, const CtVector *v, CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformVector")) return s;
  return xf_vector(out, v, t);
}

CtStatus xf_own_vector(CtVector *out, const CtVector *v, CtTransform t) {
  return xf_vector(out, v, t);
}

CtStatus CvTransformDoubleVector(CtDoubleVector *out, const CtDoubleVector *v, CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformDoubleVector")) return s;
  return xf_vector(out, v, t);
}

CtStatus xf_own_double_vector(CtDoubleVector *out, const CtDoubleVector *v, CtTransform t) {
  return xf_vector(out, v, t);
}

static CtStatus xf_hpoint(CtHPoint *out, const CtHPoint *h, CtTransform t) {
  if (!out || !h) return CV_STATUS_ERROR_ARGUMENT;
  if (xf_trivial(t)) {
    *out = *h;
    return 0;
  }
  const CtDouble in[4] = {h->x, h->y, h->z, h->w};
  CtDouble r[4];
  for (int j = 0; j < 4; j++)
    r[j] = in[0] * t->m[j] + in[1] * t->m[4 + j] + in[2] * t->m[8 + j] + in[3] * t->m[12 + j];
  out->x = (CtFloat)r[0];
  out->y = (CtFloat)r[1];
  out->z = (CtFloat)r[2];
  out->w = xf_affine(t) ? h->w : (CtFloat)r[3];
  return 0;
}

CtStatus CvTransformHPoint(CtHPoint *out, const CtHPoint *h, CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformHPoint")) return s;
  return xf_hpoint(out, h, t);
}

/* The normal n at p mapped with the inverse transpose; threshold below
 * which the result is the zero vector. Answers false for kind 5. */
static bool xf_map_normal(const CtDouble p[3], const CtDouble n[3], CtTransform t, CtDouble tiny,
                          CtDouble out[3]) {
  if (t->kind == CV_TRANSFORM_KIND_NON_INVERTIBLE) return false;
  const CtDouble *N = t->n;
  CtDouble d = -(p[0] * n[0] + p[1] * n[1] + p[2] * n[2]);
  bool projective = !xf_affine(t);
  CtDouble r[3];
  for (int i = 0; i < 3; i++) {
    r[i] = N[4 * i] * n[0] + N[4 * i + 1] * n[1] + N[4 * i + 2] * n[2];
    if (projective) r[i] += N[4 * i + 3] * d;
  }
  bool keep = !projective &&
              (t->kind == CV_TRANSFORM_KIND_TRANSLATION || t->kind == CV_TRANSFORM_KIND_RIGID) &&
              xf_equals_one(t->scale);
  if (!keep) {
    CtDouble len = sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (len < tiny) {
      r[0] = r[1] = r[2] = 0.0;
    } else {
      for (int i = 0; i < 3; i++) r[i] /= len;
    }
  }
  memcpy(out, r, sizeof r);
  return true;
}

/* The normal n at p, of floats or doubles, through t; tiny as for
 * xf_map_normal. */
template <typename Point, typename Vector>
static CtStatus xf_normal(Vector *out, const Point *p, const Vector *n, CtTransform t,
                          CtDouble tiny) {
  if (!out || !p || !n) return CV_STATUS_ERROR_ARGUMENT;
  if (xf_trivial(t)) {
    *out = *n;
    return 0;
  }
  const CtDouble pin[3] = {p->x, p->y, p->z}, nin[3] = {n->x, n->y, n->z};
  CtDouble r[3];
  if (!xf_map_normal(pin, nin, t, tiny, r)) return CV_STATUS_ERROR_ARGUMENT;
  xf_store(out, r);
  return 0;
}

CtStatus CvTransformNormal(CtVector *out, const CtPoint *p, const CtVector *n, CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformNormal")) return s;
  return xf_normal(out, p, n, t, 1e-5);
}

CtStatus xf_own_normal(CtVector *out, const CtPoint *p, const CtVector *n, CtTransform t) {
  return xf_normal(out, p, n, t, 1e-5);
}

CtStatus CvTransformDoubleNormal(CtDoubleVector *out, const CtDoublePoint *p, const CtDoubleVector *n,
                                 CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformDoubleNormal")) return s;
  return xf_normal(out, p, n, t, 1e-10);
}

/* The plane (a, b, c, d) mapped with the inverse; false for kind 5. */
static bool xf_map_plane(const CtDouble in[4], CtTransform t, CtDouble out[4]) {
  if (xf_trivial(t)) {
    memcpy(out, in, 4 * sizeof(CtDouble));
    return true;
  }
  if (t->kind == CV_TRANSFORM_KIND_NON_INVERTIBLE) return false;
  const CtDouble *N = t->n;
  if (xf_affine(t)) {
    for (int i = 0; i < 3; i++) out[i] = N[4 * i] * in[0] + N[4 * i + 1] * in[1] + N[4 * i + 2] * in[2];
    out[3] = N[12] * in[0] + N[13] * in[1] + N[14] * in[2] + in[3];
  } else {
    for (int i = 0; i < 4; i++)
      out[i] = N[4 * i] * in[0] + N[4 * i + 1] * in[1] + N[4 * i + 2] * in[2] + N[4 * i + 3] * in[3];
  }
  return true;
}

static CtStatus xf_plane_to_float(const CtDouble in[4], CtTransform t, CtHPoint *out) {
  CtDouble r[4];
  if (!xf_map_plane(in, t, r)) return CV_STATUS_ERROR_ARGUMENT;
  out->x = (CtFloat)r[0];
  out->y = (CtFloat)r[1];
  out->z = (CtFloat)r[2];
  out->w = (CtFloat)r[3];
  return 0;
}

CtStatus CvTransformPlane(CtHPoint *out, const CtPoint *p, const CtVector *n, CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformPlane")) return s;
  if (!out || !p || !n) return CV_STATUS_ERROR_ARGUMENT;
  const CtDouble in[4] = {n->x, n->y, n->z,
                          -((CtDouble)p->x * n->x + (CtDouble)p->y * n->y + (CtDouble)p->z * n->z)};
  return xf_plane_to_float(in, t, out);
}

CtStatus CvTransformPlaneEquation(CtHPoint *out, const CtHPoint *plane, CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformPlaneEquation")) return s;
  if (!out || !plane) return CV_STATUS_ERROR_ARGUMENT;
  const CtDouble in[4] = {plane->x, plane->y, plane->z, plane->w};
  return xf_plane_to_float(in, t, out);
}

CtStatus xf_own_double_plane(CtDouble out[4], const CtDoublePoint *p, const CtDoubleVector *n,
                             CtTransform t) {
  if (!out || !p || !n) return CV_STATUS_ERROR_ARGUMENT;
  const CtDouble in[4] = {n->x, n->y, n->z, -(p->x * n->x + p->y * n->y + p->z * n->z)};
  CtDouble r[4];
  if (!xf_map_plane(in, t, r)) return CV_STATUS_ERROR_ARGUMENT;
  memcpy(out, r, sizeof r);
  return 0;
}

CtStatus CvTransformDoublePlane(CtDouble out[4], const CtDoublePoint *p, const CtDoubleVector *n,
                                CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformDoublePlane")) return s;
  return xf_own_double_plane(out, p, n, t);
}

CtStatus CvTransformDoublePlaneEquation(CtDouble out[4], const CtDouble plane[4], CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformDoublePlaneEquation")) return s;
  if (!out || !plane) return CV_STATUS_ERROR_ARGUMENT;
  const CtDouble in[4] = {plane[0], plane[1], plane[2], plane[3]};
  CtDouble r[4];
  if (!xf_map_plane(in, t, r)) return CV_STATUS_ERROR_ARGUMENT;
  memcpy(out, r, sizeof r);
  return 0;
}

/* One corner mapped as a homogeneous point and divided by its w. */
static void xf_corner(CtFloat x, CtFloat y, CtFloat z, CtTransform t, CtFloat out[3]) {
  const CtHPoint h = {x, y, z, 1.0f};
  CtHPoint r;
  xf_hpoint(&r, &h, t);
  out[0] = r.x / r.w;
  out[1] = r.y / r.w;
  out[2] = r.z / r.w;
}

CtStatus xf_own_bounds(CtBounds *out, const CtBounds *b, CtTransform t) {
  if (!out || !b) return CV_STATUS_ERROR_ARGUMENT;
  if (xf_trivial(t)) {
    *out = *b;
    return 0;
  }
  const CtFloat xs[2] = {b->xmin, b->xmax}, ys[2] = {b->ymin, b->ymax}, zs[2] = {b->zmin, b->zmax};
  CtFloat c[3];
  xf_corner(xs[0], ys[0], zs[0], t, c);
  CtBounds r = {c[0], c[0], c[1], c[1], c[2], c[2]};
  CtFloat *lo[3] = {&r.xmin, &r.ymin, &r.zmin}, *hi[3] = {&r.xmax, &r.ymax, &r.zmax};
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++)
      for (int k = 0; k < 2; k++) {
        xf_corner(xs[i], ys[j], zs[k], t, c);
        for (int a = 0; a < 3; a++) {
          if (c[a] < *lo[a])
            *lo[a] = c[a];
          else if (c[a] > *hi[a])
            *hi[a] = c[a];
        }
      }
  *out = r;
  return 0;
}

CtStatus CvTransformBounds(CtBounds *out, const CtBounds *b, CtTransform t) {
  if (CtStatus s = xf_given(t, "CvTransformBounds")) return s;
  return xf_own_bounds(out, b, t);
}
