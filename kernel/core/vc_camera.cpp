/* vc_camera.cpp - the pinhole and matrix cameras: their setters and the
 * camera step of view evaluation, which derives the eye data, the screen
 * origin and axes and the world-to-screen and screen-to-world matrices.
 *
 * Degenerate pinhole input never fails: a zero view direction becomes
 * (-1, 0, 0) and an up vector along the view direction is replaced. A
 * matrix camera whose image shape differs from the resolution's changes
 * the effective resolution to match, with a warning. */
#include <math.h>
#include <string.h>

#include "ss_diagn.h"
#include "vc_msgs.h"
#include "ss_data.h"
#include "vc_vars.h"
#include "interp/ss_journ.h"

// Keeps a view's camera as the caller gave it and turns it into the derived fields that other view
// code, such as clipping and culling, reads. The setters check their input before they write
// anything, then raise dirty and leave the derived fields alone. vc_camera_evaluate takes one of
// two routes: a pinhole camera builds its matrices forwards from eye, target and angle, while a
// matrix camera recovers eye, axes and angle by sending points of the unit screen cube back
// through screen_to_world. The pinhole route reads frame_ar and the near and far distances, so
// these must be set beforehand; the matrix route overwrites them.
#define VC_DEGREES 0.017453292519943295

SS_JOURNALLED(CtStatus, CvViewSetPinhole,
              (CtView view, CtPoint *from, CtPoint *to, CtVector *up, CtProj projection,
               CtDouble angle),
              view, from, to, up, projection, angle) {
  if (CtStatus s = vc_check_change(view, "CvViewSetPinhole")) return s;
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!from || !to || !up) return CV_STATUS_WARNING_ARGUMENT;
  /* Infinite or NaN input would reach every projected coordinate. */
  if (CtStatus s = ss_finite("CvViewSetPinhole", {from->x, from->y, from->z, to->x, to->y, to->z,
                                                  up->x, up->y, up->z, angle}))
    return s;
  CtStatus status = 0;
  // The squares are taken in double because a float square overflows once a component passes about
  // 1.8e19.
  CtDouble up_len = sqrt((CtDouble)up->x * up->x + (CtDouble)up->y * up->y + (CtDouble)up->z * up->z);
  if (up_len < 0.00001) {
    ss_diag_begin(CV_STATUS_UNHANDLED, VC_MSG_UP, CV_MODULE_VIEW);
    ss_diag_arg_double(up->x);
    ss_diag_arg_double(up->y);
    ss_diag_arg_double(up->z);
    ss_diag_post();
    status |= CV_STATUS_UNHANDLED;
  }
  // Zero and negative angles are refused as well. This test runs even after a bad up vector, so
  // one call can post both messages.
  if (!(angle > 0.00001)) {
    ss_diag_begin(CV_STATUS_UNHANDLED, VC_MSG_ANGLE, CV_MODULE_VIEW);
    ss_diag_arg_double(angle);
    ss_diag_post();
    status |= CV_STATUS_UNHANDLED;
  }
  // Nothing has been written to the view yet, so a refused call leaves the previous camera in
  // force.
  if (status) return status;
  r->camera_type = CV_CAMERA_PINHOLE;
  VcPinhole *c = &r->camera.pinhole;
  c->projection = projection;
  c->from[0] = from->x; c->from[1] = from->y; c->from[2] = from->z;
  c->to[0] = to->x; c->to[1] = to->y; c->to[2] = to->z;
  c->up[0] = up->x; c->up[1] = up->y; c->up[2] = up->z;
  c->angle = (CtFloat)angle;
  // Both forms are kept because evaluation uses radians for a perspective camera but the plain
  // angle, as a width in world units, for the other projections. An angle of 90 gives about 1.5708
  // radians.
  c->radians = (CtFloat)(angle * VC_DEGREES);
  r->dirty = 1;
  return 0;
}

