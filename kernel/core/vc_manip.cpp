/* vc_manip.cpp - interactive moves of a pinhole camera: orbit, pan,
 * track, roll, zoom, move, fit and the switch between perspective and
 * orthographic projection.
 *
 * Every move loads the camera into a working copy in doubles, changes it
 * and stores it back, marking the view dirty; a move that fails stores
 * nothing. Notation: e is the unit vector from the look-at point towards
 * the eye and dist the eye's distance. Orbit and pan turn a direction q
 * first about the up vector (azimuth), then about the side vector
 * (elevation); with fixed orbit on, the elevation stops 0.01 radians short
 * of either pole so that up never lines up with the view axis. */
#include <math.h>

#include "ss_data.h"
#include "vc_vars.h"
#include "interp/ss_journ.h"

namespace {

constexpr CtDouble kTiny = 0.00001;
constexpr CtDouble kDegrees = 0.017453292519943295;
constexpr CtDouble kRadiansToDegrees = 57.29577951308232;
constexpr CtDouble kMinAngle = 0.001745329252, kMaxAngle = 3.124139361;
constexpr CtDouble kMinZoomAngle = 0.0017453292, kMaxZoomAngle = 3.1241393;
constexpr CtDouble kSixtyDegrees = 1.0471976;
constexpr CtDouble kSin30 = 0.5, kTan30 = 0.5773502691896258;
constexpr CtDouble kPoleMin = 0.01, kPoleMax = 3.131592654;
constexpr CtDouble kClosestEye = 0.001;

struct V3 {
  CtDouble x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
V3 operator*(CtDouble k, V3 a) { return {k * a.x, k * a.y, k * a.z}; }
CtDouble dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
CtDouble length(V3 a) { return sqrt(dot(a, a)); }
V3 normalise(V3 a) {
  CtDouble l = length(a);
  return l > 0 ? (1.0 / l) * a : a;
}
V3 load3(const CtFloat *p) { return {p[0], p[1], p[2]}; }
void store3(CtFloat *p, V3 a) {
  p[0] = (CtFloat)a.x;
  p[1] = (CtFloat)a.y;
  p[2] = (CtFloat)a.z;
}

/* The working copy of a pinhole camera. */
struct Camera {
  /* Holder rule: the kernel's own (one call). */
  struct VcView *record;
  V3 from, to, up;
  CtProj projection;
  CtDouble angle; /* perspective: radians; orthographic: the width */
  CtDouble near_d;
};

CtStatus load(CtView view, Camera *c) {
  struct VcView *r = vc_data(view);
  if (!r) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (r->camera_type != CV_CAMERA_PINHOLE) return CV_STATUS_WARNING_ARGUMENT;
  const VcPinhole *p = &r->camera.pinhole;
  c->record = r;
  c->from = load3(p->from);
  c->to = load3(p->to);
  c->up = load3(p->up);
  c->projection = p->projection;
  c->near_d = r->near_set;
  if (p->projection == CV_PROJ_PERSPECTIVE)
    c->angle = fmin(fmax((CtDouble)p->radians, kMinAngle), kMaxAngle);
  else
    c->angle = p->angle;
  return 0;
}

CtStatus store(const Camera *c) {
  struct VcView *r = c->record;
  if (r->camera_type != CV_CAMERA_PINHOLE) return CV_STATUS_WARNING_ARGUMENT;
  VcPinhole *p = &r->camera.pinhole;
  p->projection = c->projection;
  store3(p->from, c->from);
  store3(p->to, c->to);
  store3(p->up, c->up);
  if (c->projection == CV_PROJ_PERSPECTIVE) {
    p->angle = (CtFloat)(c->angle * kRadiansToDegrees);
    p->radians = (CtFloat)c->angle;
  } else {
    p->angle = (CtFloat)c->angle;
    p->radians = (CtFloat)(c->angle * kDegrees);
  }
  r->dirty = 1;
  return 0;
}

/* The camera's frame: e, dist, the unit side vector up x e, the up vector
 * used for turning (unit), and for track and roll the camera's own up
 * made perpendicular to the view axis. */
struct Frame {
  V3 e, side, up, up_view, forward;
  CtDouble dist;
};

CtStatus frame(const Camera *c, Frame *f) {
  V3 d = c->from - c->to;
  f->dist = length(d);
  if (f->dist < kTiny) return CV_STATUS_WARNING_ARGUMENT;
  f->e = (1.0 / f->dist) * d;
  V3 side = cross(c->up, f->e);
  CtDouble len = length(side);
  if (len < kTiny) return CV_STATUS_WARNING_ARGUMENT;
  if (fabs(len - 1.0) <= (len + 2.0) * kTiny) {
    f->side = side;
    f->up_view = c->up;
  } else {
    f->side = (1.0 / len) * side;
    f->up_view = normalise(cross(f->e, f->side));
  }
  /* Turning decomposes q into its parts along up and along the horizontal
   * forward vector, which needs both of unit length. */
  f->up = normalise(c->up);
  f->forward = cross(f->side, f->up);
  return 0;
}

/* Turns q about up by alpha, then about the side s by beta (radians). */
void rotate(V3 *q, V3 h, V3 *s, V3 up, CtDouble alpha, CtDouble beta, bool fixed_orbit) {
  if (fabs(alpha) >= kTiny) {
    V3 h_old = h;
    h = sin(alpha) * *s + cos(alpha) * h;
    *q = dot(up, *q) * up + dot(h_old, *q) * h;
    if (fabs(beta) >= kTiny) *s = cross(up, h);
  }
  if (fabs(beta) >= kTiny) {
    if (fixed_orbit) {
      CtDouble a = acos(fmin(fmax(dot(*q, up), -1.0), 1.0));
      if (a - beta < kPoleMin) beta = a - kPoleMin;
      if (a - beta > kPoleMax) beta = a - kPoleMax;
    }
    *q = cos(beta) * *q + sin(beta) * cross(*q, *s);
  }
}

bool fixed_orbit() { return (vc_state->manip_flags & VC_MANIP_FIXED_ORBIT) != 0; }

/* Orbit (eye around the look-at point) and pan (look-at point around the
 * eye) differ only in the signs of the frame and which end moves. */
CtStatus turn(CtView view, CtDouble azimuth, CtDouble elevation, bool pan) {
  Camera c;
  Frame f;
  CtStatus status = load(view, &c);
  if (status) return status;
  if ((status = frame(&c, &f)) != 0) return status;
  CtDouble alpha = azimuth * kDegrees, beta = elevation * kDegrees;
  V3 q = pan ? -f.e : f.e, h = pan ? -f.forward : f.forward, s = pan ? -f.side : f.side;
  rotate(&q, h, &s, f.up, pan ? -alpha : alpha, beta, fixed_orbit());
  if (pan)
    c.to = c.from + f.dist * q;
  else
    c.from = c.to + f.dist * q;
  if (fabs(beta) >= kTiny && !fixed_orbit()) c.up = normalise(cross(q, s));
  return store(&c);
}

} // namespace

CtStatus CvViewOrbit(CtView view, CtDouble azimuth, CtDouble elevation) {
  if (CtStatus s = vc_check_change(view, "CvViewOrbit")) return s;
  if (CtStatus s = ss_finite("CvViewOrbit", {azimuth, elevation})) return s;
  return turn(view, azimuth, elevation, false);
}

CtStatus CvViewPan(CtView view, CtDouble azimuth, CtDouble elevation) {
  if (CtStatus s = vc_check_change(view, "CvViewPan")) return s;
  if (CtStatus s = ss_finite("CvViewPan", {azimuth, elevation})) return s;
  return turn(view, azimuth, elevation, true);
}

CtStatus CvViewTrack(CtView view, CtDouble side, CtDouble up, CtDouble forward) {
  if (CtStatus s = vc_check_change(view, "CvViewTrack")) return s;
  if (CtStatus s = ss_finite("CvViewTrack", {side, up, forward})) return s;
  Camera c;
  Frame f;
  CtStatus status = load(view, &c);
  if (status) return status;
  if ((status = frame(&c, &f)) != 0) return status;
  V3 offset = side * f.side + up * f.up_view - forward * f.e;
  c.from = c.from + offset;
  c.to = c.to + offset;
  return store(&c);
}

CtStatus CvViewRoll(CtView view, CtDouble angle) {
  if (CtStatus s = vc_check_change(view, "CvViewRoll")) return s;
  if (CtStatus s = ss_finite("CvViewRoll", {angle})) return s;
  Camera c;
  Frame f;
  CtStatus status = load(view, &c);
  if (status) return status;
  if ((status = frame(&c, &f)) != 0) return status;
  CtDouble a = angle * kDegrees;
  c.up = normalise(cos(a) * f.up_view + sin(a) * f.side);
  return store(&c);
}

CtStatus CvViewZoom(CtView view, CtDouble factor) {
  if (CtStatus s = vc_check_change(view, "CvViewZoom")) return s;
  if (CtStatus s = ss_finite("CvViewZoom", {factor})) return s;
  if (!(fabs(factor) >= kTiny)) return CV_STATUS_WARNING_ARGUMENT;
  Camera c;
  CtStatus status = load(view, &c);
  if (status) return status;
  if (c.projection == CV_PROJ_PERSPECTIVE)
    c.angle =
        fmin(fmax(2.0 * atan(tan(c.angle / 2.0) / fabs(factor)), kMinZoomAngle), kMaxZoomAngle);
  else
    c.angle /= fabs(factor);
  return store(&c);
}

/* A factor of 0 would put the eye on the look-at point, which has no
 * direction to rescale: it is refused like a zero zoom. */
CtStatus CvViewMove(CtView view, CtDouble factor) {
  if (CtStatus s = vc_check_change(view, "CvViewMove")) return s;
  if (CtStatus s = ss_finite("CvViewMove", {factor})) return s;
  Camera c;
  CtStatus status = load(view, &c);
  if (status) return status;
  if (factor == 0.0 || !isfinite(factor)) return CV_STATUS_WARNING_ARGUMENT;
  V3 d = c.from - c.to;
  CtDouble dist = length(d);
  if (dist < kTiny) return CV_STATUS_WARNING_ARGUMENT;
  V3 v = factor * d;
  if (fabs(factor) * dist < kClosestEye) v = (kClosestEye / length(v)) * v;
  c.from = c.to + v;
  return store(&c);
}

CtStatus CvViewFit(CtView view, CtFloat *bounds) {
  if (CtStatus s = vc_check_change(view, "CvViewFit")) return s;
  if (CtStatus s = ss_finite_floats("CvViewFit", bounds, 6)) return s;
  Camera c;
  CtStatus status = load(view, &c);
  if (status) return status;
  CtBounds b;
  if (bounds) {
    b = {bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5]};
  } else {
    status = CvBoundsGet(&b);
    if (status & 0x02u) return status;
  }
  V3 d = c.from - c.to;
  V3 direction = length(d) < kTiny ? normalise({3, 2, 4}) : normalise(d);
  V3 lo = {b.xmin, b.ymin, b.zmin}, hi = {b.xmax, b.ymax, b.zmax};
  CtDouble r = 0.5 * length(hi - lo);
  c.to = 0.5 * (lo + hi);
  /* A sphere of radius r at distance 2 r fills a 60-degree view. */
  c.from = c.to + (r / kSin30) * direction;
  c.angle = c.projection == CV_PROJ_PERSPECTIVE ? kSixtyDegrees : 2.0 * r;
  return store(&c);
}

