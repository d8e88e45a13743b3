/* fa_view.cpp - the faceting view state and the view-dependent measures.
 *
 * The state is process-wide and rewritten at the start of every run; one
 * faceting run at a time reads it. */
#include "fa_view.h"

#include <algorithm>
#include <cmath>

// Keeps one process-wide record of the current view and measures points and boxes against it. The
// set-up call fills the record and has to come first, because the projection, classification and
// error functions read it without checking. Boxes are reduced to their eight corners, which are
// projected and then classified together. The depth scale is set per bound, after the view set-up.
// In perspective the silhouette test overwrites the shared direction that the depth scale reads,
// so the depth scale belongs before it.
FaView fa_view = {{0, 0, 0}, {0, 0, 1}, CV_FALSE, 1.0, 1.0, 100.0, 1.0, 1.0, -1e20, -1.0};

namespace {

constexpr CtDouble kMinAngle = 1.7453e-05;
constexpr CtDouble kMaxPerspectiveAngle = 3.124139361;
constexpr CtDouble kEdgeOn = 2.5e-7;

// The pointer is cleared first so that a null afterwards shows the view gave no value. That case
// adds the failed bit, and the caller leaves the field at its earlier value.
CtStatus read_param(CtViewParam selector, CtData *d) {
  d->value.ptr = nullptr;
  CtStatus status = CvViewParamGet(selector, d);
  return d->value.ptr ? status : (status | CV_STATUS_FAILED);
}

// z varies fastest: corner 0 is (xmin, ymin, zmin), corner 1 is (xmin, ymin, zmax), corner 7 holds
// the three maxima.
void corners(const CtBounds *b, CtDouble out[8][3]) {
  const CtFloat xs[2] = {b->xmin, b->xmax}, ys[2] = {b->ymin, b->ymax}, zs[2] = {b->zmin, b->zmax};
  int k = 0;
  for (CtFloat x : xs)
    for (CtFloat y : ys)
      for (CtFloat z : zs) {
        out[k][0] = x;
        out[k][1] = y;
        out[k][2] = z;
        k++;
      }
}

CtNat8 classify_corners(const CtBounds *box, CtHPoint projected[8]) {
  CtDouble c[8][3];
  corners(box, c);
  for (int k = 0; k < 8; k++) fa_project_point(c[k], &projected[k]);
  return fa_classify_points(8, projected);
}

} // namespace

CtStatus fa_view_setup(void) {
  CtStatus status = CvViewEvaluate(CvViewGet());
  CtData d;
  FaView &v = fa_view;
  CtStatus s = read_param(CV_VIEW_PARAM_FROM, &d);
  status |= s;
  if (d.value.ptr)
    for (int k = 0; k < 3; k++) v.eye[k] = static_cast<const CtFloat *>(d.value.ptr)[k];
  status |= read_param(CV_VIEW_PARAM_VIEW_DIRECTION, &d);
  if (d.value.ptr)
    for (int k = 0; k < 3; k++) v.direction[k] = static_cast<const CtFloat *>(d.value.ptr)[k];
  status |= read_param(CV_VIEW_PARAM_PROJECTION, &d);
  if (d.value.ptr) v.perspective = *static_cast<const CtEnum *>(d.value.ptr) == CV_PROJ_PERSPECTIVE;
  status |= read_param(CV_VIEW_PARAM_VIEW_ANGLE, &d);
  if (d.value.ptr) v.angle = *static_cast<const CtFloat *>(d.value.ptr);
  status |= read_param(CV_VIEW_PARAM_NEAR, &d);
  if (d.value.ptr) v.near_distance = *static_cast<const CtFloat *>(d.value.ptr);
  status |= read_param(CV_VIEW_PARAM_FAR, &d);
  if (d.value.ptr) v.far_distance = *static_cast<const CtFloat *>(d.value.ptr);
  status |= read_param(CV_VIEW_PARAM_RESOLUTION, &d);
  if (d.value.ptr) {
    v.x_resolution = static_cast<const CtNat32 *>(d.value.ptr)[0];
    v.y_resolution = static_cast<const CtNat32 *>(d.value.ptr)[1];
  }
  v.angle = fa_view_clamp_angle(v.angle, v.perspective);
  // In perspective a near distance of 100 gives 0.001 and one of 0.005 gives 0.0005. Otherwise the
  // limit is so low that ordinary points count as in front.
  v.front_limit = v.perspective ? std::min(0.1 * v.near_distance, 0.001) : -1e20;
  // Drops the scale of an earlier run's bound.
  v.depth_scale = -1.0;
  return status;
}

// In perspective the upper limit keeps half the angle below a right angle, so the tangent in the
// depth scale stays positive and finite. The lower limit keeps that divisor above zero.
CtDouble fa_view_clamp_angle(CtDouble angle, CtBoolean perspective) {
  angle = std::max(angle, kMinAngle);
  return perspective ? std::min(angle, kMaxPerspectiveAngle) : angle;
}

// The answer concerns only w against the front limit; a point in front may still lie off screen.
CtBoolean fa_project_point(const CtDouble point[3], CtHPoint *out) {
  CtPoint p = {static_cast<CtFloat>(point[0]), static_cast<CtFloat>(point[1]),
               static_cast<CtFloat>(point[2])};
  CvViewProjectWorldToScreen(&p, out);
  return fa_in_front(out);
}