// Any output pointer may be null. The values are the stored settings, so a target or up vector
// that evaluation replaced does not show here, and the angle comes back rounded to float.
CtStatus CvViewGetPinhole(CtView view, CtPoint *from, CtPoint *to, CtVector *up, CtProj *projection,
                          CtDouble *angle) {
  if (CtStatus s = vc_check(view, "CvViewGetPinhole")) return s;
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  const VcPinhole *c = &r->camera.pinhole;
  if (from) *from = {c->from[0], c->from[1], c->from[2]};
  if (to) *to = {c->to[0], c->to[1], c->to[2]};
  if (up) *up = {c->up[0], c->up[1], c->up[2]};
  if (projection) *projection = c->projection;
  if (angle) *angle = c->angle;
  return 0;
}

// One of the two matrices may be null and is then computed by inversion. When both are given they
// are stored as they stand, so the caller must pass a matching pair.
SS_JOURNALLED(CtStatus, CvViewSetMatrices,
              (CtView view, CtDouble *world_to_screen, CtDouble *screen_to_world), view,
              world_to_screen, screen_to_world) {
  if (CtStatus s = vc_check_change(view, "CvViewSetMatrices")) return s;
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (!world_to_screen && !screen_to_world) return CV_STATUS_ERROR_ARGUMENT;
  // The work is done on local copies so that a failed check or a singular matrix leaves the view's
  // camera unchanged.
  CtMatrix w2s, s2w;
  if (world_to_screen) memcpy(w2s, world_to_screen, sizeof w2s);
  if (screen_to_world) memcpy(s2w, screen_to_world, sizeof s2w);
  if (CtStatus s = ss_finite_doubles("CvViewSetMatrices", world_to_screen ? w2s : nullptr, 16))
    return s;
  if (CtStatus s = ss_finite_doubles("CvViewSetMatrices", screen_to_world ? s2w : nullptr, 16))
    return s;
  if (!world_to_screen || !screen_to_world) {
    CtDouble *given = world_to_screen ? w2s : s2w;
    CtDouble *missing = world_to_screen ? s2w : w2s;
    CtDouble det = CvMatrixDeterminant(given);
    // For a uniform scale the determinant is the cube of the factor: 1e-6 gives 1e-18 and passes,
    // 1e-7 gives 1e-21 and is refused.
    if (fabs(det) < 1e-20) {
      ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, VC_MSG_SINGULAR_MATRIX, CV_MODULE_VIEW);
      ss_diag_post();
      return CV_STATUS_ERROR_ARGUMENT;
    }
    CvMatrixInverse(given, det, missing);
  }
  r->camera_type = CV_CAMERA_MATRIX;
  memcpy(r->camera.matrix.world_to_screen, w2s, sizeof w2s);
  memcpy(r->camera.matrix.screen_to_world, s2w, sizeof s2w);
  r->dirty = 1;
  return 0;
}

CtStatus CvViewGetMatrices(CtView view, CtDouble *world_to_screen, CtDouble *screen_to_world) {
  if (CtStatus s = vc_check(view, "CvViewGetMatrices")) return s;
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (r->camera_type != CV_CAMERA_MATRIX) return CV_STATUS_FAILED;
  if (world_to_screen) memcpy(world_to_screen, r->camera.matrix.world_to_screen, sizeof(CtMatrix));
  if (screen_to_world) memcpy(screen_to_world, r->camera.matrix.screen_to_world, sizeof(CtMatrix));
  return 0;
}

/* ---- evaluation ---- */