/* Switching keeps the visible extent: perspective to orthographic takes the
 * extent at the near distance as the width; orthographic to perspective
 * moves the eye back until a 60-degree view shows the width at the near
 * distance. */
SS_JOURNALLED(CtStatus, CvViewSetProjection, (CtView view, CtProj projection), view, projection) {
  if (CtStatus s = vc_check_change(view, "CvViewSetProjection")) return s;
  Camera c;
  CtStatus status = load(view, &c);
  if (status) return status;
  if (projection == c.projection) return 0;
  if (projection != CV_PROJ_PERSPECTIVE && projection != CV_PROJ_ORTHOGRAPHIC)
    return CV_STATUS_WARNING_ARGUMENT;
  if (c.projection != CV_PROJ_PERSPECTIVE && c.projection != CV_PROJ_ORTHOGRAPHIC)
    return CV_STATUS_WARNING_ARGUMENT;
  if (vc_state->manip_flags & VC_MANIP_AUTO_CLIP) {
    CvViewAutoClipping(view);
    c.near_d = c.record->near_set;
  }
  if (projection == CV_PROJ_PERSPECTIVE) {
    V3 d = c.from - c.to;
    CtDouble dist = length(d);
    if (dist >= kTiny) {
      CtDouble back = c.angle / (2.0 * kTan30) - c.near_d;
      c.from = c.from + back * ((1.0 / dist) * d);
    }
    c.projection = CV_PROJ_PERSPECTIVE;
    c.angle = kSixtyDegrees;
    return store(&c);
  }
  c.angle = 2.0 * c.near_d * tan(c.angle / 2.0);
  c.projection = CV_PROJ_ORTHOGRAPHIC;
  return store(&c);
}
