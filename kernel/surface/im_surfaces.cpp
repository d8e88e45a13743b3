/* im_surfaces.cpp - the formulas of the seven implicit surfaces: point,
 * unit normal (negated for a reversed instance) and first derivatives.
 *
 * D(u) = cos(2 pi u) U + sin(2 pi u) V is the radial direction at turn u,
 * E(u) = -sin(2 pi u) U + cos(2 pi u) V its derivative direction. */
#include <cmath>
#include <cstdint>
#include <cstring>

#include "im_vars.h"

namespace {

constexpr CtDouble kPi = 3.141592653589793;
constexpr CtDouble kTwoPi = 6.283185307179586;

/* The sine and cosine of the angles last asked for, found by the angle's
 * bits: a faceting evaluates a surface along the few parameter lines its
 * cells share (the sides of neighbours, the middles a split makes again),
 * and the point, normal and derivatives at one place ask for the same
 * angles. An entry holds the angle's exact bits, so a hit gives what the
 * library gives. */
struct Turn {
  std::uint64_t bits = 0; /* +0: sine +0, cosine 1 */
  CtDouble s = 0, c = 1;
};
constexpr int kTurnBits = 9;
Turn g_turns[1 << kTurnBits];

void sin_cos(CtDouble angle, CtDouble *s, CtDouble *c) {
  std::uint64_t bits;
  std::memcpy(&bits, &angle, sizeof bits);
  Turn &t = g_turns[(bits * 0x9e3779b97f4a7c15ull) >> (64 - kTurnBits)];
  if (t.bits != bits) {
    t.bits = bits;
    t.s = std::sin(angle);
    t.c = std::cos(angle);
  }
  *s = t.s;
  *c = t.c;
}

struct Vec {
  CtDouble x, y, z;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(CtDouble s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
Vec load(const CtDouble a[3]) { return {a[0], a[1], a[2]}; }
void store(Vec a, CtDouble out[3]) {
  out[0] = a.x;
  out[1] = a.y;
  out[2] = a.z;
}

/* The frame and the radial directions at one u. */
struct Local {
  const ImInstance *in;
  Vec o, w, d, e;
  Local(CtPointer data, CtDouble u) : in(static_cast<const ImInstance *>(data)) {
    o = load(in->o);
    w = load(in->w);
    CtDouble c, s;
    sin_cos(kTwoPi * u, &s, &c);
    Vec uu = load(in->u), vv = load(in->v);
    d = c * uu + s * vv;
    e = (-s) * uu + c * vv;
  }
};

void normal_out(const ImInstance *in, Vec n, CtDouble out[3]) {
  CtDouble k = 1.0 / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (in->reversed) k = -k;
  store(k * n, out);
}

/* ---- Sphere: v is a latitude in half turns, v = 0 the pole opposite W ---- */
CtStatus sphere_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]) {
  Local l(data, uv[0]);
  CtDouble r = l.in->param[0], s, c;
  sin_cos(kPi * uv[1], &s, &c);
  store(l.o + (r * s) * l.d + (-r * c) * l.w, p);
  return 0;
}
CtStatus sphere_normal(CtPointer data, const CtDouble uv[2], CtDouble n[3]) {
  Local l(data, uv[0]);
  CtDouble s, c;
  sin_cos(kPi * uv[1], &s, &c);
  normal_out(l.in, s * l.d + (-c) * l.w, n);
  return 0;
}
CtStatus sphere_derivs(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble pu[3],
                       CtDouble pv[3]) {
  Local l(data, uv[0]);
  CtDouble r = l.in->param[0], s, c;
  sin_cos(kPi * uv[1], &s, &c);
  store(l.o + (r * s) * l.d + (-r * c) * l.w, p);
  store((kTwoPi * r * s) * l.e, pu);
  store(kPi * ((r * c) * l.d + (r * s) * l.w), pv);
  return 0;
}

/* ---- Cylinder: v is the height along W ---- */
CtStatus cylinder_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]) {
  Local l(data, uv[0]);
  store(l.o + l.in->param[0] * l.d + uv[1] * l.w, p);
  return 0;
}
CtStatus cylinder_normal(CtPointer data, const CtDouble uv[2], CtDouble n[3]) {
  Local l(data, uv[0]);
  normal_out(l.in, l.d, n);
  return 0;
}
CtStatus cylinder_derivs(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble pu[3],
                         CtDouble pv[3]) {
  Local l(data, uv[0]);
  CtDouble r = l.in->param[0];
  store(l.o + r * l.d + uv[1] * l.w, p);
  store((kTwoPi * r) * l.e, pu);
  store(l.w, pv);
  return 0;
}

/* ---- Cone: apex at O, v the height along W, t = tan(half angle) ---- */
CtDouble cone_t(const ImInstance *in) { return in->param[1] / in->param[0]; }
CtStatus cone_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]) {
  Local l(data, uv[0]);
  store(l.o + uv[1] * (cone_t(l.in) * l.d + l.w), p);
  return 0;
}
CtStatus cone_normal(CtPointer data, const CtDouble uv[2], CtDouble n[3]) {
  Local l(data, uv[0]);
  normal_out(l.in, l.d + (-cone_t(l.in)) * l.w, n);
  return 0;
}
CtStatus cone_derivs(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble pu[3],
                     CtDouble pv[3]) {
  Local l(data, uv[0]);
  CtDouble t = cone_t(l.in);
  store(l.o + uv[1] * (t * l.d + l.w), p);
  store((kTwoPi * uv[1] * t) * l.e, pu);
  store(t * l.d + l.w, pv);
  return 0;
}