static CtDouble vc_len(const CtDouble v[3]) { return sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The result is built in a local array first, so out may be the same array as a or b.
static void vc_cross(CtDouble out[3], const CtDouble a[3], const CtDouble b[3]) {
  CtDouble r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  memcpy(out, r, sizeof r);
}

// A zero vector is left as it is, which keeps NaN out of the axes.
static void vc_unit(CtDouble v[3]) {
  CtDouble len = vc_len(v);
  if (len > 0.0)
    for (int k = 0; k < 3; k++) v[k] /= len;
}

static void vc_store3(CtFloat out[3], const CtDouble v[3]) {
  for (int k = 0; k < 3; k++) out[k] = (CtFloat)v[k];
}

static CtStatus vc_pinhole_evaluate(struct VcView *r) {
  const VcPinhole *c = &r->camera.pinhole;
  r->projection = c->projection;
  CtDouble eye[3] = {c->from[0], c->from[1], c->from[2]};
  CtDouble to[3] = {c->to[0], c->to[1], c->to[2]};
  CtDouble d[3] = {to[0] - eye[0], to[1] - eye[1], to[2] - eye[2]};
  // The target moves along with the direction because vc_mx_view is given the target: eye and
  // target both at (5, 0, 0) give the target (4, 0, 0).
  if (vc_len(d) < 0.001) {
    d[0] = -1.0; d[1] = 0.0; d[2] = 0.0;
    for (int k = 0; k < 3; k++) to[k] = eye[k] + d[k];
  } else {
    vc_unit(d);
  }
  CtDouble up[3] = {c->up[0], c->up[1], c->up[2]}, cross[3];
  vc_cross(cross, d, up);
  // The up vector is not normalised, so this length falls below the limit for a very short up
  // vector as well as for a parallel one.
  if (vc_len(cross) < 0.001) {
    // The substitute must not be parallel to the view direction itself: y serves when looking
    // along z, and z otherwise.
    if (fabs(d[0]) < 0.001 && fabs(d[1]) < 0.001) {
      up[0] = 0.0; up[1] = 1.0; up[2] = 0.0;
    } else {
      up[0] = 0.0; up[1] = 0.0; up[2] = 1.0;
    }
  }
  vc_store3(r->from, eye);
  vc_store3(r->to, to);
  vc_store3(r->up, up);
  // CvViewAutoClipping measures depths along this vector from r->from, so it must have unit
  // length.
  vc_store3(r->direction, d);
  vc_store3(r->direction_copy, d);
  CtDouble u[3], v[3];
  // u points right and v points down the image: direction (-1, 0, 0) with up (0, 0, 1) gives u =
  // (0, 1, 0) and v = (0, 0, -1).
  vc_cross(u, d, up);
  vc_unit(u);
  vc_cross(v, d, u);
  vc_unit(v);

  CtDouble s;
  CtFloat ar = r->frame_ar;
  CtDouble p[16], pinv[16], e[16], einv[16];
  if (c->projection == CV_PROJ_PERSPECTIVE) {
    // A perspective projection needs a near distance above zero, so a tiny one becomes a
    // thousandth of the far distance: far 50 gives near 0.05.
    if (r->far_distance > 0.001f && r->near_distance < 0.001f)
      r->near_distance = r->far_distance * 0.001f;
    if (r->far_distance <= 0.001f) r->near_distance = 1.0f;
    r->view_angle = c->radians;
    s = 2.0 * tan(c->radians / 2.0);
    vc_mx_perspective(p, pinv, c->radians, r->inv_frame_ar, r->near_distance, r->far_distance);
  } else {
    r->view_angle = c->angle;
    s = c->angle;
    vc_mx_orthographic(p, pinv, c->angle, r->inv_frame_ar, r->near_distance, r->far_distance);
  }
  vc_mx_view(e, einv, eye, to, up, r->near_distance);
  vc_mx_multiply(r->matrices, e, p);
  // The inverse of a product takes its factors in reverse order. This second half of the array is
  // what vc_cull_poly reads to find which way a polygon faces.
  vc_mx_multiply(r->matrices + 16, pinv, einv);

  CtDouble *xa = r->axes_d, *ya = r->axes_d + 3;
  for (int k = 0; k < 3; k++) {
    // s spans the shorter side of the image: with s = 1, an aspect of 2 gives axes 2 by 1 and an
    // aspect of 0.5 gives 1 by 2.
    if (ar > 1.0f) {
      ya[k] = s * v[k];
      xa[k] = ar * s * u[k];
    } else {
      xa[k] = s * u[k];
      ya[k] = s / ar * v[k];
    }
    r->unit_axes_d[k] = u[k];
    r->unit_axes_d[3 + k] = v[k];
    // The origin is the top left corner of an image plane one unit from the eye. With the eye at
    // zero, direction (-1, 0, 0), up along z, 90 degrees and a square frame, s is 2 and the origin
    // is (-1, -1, 1).
    r->origin_d[k] = eye[k] + d[k] - 0.5 * (xa[k] + ya[k]);
  }
  vc_store3(r->origin, r->origin_d);
  for (int k = 0; k < 6; k++) {
    r->unit_axes[k] = (CtFloat)r->unit_axes_d[k];
    r->axes[k] = (CtFloat)r->axes_d[k];
  }
  return 0;
}

/* A screen point taken to the world, divided by its w; (0, 0, 0) when w vanishes. */
static void vc_screen_world(const CtDouble s2w[16], CtDouble x, CtDouble y, CtDouble z, CtDouble out[3]) {
  const CtDouble h[4] = {x, y, z, 1.0};
  CtDouble r[4];
  vc_mx_hpoint(r, h, s2w);
  if (fabs(r[3]) < 0.00001) {
    out[0] = out[1] = out[2] = 0.0;
    return;
  }
  for (int k = 0; k < 3; k++) out[k] = r[k] / r[3];
}

static CtStatus vc_matrix_evaluate(struct VcView *r) {
  const CtDouble *S = r->camera.matrix.screen_to_world;
  memcpy(r->matrices, r->camera.matrix.world_to_screen, 16 * sizeof(CtDouble));
  memcpy(r->matrices + 16, S, 16 * sizeof(CtDouble));
  CtDouble p00[3], p01[3], p10[3], xa[3], ya[3], ux[3], uy[3];
  vc_screen_world(S, 0, 0, 0, p00);
  vc_screen_world(S, 0, 1, 0, p01);
  vc_screen_world(S, 1, 0, 0, p10);
  for (int k = 0; k < 3; k++) {
    ya[k] = p01[k] - p00[k];
    xa[k] = p10[k] - p00[k];
  }
  memcpy(uy, ya, sizeof uy);
  vc_unit(uy);
  memcpy(ux, xa, sizeof ux);
  vc_unit(ux);
  // Screen y runs down the image, so up is its opposite.
  const CtDouble up[3] = {-uy[0], -uy[1], -uy[2]};
  vc_store3(r->up, up);
  CtDouble dcopy[3];
  // This normal comes from the image axes, while direction joins the centres of the near and far
  // planes; a mirrored matrix makes the two point opposite ways.
  vc_cross(dcopy, ux, uy);
  vc_store3(r->direction_copy, dcopy);
  CtDouble nc[3], fc[3], look[3], dir[3];
  vc_screen_world(S, 0.5, 0.5, 0, nc);
  vc_screen_world(S, 0.5, 0.5, 1, fc);
  for (int k = 0; k < 3; k++) {
    look[k] = 0.5 * (nc[k] + fc[k]);
    dir[k] = fc[k] - nc[k];
  }
  vc_unit(dir);
  vc_store3(r->to, look);
  vc_store3(r->direction, dir);

  CtStatus status = 0;
  CtDouble xl = vc_len(xa), yl = vc_len(ya);
  CtDouble ar = yl > 0.0 ? xl / yl : 1.0;
  r->frame_ar = (CtFloat)ar;
  r->inv_frame_ar = (CtFloat)(1.0 / ar);
  CtDouble q = r->pixel_ar * r->eff_res[0] / r->eff_res[1];
  // The tolerance grows with the ratios, so rounding in the matrix does not count as a change of
  // shape.
  if (fabs(ar - q) >= (fabs(q) + fabs(ar) + 1.0) * 0.00001) {
    // One side shrinks and neither grows. At 640 by 480 with square pixels, a matrix aspect of 2
    // gives 640 by 320 and an aspect of 1 gives 480 by 480.
    if (ar > q)
      r->eff_res[1] = (CtNat32)(r->eff_res[0] * r->pixel_ar / ar);
    else
      r->eff_res[0] = (CtNat32)(ar * r->eff_res[1] / r->pixel_ar);
    // Truncation can reach zero, and the window's last index, computed below as size minus one,
    // needs a size of at least one.
    if (r->eff_res[0] == 0) r->eff_res[0] = 1;
    if (r->eff_res[1] == 0) r->eff_res[1] = 1;
    r->window[0] = 0;
    r->window[1] = r->eff_res[0] - 1;
    r->window[2] = 0;
    r->window[3] = r->eff_res[1] - 1;
    // The old sub-image belonged to the old resolution. With this full box vc_planes_choose keeps
    // the whole-screen planes even if subimage is set.
    const CtFloat box[6] = {0, 1, 0, 1, 0, 1};
    memcpy(r->clip_box, box, sizeof box);
    ss_diag_begin(CV_SEVERITY_WARNING, VC_MSG_SHAPE_CHANGED, CV_MODULE_VIEW);
    ss_diag_arg_nat(r->eff_res[0]);
    ss_diag_arg_nat(r->eff_res[1]);
    ss_diag_post();
    status = CV_SEVERITY_WARNING;
  }

  // The w of a mapped point varies across the screen cube only if one of these three elements is
  // non-zero; otherwise parallel lines stay parallel and the view is orthographic.
  bool perspective = fabs(S[15]) >= 0.00001 &&
                     (fabs(S[3]) >= 0.00001 || fabs(S[7]) >= 0.00001 || fabs(S[11]) >= 0.00001);
  CtDouble eye[3];
  if (perspective) {
    r->projection = CV_PROJ_PERSPECTIVE;
    /* The eye is the third row of S as a homogeneous point. */
    for (int k = 0; k < 3; k++) eye[k] = fabs(S[11]) < 1e-20 ? nc[k] : S[8 + k] / S[11];
    CtDouble a[3], b[3];
    // The angle lies between the rays through the midpoints of two opposite edges, taken across
    // the shorter side as for a pinhole camera.
    if (ar <= 1.0) {
      vc_screen_world(S, 0, 0.5, 0, a);
      vc_screen_world(S, 1, 0.5, 0, b);
    } else {
      vc_screen_world(S, 0.5, 0, 0, a);
      vc_screen_world(S, 0.5, 1, 0, b);
    }
    for (int k = 0; k < 3; k++) {
      a[k] -= eye[k];
      b[k] -= eye[k];
    }
    vc_unit(a);
    vc_unit(b);
    CtDouble dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    // Rounding can push the dot product just past 1, where acos would return NaN.
    if (dot > 1.0) dot = 1.0;
    if (dot < -1.0) dot = -1.0;
    r->view_angle = (CtFloat)acos(dot);
  } else {
    r->projection = CV_PROJ_ORTHOGRAPHIC;
    // Parallel rays have no eye point, so one is placed in front of the near plane by the
    // near-to-far depth: planes at 10 and 30 put it at -10, giving distances 20 and 40.
    for (int k = 0; k < 3; k++) eye[k] = 2.0 * nc[k] - fc[k];
    r->view_angle = (CtFloat)(ar <= 1.0 ? xl : yl);
  }
  vc_store3(r->from, eye);
  CtDouble dn[3], df[3];
  for (int k = 0; k < 3; k++) {
    dn[k] = nc[k] - eye[k];
    df[k] = fc[k] - eye[k];
  }
  r->near_distance = (CtFloat)vc_len(dn);
  r->far_distance = (CtFloat)vc_len(df);
  // The axes were measured on the near plane; dividing by its distance brings them to one unit
  // from the eye, as the pinhole route has them. A width of 8 at distance 4 becomes 2.
  CtDouble scale = perspective && r->near_distance > 0.0f ? 1.0 / r->near_distance : 1.0;
  for (int k = 0; k < 3; k++) {
    r->unit_axes[k] = (CtFloat)ux[k];
    r->unit_axes[3 + k] = (CtFloat)uy[k];
    r->axes[k] = (CtFloat)(xa[k] * scale);
    r->axes[3 + k] = (CtFloat)(ya[k] * scale);
  }
  for (int k = 0; k < 3; k++)
    r->origin[k] = (CtFloat)(eye[k] + dir[k] - 0.5 * (r->axes[k] + r->axes[3 + k]));
  return status;
}

CtStatus vc_camera_evaluate(struct VcView *r) {
  return r->camera_type == CV_CAMERA_PINHOLE ? vc_pinhole_evaluate(r) : vc_matrix_evaluate(r);
}
