/* fa_frame.cpp - completing a local frame around its W axis. */
#include "fa_frame.h"

#include <cmath>

namespace {

// An absolute tolerance, compared with cross product lengths, distances and components of W alike;
// nothing is scaled to the size of the model.
constexpr CtDouble kTiny = 1e-10;

void cross(const CtDouble a[3], const CtDouble b[3], CtDouble out[3]) {
  CtDouble x = a[1] * b[2] - a[2] * b[1];
  CtDouble y = a[2] * b[0] - a[0] * b[2];
  CtDouble z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

CtDouble length(const CtDouble a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

} // namespace

// V is found first because U is computed from it. On false the frame is left as it was. V is made
// unit length; U is as long as W, so W should be unit.
CtBoolean fa_frame_set_u_direction(FaFrame *frame, const CtDouble x[3]) {
  CtDouble c[3];
  cross(frame->w, x, c);
  CtDouble n = length(c);
  if (n < kTiny) return CV_FALSE;
  for (int k = 0; k < 3; k++) frame->v[k] = c[k] / n;
  cross(frame->v, frame->w, frame->u);
  return CV_TRUE;
}

CtBoolean fa_frame_set_axis_from_points(FaFrame *frame, const CtDouble point[3], CtBoolean flag) {
  CtDouble x[3];
  for (int k = 0; k < 3; k++)
    x[k] = flag ? frame->origin[k] - point[k] : point[k] - frame->origin[k];
  if (length(x) < kTiny) return CV_FALSE;
  return fa_frame_set_u_direction(frame, x);
}

CtBoolean fa_frame_set_default_u_axis(FaFrame *frame) {
  const CtDouble *w = frame->w;
  CtDouble x[3];
  // Each branch gives an x perpendicular to W. W = (0, 0, 1) gives x = (1, 0, 0), then V = (0, 1,
  // 0) and U = (1, 0, 0).
  if (std::fabs(w[2]) >= kTiny) {
    x[0] = w[2], x[1] = 0, x[2] = -w[0];
  } else if (std::fabs(w[1]) >= kTiny) {
    x[0] = 0, x[1] = -w[2], x[2] = w[1];
  } else {
    x[0] = -w[1], x[1] = w[0], x[2] = 0;
  }
  return fa_frame_set_u_direction(frame, x);
}