/* ---- Torus and Helix: v is the tube angle in turns ---- */
CtStatus torus_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]) {
  Local l(data, uv[0]);
  CtDouble a = l.in->param[0], b = l.in->param[1];
  CtDouble c, s;
  sin_cos(kTwoPi * uv[1], &s, &c);
  store(l.o + (b + a * c) * l.d + (a * s) * l.w, p);
  return 0;
}
CtStatus torus_normal(CtPointer data, const CtDouble uv[2], CtDouble n[3]) {
  Local l(data, uv[0]);
  CtDouble c, s;
  sin_cos(kTwoPi * uv[1], &s, &c);
  normal_out(l.in, c * l.d + s * l.w, n);
  return 0;
}
/* The helix is the torus climbing h along W per turn of u. */
template <bool Helix>
CtStatus tube_derivs(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble pu[3],
                     CtDouble pv[3]) {
  Local l(data, uv[0]);
  CtDouble a = l.in->param[0], b = l.in->param[1], h = Helix ? l.in->param[2] : 0.0;
  CtDouble c, s;
  sin_cos(kTwoPi * uv[1], &s, &c);
  store(l.o + (b + a * c) * l.d + (a * s + h * uv[0]) * l.w, p);
  store((kTwoPi * (b + a * c)) * l.e + h * l.w, pu);
  store(kTwoPi * ((-a * s) * l.d + (a * c) * l.w), pv);
  return 0;
}
CtStatus helix_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]) {
  Local l(data, uv[0]);
  CtDouble a = l.in->param[0], b = l.in->param[1], h = l.in->param[2];
  CtDouble c, s;
  sin_cos(kTwoPi * uv[1], &s, &c);
  store(l.o + (b + a * c) * l.d + (a * s + h * uv[0]) * l.w, p);
  return 0;
}

/* ---- Disk: v runs from the outer rim (0) to the inner rim (1) ---- */
CtDouble disk_radius(const ImInstance *in, CtDouble v) {
  return in->param[1] + (in->param[0] - in->param[1]) * v;
}
CtStatus disk_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]) {
  Local l(data, uv[0]);
  store(l.o + disk_radius(l.in, uv[1]) * l.d, p);
  return 0;
}
CtStatus disk_normal(CtPointer data, const CtDouble[2], CtDouble n[3]) {
  const auto *in = static_cast<const ImInstance *>(data);
  normal_out(in, load(in->w), n);
  return 0;
}
CtStatus disk_derivs(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble pu[3],
                     CtDouble pv[3]) {
  Local l(data, uv[0]);
  CtDouble r = disk_radius(l.in, uv[1]);
  store(l.o + r * l.d, p);
  store((kTwoPi * r) * l.e, pu);
  store((l.in->param[0] - l.in->param[1]) * l.d, pv);
  return 0;
}

/* ---- Paraboloid: radius^2 = a v, apex at O; not finite at v = 0 ---- */
CtStatus paraboloid_point(CtPointer data, const CtDouble uv[2], CtDouble p[3]) {
  Local l(data, uv[0]);
  store(l.o + std::sqrt(l.in->param[0] * uv[1]) * l.d + uv[1] * l.w, p);
  return 0;
}
CtStatus paraboloid_normal(CtPointer data, const CtDouble uv[2], CtDouble n[3]) {
  Local l(data, uv[0]);
  normal_out(l.in, (2 * std::sqrt(uv[1] / l.in->param[0])) * l.d + (-1.0) * l.w, n);
  return 0;
}
CtStatus paraboloid_derivs(CtPointer data, const CtDouble uv[2], CtDouble p[3], CtDouble pu[3],
                           CtDouble pv[3]) {
  Local l(data, uv[0]);
  CtDouble r = std::sqrt(l.in->param[0] * uv[1]);
  store(l.o + r * l.d + uv[1] * l.w, p);
  store((kTwoPi * r) * l.e, pu);
  store((r / (2 * uv[1])) * l.d + l.w, pv);
  return 0;
}

template <ImClass C>
CtStatus bounds(CtPointer data, const CtDouble rect[4], CtFloat box[6]) {
  return im_box(C, data, rect, box);
}

const ImClassSpec kSpecs[IM_CLASSES] = {
    {"Cylinder", 0x130001, IM_KIND_CYLINDER, cylinder_point, cylinder_normal, cylinder_derivs,
     bounds<IM_CYLINDER>},
    {"Sphere", 0x130002, IM_KIND_SPHERE, sphere_point, sphere_normal, sphere_derivs,
     bounds<IM_SPHERE>},
    {"Cone", 0x130003, IM_KIND_CONE, cone_point, cone_normal, cone_derivs, bounds<IM_CONE>},
    {"Torus", 0x130005, IM_KIND_TORUS, torus_point, torus_normal, tube_derivs<false>,
     bounds<IM_TORUS>},
    {"Helix", 0x130007, IM_KIND_HELIX, helix_point, nullptr, tube_derivs<true>, nullptr},
    {"Disk", 0x130006, IM_KIND_DISK, disk_point, disk_normal, disk_derivs, bounds<IM_DISK>},
    {"Paraboloid", 0x130004, IM_KIND_PARABOLOID, paraboloid_point, paraboloid_normal,
     paraboloid_derivs, nullptr},
};

} // namespace

const ImClassSpec *im_class_spec(ImClass c) { return &kSpecs[c]; }
