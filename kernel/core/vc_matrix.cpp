/* vc_matrix.cpp - the small 4x4 matrix kit the cameras are built from:
 * elementary matrices, products, point transforms, and the view and
 * projection matrices with their exact inverses.
 *
 * Row-major doubles applied to row vectors (p' = p x M). The projections
 * put the image rectangle at x, y in 0..1 (y downwards) after division by
 * w, with w equal to tan(angle / 2) times the distance from the eye, and
 * depth 0 at the near distance, 1 at the far distance. */
#include <math.h>
#include <string.h>

#include "vc_vars.h"

void vc_mx_zero(CtDouble m[16]) {
  for (int k = 0; k < 16; k++) m[k] = 0.0;
}

void vc_mx_identity(CtDouble m[16]) {
  vc_mx_zero(m);
  m[0] = m[5] = m[10] = m[15] = 1.0;
}

// The offsets go in the bottom row because points are row vectors: the homogeneous 1 of a point
// picks that row up.
void vc_mx_translation(CtDouble m[16], CtDouble tx, CtDouble ty, CtDouble tz) {
  vc_mx_identity(m);
  m[12] = tx;
  m[13] = ty;
  m[14] = tz;
}

// Axes 0, 1 and 2 are x, y and z. A positive angle turns y towards z, z towards x and x towards y
// respectively. Another axis number leaves only m[15] set, which sends every point to the origin.
void vc_mx_axis_rotation(CtDouble m[16], int axis, CtDouble angle) {
  CtDouble c = cos(angle), s = sin(angle);
  vc_mx_zero(m);
  m[15] = 1.0;
  switch (axis) {
    case 0: m[0] = 1.0; m[5] = m[10] = c; m[6] = s; m[9] = -s; break;
    case 1: m[5] = 1.0; m[0] = m[10] = c; m[8] = s; m[2] = -s; break;
    case 2: m[10] = 1.0; m[0] = m[5] = c; m[1] = s; m[4] = -s; break;
    default: break;
  }
}

// Has the same turning sense as vc_mx_axis_rotation. The axis is scaled to unit length first, so
// only its direction matters.
void vc_mx_axis_angle(CtDouble m[16], const CtDouble axis[3], CtDouble angle) {
  CtDouble len = sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  CtDouble x = 0.0, y = 0.0, z = 0.0;
  if (len > 0.0) {
    x = axis[0] / len;
    y = axis[1] / len;
    z = axis[2] / len;
  }
  CtDouble c = cos(angle), s = sin(angle), d = 1.0 - c;
  vc_mx_zero(m);
  m[0] = c + d * x * x;     m[1] = d * x * y + s * z; m[2] = d * x * z - s * y;
  m[4] = d * x * y - s * z; m[5] = c + d * y * y;     m[6] = d * y * z + s * x;
  m[8] = d * x * z + s * y; m[9] = d * y * z - s * x; m[10] = c + d * z * z;
  m[15] = 1.0;
}

void vc_mx_scale(CtDouble m[16], CtDouble sx, CtDouble sy, CtDouble sz) {
  vc_mx_identity(m);
  m[0] = sx;
  m[5] = sy;
  m[10] = sz;
}

void vc_mx_copy(CtDouble out[16], const CtDouble m[16]) { memmove(out, m, 16 * sizeof(CtDouble)); }

// With row vectors the product applies a first, then b. It is built in a local array, so out may
// be a or b itself.
void vc_mx_multiply(CtDouble out[16], const CtDouble a[16], const CtDouble b[16]) {
  CtDouble r[16];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] +
                     a[4 * i + 3] * b[12 + j];
  memcpy(out, r, sizeof r);
}

// For matrices whose last column is 0, 0, 0, 1: the resulting w is neither computed nor divided
// by. Projected points need vc_mx_hpoint.
void vc_mx_point(CtDouble out[3], const CtDouble p[3], const CtDouble m[16]) {
  CtDouble r[3];
  for (int j = 0; j < 3; j++) r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
  memcpy(out, r, sizeof r);
}

void vc_mx_point_float(CtFloat out[3], const CtFloat p[3], const CtDouble m[16]) {
  const CtDouble in[3] = {p[0], p[1], p[2]};
  CtDouble r[3];
  vc_mx_point(r, in, m);
  for (int j = 0; j < 3; j++) out[j] = (CtFloat)r[j];
}

// Keeps w undivided; the caller does the perspective division.
void vc_mx_hpoint(CtDouble out[4], const CtDouble h[4], const CtDouble m[16]) {
  CtDouble r[4];
  for (int j = 0; j < 4; j++)
    r[j] = h[0] * m[j] + h[1] * m[4 + j] + h[2] * m[8 + j] + h[3] * m[12 + j];
  memcpy(out, r, sizeof r);
}

void vc_mx_hpoint_float(CtHPoint *out, const CtHPoint *h, const CtDouble m[16]) {
  const CtDouble in[4] = {h->x, h->y, h->z, h->w};
  CtDouble r[4];
  vc_mx_hpoint(r, in, m);
  out->x = (CtFloat)r[0];
  out->y = (CtFloat)r[1];
  out->z = (CtFloat)r[2];
  out->w = (CtFloat)r[3];
}

// Leaves out the bottom row, so directions turn and scale but do not translate.
void vc_mx_vector(CtDouble out[3], const CtDouble v[3], const CtDouble m[16]) {
  CtDouble r[3];
  for (int j = 0; j < 3; j++) r[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j];
  memcpy(out, r, sizeof r);
}