CtBoolean fa_in_front(const CtHPoint *h) { return h->w > fa_view.front_limit; }

CtNat8 fa_classify_points(CtNat32 count, CtHPoint *points) {
  switch (CvViewClassifyScreenPoints(count, &points->x)) {
  case CV_CLIP_OUTSIDE: return FA_VIEW_OFF_SCREEN;
  case CV_CLIP_PARTIAL:
    if (fa_view.perspective)
      for (CtNat32 k = 0; k < count; k++)
        if (!fa_in_front(&points[k])) return FA_VIEW_PARTLY_BEHIND;
    return FA_VIEW_PARTLY_INSIDE;
  default: return FA_VIEW_INSIDE;
  }
}

CtNat8 fa_classify_on_screen(const CtBounds *box) {
  CtHPoint projected[8];
  return classify_corners(box, projected);
}

CtNat8 fa_pixel_box(const CtBounds *box, CtInt32 pixels[4]) {
  CtHPoint projected[8];
  CtNat8 cls = classify_corners(box, projected);
  // For the other two classes the pixel array is left unwritten.
  if (cls != FA_VIEW_INSIDE && cls != FA_VIEW_PARTLY_INSIDE) return cls;
  for (int k = 0; k < 8; k++) {
    CtInt32 xy[2] = {0, 0};
    CvViewProjectScreenToImage(&projected[k], xy);
    if (k == 0 || xy[0] < pixels[0]) pixels[0] = xy[0];
    if (k == 0 || xy[0] > pixels[1]) pixels[1] = xy[0];
    if (k == 0 || xy[1] < pixels[2]) pixels[2] = xy[1];
    if (k == 0 || xy[1] > pixels[3]) pixels[3] = xy[1];
  }
  return cls;
}

void fa_depth_scale_setup(const CtBounds *box) {
  CtDouble c[8][3];
  corners(box, c);
  const FaView &v = fa_view;
  CtDouble smallest = 0, largest = 0;
  for (int k = 0; k < 8; k++) {
    CtDouble d = 0;
    for (int i = 0; i < 3; i++) d += (c[k][i] - v.eye[i]) * v.direction[i];
    if (k == 0 || d < smallest) smallest = d;
    if (k == 0 || d > largest) largest = d;
  }
  CtDouble h;
  if (v.perspective) {
    // Depth nearer than the near distance is not counted, which also keeps h away from zero for a
    // box around the eye.
    smallest = std::max(smallest, v.near_distance);
    h = std::tan(0.5 * v.angle) * smallest;
  } else {
    // Without perspective the angle serves directly as an extent. With angle 2, resolutions 100
    // and 50 and depths 0 to 4, h is 1 and the scale is 100 * 4 * 0.5 / 1 = 200.
    h = 0.5 * v.angle;
  }
  fa_view.depth_scale = std::max(v.x_resolution, v.y_resolution) * (largest - smallest) * 0.5 / h;
}

CtNat8 fa_silhouette_test(const CtDouble point[3], const CtDouble normal[3]) {
  FaView &v = fa_view;
  if (v.perspective) {
    CtDouble d[3], len = 0;
    for (int i = 0; i < 3; i++) {
      d[i] = point[i] - v.eye[i];
      len += d[i] * d[i];
    }
    len = std::sqrt(len);
    // A point at the eye has no sight line, so the previous direction stays in use.
    if (len > 0)
      for (int i = 0; i < 3; i++) v.direction[i] = d[i] / len;
  }
  CtDouble s = 0;
  for (int i = 0; i < 3; i++) s += normal[i] * v.direction[i];
  // The direction runs from the viewer into the scene, so a normal along it faces away: direction
  // (0,0,1) with normal (0,0,-1) gives -1, facing the viewer. The edge-on band scales with the
  // normal's length.
  if (s > kEdgeOn) return FA_FACING_AWAY;
  if (s >= -kEdgeOn) return FA_EDGE_ON;
  return FA_FACING_VIEWER;
}

// Divides by w, so both points need a nonzero w.
CtDouble fa_pixel_error(const CtHPoint *a, const CtHPoint *b) {
  const CtDouble ax = a->x / a->w, ay = a->y / a->w, az = a->z / a->w;
  const CtDouble bx = b->x / b->w, by = b->y / b->w, bz = b->z / b->w;
  const CtDouble dy = fa_view.y_resolution * (by - ay);
  const CtDouble ny = std::floor(std::min(std::fabs(ay), std::fabs(by))) + 1;
  const CtDouble dx = fa_view.x_resolution * (bx - ax);
  // Differences count less off screen: x of 2.3 and 2.5 give a divisor of 3, so at resolution 100
  // the 20 pixels add 400 / 9, about 44.4, instead of 400.
  const CtDouble nx = std::floor(std::min(std::fabs(ax), std::fabs(bx))) + 1;
  const CtDouble dz = fa_view.depth_scale * (bz - az);
  return dy * dy / (ny * ny) + dx * dx / (nx * nx) + dz * dz;
}
