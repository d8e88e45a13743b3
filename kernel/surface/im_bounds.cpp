/* im_bounds.cpp - bounding boxes of the implicit surfaces from sample
 * points: the u samples where the circle D(u) reaches a coordinate
 * extreme, and per class the rows and meridians that can hold one. The box
 * is exact for frames aligned with the coordinate axes. */
#include <algorithm>
#include <cmath>

#include "im_vars.h"
#include "sf_props.h"

namespace {

constexpr CtDouble kTwoPi = 6.283185307179586;
constexpr CtDouble kTiny = 1e-10;

bool distinct(CtDouble a, CtDouble b) {
  return std::fabs(a - b) >= (std::fabs(a) + std::fabs(b) + 1) * kTiny;
}

/* A box grown point by point from its first, in doubles; written to out
 * as floats that hold it. */
struct Box {
  CtFloat *out;
  CtDouble lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  void add(const CtDouble p[3]) {
    for (int k = 0; k < 3; k++) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  void write() const {
    const SfBox held = sf_box_holding(lo, hi);
    std::copy(held.b, held.b + 6, out);
  }
};

void radial(const ImInstance *in, CtDouble u, CtDouble d[3]) {
  CtDouble c = std::cos(kTwoPi * u), s = std::sin(kTwoPi * u);
  for (int k = 0; k < 3; k++) d[k] = c * in->u[k] + s * in->v[k];
}

} // namespace

CtDouble im_angle_phase(const CtDouble a[3], const CtDouble b[3]) {
  CtDouble t = (std::fabs(a[2]) >= kTiny || std::fabs(b[2]) >= kTiny)
                   ? std::atan2(b[2], a[2]) / kTwoPi
                   : std::atan2(b[0], a[0]) / kTwoPi;
  if (t >= 0) {
    while (t > 0.25) t -= 0.25;
    while (std::fabs(t - 0.25) < (std::fabs(t) + 1.25) * kTiny) t -= 0.25;
  } else {
    while (std::fabs(t) >= kTiny && t < 0) t += 0.25;
  }
  return t;
}

CtBoolean im_range_samples(const CtDouble a[3], const CtDouble b[3], CtDouble t0, CtDouble t1,
                           CtDouble out[5], CtNat32 *count) {
  CtDouble p = im_angle_phase(a, b);
  CtNat32 n = 0;
  bool ends = false;
  for (int k = 0; k < 4; k++) {
    CtDouble d = p + 0.25 * k;
    if (t0 < d && d < t1 && distinct(d, t0) && distinct(d, t1)) {
      out[n++] = d;
    } else if (!ends) {
      out[n++] = t0;
      ends = true;
    }
  }
  if (ends) out[n++] = t1;
  *count = n;
  return ends ? CV_TRUE : CV_FALSE;
}

CtStatus im_box(ImClass c, CtPointer data, const CtDouble rect[4], CtFloat box[6]) {
  const auto *in = static_cast<const ImInstance *>(data);
  CtSurfPointFunc point = im_class_spec(c)->point;
  CtDouble us[5];
  CtNat32 nu;
  im_range_samples(in->u, in->v, rect[0], rect[1], us, &nu);
  const CtDouble vmin = rect[2], vmax = rect[3];
  Box b{box};
  CtDouble p[3];
  auto add = [&](CtDouble u, CtDouble v) {
    const CtDouble uv[2] = {u, v};
    point(data, uv, p);
    b.add(p);
  };
  switch (c) {
  case IM_DISK:
    add(us[0], vmax);
    if (std::fabs(vmax) >= kTiny)
      for (CtNat32 k = 1; k < nu; k++) add(us[k], vmax);
    for (CtNat32 k = 0; k < nu; k++) add(us[k], vmin);
    break;
  case IM_SPHERE:
  case IM_TORUS: {
    add(us[0], vmin);
    const CtDouble minus_w[3] = {-in->w[0], -in->w[1], -in->w[2]};
    for (CtNat32 k = 0; k < nu; k++) {
      CtDouble d[3], vs[5];
      CtNat32 nv;
      radial(in, us[k], d);
      if (c == IM_SPHERE) {
        im_range_samples(minus_w, d, vmin / 2, vmax / 2, vs, &nv);
        for (CtNat32 j = 0; j < nv; j++) add(us[k], 2 * vs[j]);
      } else {
        im_range_samples(d, in->w, vmin, vmax, vs, &nv);
        for (CtNat32 j = 0; j < nv; j++) add(us[k], vs[j]);
      }
    }
    break;
  }
  default: /* Cylinder and Cone */
    for (CtNat32 k = 0; k < nu; k++) add(us[k], vmin);
    for (CtNat32 k = 0; k < nu; k++) add(us[k], vmax);
    break;
  }
  b.write();
  return 0;
}