// Multiplies by the transpose, which is what plane coefficients need: since h . (p x M) equals (M
// h) . p, a plane given in the space after m comes back in the space before it.
void vc_mx_transpose_hpoint(CtDouble out[4], const CtDouble h[4], const CtDouble m[16]) {
  CtDouble r[4];
  for (int i = 0; i < 4; i++)
    r[i] = m[4 * i] * h[0] + m[4 * i + 1] * h[1] + m[4 * i + 2] * h[2] + m[4 * i + 3] * h[3];
  memcpy(out, r, sizeof r);
}

void vc_mx_transpose_hpoint_float(CtHPoint *out, const CtHPoint *h, const CtDouble m[16]) {
  const CtDouble in[4] = {h->x, h->y, h->z, h->w};
  CtDouble r[4];
  vc_mx_transpose_hpoint(r, in, m);
  out->x = (CtFloat)r[0];
  out->y = (CtFloat)r[1];
  out->z = (CtFloat)r[2];
  out->w = (CtFloat)r[3];
}

// Expects the eye space of vc_mx_view, where z is 0 on the near plane. The angle must lie strictly
// between 0 and pi, near_d must be nonzero and far_d must differ from near_d, or the divisions
// here and in the inverse break down.
void vc_mx_perspective(CtDouble p[16], CtDouble pinv[16], CtDouble angle, CtDouble inv_ar,
                       CtDouble near_d, CtDouble far_d) {
  CtDouble f = tan(angle / 2.0), g = f * near_d;
  vc_mx_identity(p);
  // The angle spans the shorter side of the image: a wide frame (inv_ar below 1) shrinks x,
  // otherwise y shrinks.
  if (inv_ar < 1.0)
    p[0] = inv_ar;
  else
    p[5] = 1.0 / inv_ar;
  p[0] *= 0.5;
  p[5] *= -0.5;
  // Adds half of w to x and y, so that after division the view axis lands at 0.5, the image
  // centre.
  p[8] = p[9] = 0.5 * f;
  // With a 90-degree angle, near 1 and far 1000, f and g are 1 and this is 1 + 1/999. At z = 999
  // depth and w are both 1000, giving 1; at z = 0 depth is 0.
  p[10] = f + g / (far_d - near_d);
  p[11] = f;
  p[12] = p[13] = 0.5 * g;
  p[15] = g;
  vc_mx_identity(pinv);
  pinv[0] = 1.0 / p[0];
  pinv[5] = 1.0 / p[5];
  pinv[10] = 1.0 / p[10];
  pinv[11] = -p[11] / (p[10] * p[15]);
  pinv[15] = 1.0 / p[15];
  pinv[12] = -0.5 * pinv[0];
  pinv[13] = -0.5 * pinv[5];
}

// The width spans the shorter side of the image, and w stays 1. With width 4 and inv_ar 0.75, y =
// 2 maps to 0, the top edge, and x = 2.667 to 1, the right edge.
void vc_mx_orthographic(CtDouble p[16], CtDouble pinv[16], CtDouble width, CtDouble inv_ar,
                        CtDouble near_d, CtDouble far_d) {
  vc_mx_identity(p);
  if (inv_ar < 1.0)
    p[0] = inv_ar;
  else
    p[5] = 1.0 / inv_ar;
  p[0] = p[0] / width;
  p[5] = -p[5] / width;
  p[10] = 1.0 / (far_d - near_d);
  p[12] = p[13] = 0.5;
  vc_mx_identity(pinv);
  pinv[0] = 1.0 / p[0];
  pinv[5] = 1.0 / p[5];
  pinv[10] = 1.0 / p[10];
  pinv[12] = -0.5 * pinv[0];
  pinv[13] = -0.5 * pinv[5];
}

// A zero vector is left as it is.
static void vc_normalise(CtDouble v[3]) {
  CtDouble len = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 0.0)
    for (int k = 0; k < 3; k++) v[k] /= len;
}

static void vc_cross(CtDouble out[3], const CtDouble a[3], const CtDouble b[3]) {
  CtDouble r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  memcpy(out, r, sizeof r);
}

// The eye must differ from the look-at point, and up must not be parallel to the view axis;
// otherwise the axes vanish and einv is no inverse.
void vc_mx_view(CtDouble e[16], CtDouble einv[16], const CtDouble from[3], const CtDouble to[3],
                const CtDouble up[3], CtDouble near_d) {
  CtDouble d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  vc_normalise(d);
  // The origin of eye space is the point on the view axis at the near distance, not the eye, which
  // is why the projections take z = 0 as depth 0.
  const CtDouble a[3] = {from[0] + near_d * d[0], from[1] + near_d * d[1], from[2] + near_d * d[2]};
  const CtDouble n[3] = {-d[0], -d[1], -d[2]};
  CtDouble x[3], y[3];
  vc_cross(x, up, n);
  vc_normalise(x);
  // Needs no normalising: n and x are already perpendicular unit vectors.
  vc_cross(y, n, x);
  CtDouble r[16], rt[16], t[16], z[16], tmp[16];
  vc_mx_identity(r);
  for (int i = 0; i < 3; i++) {
    r[4 * i] = x[i];
    r[4 * i + 1] = y[i];
    r[4 * i + 2] = n[i];
  }
  // The transpose of a rotation is its inverse, so no general inversion is needed.
  vc_mx_identity(rt);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) rt[4 * i + j] = r[4 * j + i];
  // n points back at the eye; flipping z makes depth grow away from it. The flip is its own
  // inverse, so z serves both products.
  vc_mx_scale(z, 1.0, 1.0, -1.0);
  /* E = T(-A) R Z; E' = Z R^T T(A). */
  vc_mx_translation(t, -a[0], -a[1], -a[2]);
  vc_mx_multiply(tmp, t, r);
  vc_mx_multiply(e, tmp, z);
  vc_mx_translation(t, a[0], a[1], a[2]);
  vc_mx_multiply(tmp, z, rt);
  vc_mx_multiply(einv, tmp, t);
}
