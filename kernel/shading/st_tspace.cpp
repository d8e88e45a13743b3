/* st_tspace.cpp - the texture-space shaders of the standard library:
 * "z plane", "y plane" and "x plane" (s and t along two axes), "arbitrary
 * plane" (along a plane's own frame), "cylindrical" (around and along an
 * axis) and "spherical" (longitude and latitude around a centre). Each
 * writes s, t, the unit directions in which they grow and the length in
 * space of one unit of each. Frames are built in parameters-changed;
 * degenerate parameters fall back to fixed directions, zero scales to 1. */
#include <cmath>

#include "si_compiled.h"
#include "st_shaders.h"
#include "st_tspace.h"

// Maps a point in space to the texture coordinates s and t, together with the directions and
// lengths that tell how they vary. Work is split in two: a changed function turns the user's
// parameters into reciprocals, scales and unit vectors stored in the instance, and an evaluate
// function takes the point relative to an origin, projects it on those vectors and writes through
// the pointers of StTextureOut. Evaluation reads derived fields without checking them, so the
// changed function must have run after the last parameter edit. The small vector helpers serve
// both halves, and the plane mapping, the zero-scale rule and the perpendicular are also exported.
#define ST_TWO_PI 6.2831855f
#define ST_PI 3.1415927f

static CtFloat st_dot(const CtVector &a, const CtVector &b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
static CtVector st_cross(const CtVector &a, const CtVector &b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
static CtFloat st_length(const CtVector &a) { return std::sqrt(st_dot(a, a)); }
static CtVector st_scaled(const CtVector &a, CtFloat k) { return {a.x * k, a.y * k, a.z * k}; }
// A zero vector comes back unchanged instead of being divided by zero, so callers that need a true
// unit vector test the length first.
static CtVector st_unit(const CtVector &a) {
  CtFloat l = st_length(a);
  return l > 0 ? st_scaled(a, 1 / l) : a;
}
static CtVector st_minus(const CtPoint &a, const CtPoint &b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
/* v normalised, or the z axis when it is shorter than 0.001. */
static CtVector st_axis(const CtVector &v) {
  CtFloat l = st_length(v);
  return l >= 0.001f ? st_scaled(v, 1 / l) : CtVector{0, 0, 1};
}
/* The angle of arccos c, held to [0, pi]. */
static CtFloat st_angle(CtFloat c) { return c >= 1 ? 0 : c <= -1 ? ST_PI : std::acos(c); }
/* v's height along the unit axis n; *across takes the rest of v. */
static CtFloat st_split(const CtVector &v, const CtVector &n, CtVector *across) {
  // The height is a true distance, and the remainder truly perpendicular, only if n has length 1;
  // the callers normalise it beforehand.
  CtFloat h = st_dot(v, n);
  *across = {v.x - n.x * h, v.y - n.y * h, v.z - n.z * h};
  return h;
}
/* The angle about an axis from R to the unit direction u across it, in
 * [0, 2 pi): the far way round when v, the point's offset, lies away from
 * V. */
static CtFloat st_turn(const CtVector &u, const CtVector &v, const CtVector &R, const CtVector &V) {
  // The arccosine alone cannot tell the two sides of R apart, since it covers half a turn; the
  // sign of v along V settles which side is meant. For u = -V the arccosine is pi/2, v points away
  // from V, and the result is 3 pi/2.
  CtFloat phi = st_angle(st_dot(u, R));
  return st_dot(v, V) > 0 ? phi : ST_TWO_PI - phi;
}

CtVector st_perpendicular(const CtVector &n) {
  // Both candidates have a zero dot product with n by construction, even when n.x is small but not
  // zero. The second is needed because the first shrinks to nothing near the z axis: n = (0, 0, 1)
  // gives (-1, 0, 0).
  CtVector p = std::fabs(n.x) >= 0.001f || std::fabs(n.y) >= 0.001f ? CtVector{-n.y, n.x, 0}
                                                                    : CtVector{-n.z, 0, n.x};
  return st_unit(p);
}

// Negative scales pass through with their sign; only zero is replaced, so that callers can take
// the reciprocal.
CtFloat st_plane_scale(CtFloat scale) { return scale == 0 ? 1 : scale; }

void st_plane_map(const StTextureOut *out, StPlane plane, const CtPoint *p, CtFloat k, CtFloat sc) {
  switch (plane) {
  case ST_PLANE_Z:
    *out->s = k * p->x, *out->t = -k * p->y;
    **out->dPds = {1, 0, 0}, **out->dPdt = {0, -1, 0};
    break;
  case ST_PLANE_Y:
    *out->s = -k * p->x, *out->t = -k * p->z;
    **out->dPds = {-1, 0, 0}, **out->dPdt = {0, 0, -1};
    break;
  case ST_PLANE_X:
    *out->s = k * p->y, *out->t = -k * p->z;
    **out->dPds = {0, 1, 0}, **out->dPdt = {0, 0, -1};
    break;
  }
  *out->ds = sc;
  *out->dt = sc;
}

// Expands to six table entries for an instance type T, which must have an StTextureOut member
// called out. Each type lists P ahead of them.
#define ST_TEXTURE_GLOBALS(T)                                                                  \
  SI_GLOBAL_OF(T, out.s, "s"), SI_GLOBAL_OF(T, out.t, "t"), SI_GLOBAL_OF(T, out.dPds, "dPds"), \
      SI_GLOBAL_OF(T, out.dPdt, "dPdt"), SI_GLOBAL_OF(T, out.ds, "ds"),                        \
      SI_GLOBAL_OF(T, out.dt, "dt")

/* ---- x, y and z plane -------------------------------------------------------- */

typedef struct StPlaneSpace {
  SiInstanceHead head;
  CtFloat scale;
  // k is the reciprocal of sc, kept so that evaluation multiplies and does not divide.
  CtFloat sc, k; /* derived */
  CtPoint **P;
  StTextureOut out;
} StPlaneSpace;

static const SiParam st_plane_params[] = {SI_PARAM_FLOAT_OF(StPlaneSpace, scale, "scale", 1.0f)};
static const SiGlobalUse st_plane_globals[] = {SI_GLOBAL_OF(StPlaneSpace, P, "P"),
                                               ST_TEXTURE_GLOBALS(StPlaneSpace)};

// Evaluation reads sc and k but not scale, so a new scale has no effect until this has run.
static void st_plane_changed(void *data) {
  StPlaneSpace *d = (StPlaneSpace *)data;
  d->sc = st_plane_scale(d->scale);
  d->k = 1 / d->sc;
}

// Stamps out one evaluate function and one shader record per plane. The instance type, both tables
// and the changed function are shared; only the plane constant and the names differ, so an edit to
// StPlaneSpace affects all three shaders.
#define ST_PLANE_SHADER(var, reg, user, plane)                        \
  static void var##_evaluate(void *data) {                            \
    StPlaneSpace *d = (StPlaneSpace *)data;                           \
    st_plane_map(&d->out, plane, *d->P, d->k, d->sc);                 \
  }                                                                   \
  static const SiCompiledShader var = {reg,                           \
                                       user,                          \
                                       CV_SHADER_CLASS_TEXTURE_SPACE, \
                                       sizeof(StPlaneSpace),          \
                                       SI_TABLE(st_plane_params),     \
                                       SI_TABLE(st_plane_globals),    \
                                       CV_FALSE,                      \
                                       var##_evaluate,                \
                                       var##_evaluate,                \
                                       st_plane_changed,              \
                                       nullptr,                       \
                                       nullptr};

ST_PLANE_SHADER(st_z_plane, "cvh_z_plane_texture_space", "z plane", ST_PLANE_Z)
ST_PLANE_SHADER(st_y_plane, "cvh_y_plane_texture_space", "y plane", ST_PLANE_Y)
ST_PLANE_SHADER(st_x_plane, "cvh_x_plane_texture_space", "x plane", ST_PLANE_X)

SI_COMPILED_SHADER(cvh_z_plane_texture_space, st_z_plane)
SI_COMPILED_SHADER(cvh_y_plane_texture_space, st_y_plane)
SI_COMPILED_SHADER(cvh_x_plane_texture_space, st_x_plane)

/* ---- arbitrary plane ---------------------------------------------------------- */

typedef struct StArbitraryPlane {
  SiInstanceHead head;
  CtFloat scale, aspect;
  CtPoint origin;
  CtVector normal, up;
  // ks and kt turn distances along S and T into s and t; ds and dt are the inverse lengths, so the
  // pairs must be changed together.
  CtFloat ks, kt, ds, dt; /* derived */
  // Unit vectors at right angles to the normal and to each other.
  CtVector S, T;
  CtPoint **P;
  StTextureOut out;
} StArbitraryPlane;

static const SiParam st_arbitrary_params[] = {
    SI_PARAM_FLOAT_OF(StArbitraryPlane, scale, "scale", 1.0f),
    SI_PARAM_FLOAT_OF(StArbitraryPlane, aspect, "aspect ratio", 1.0f),
    SI_PARAM_POINT_OF(StArbitraryPlane, origin, "origin", 0, 0, 0),
    SI_PARAM_VECTOR_OF(StArbitraryPlane, normal, "normal vector", 0, 0, 1),
    SI_PARAM_VECTOR_OF(StArbitraryPlane, up, "up vector", 0, 1, 0)};
static const SiGlobalUse st_arbitrary_globals[] = {SI_GLOBAL_OF(StArbitraryPlane, P, "P"),
                                                   ST_TEXTURE_GLOBALS(StArbitraryPlane)};

static void st_arbitrary_changed(void *data) {
  StArbitraryPlane *d = (StArbitraryPlane *)data;
  // An aspect ratio within 0.001 of zero counts as 1, which keeps the division below finite; a
  // negative one keeps its sign.
  CtFloat a = std::fabs(d->aspect) >= 0.001f ? d->aspect : 1;
  if (d->scale != 0) {
    // Scale 2 with aspect ratio 0.5 gives ks = 0.5, kt = 1, ds = 2 and dt = 1.
    d->ks = 1 / d->scale, d->kt = 1 / (d->scale * a);
    d->ds = d->scale, d->dt = a * d->scale;
  } else {
    // With a zero scale the aspect ratio is dropped as well, and both directions get unit scale.
    d->ks = d->kt = d->ds = d->dt = 1;
  }
  // The normal is left at its own length here, since only its direction matters to the results,
  // which are normalised below.
  CtVector n = st_length(d->normal) >= 0.001f ? d->normal : CtVector{0, 0, 1};
  // With the default up (0, 1, 0) and normal (0, 0, 1) this gives S = (1, 0, 0) and T = (0, -1,
  // 0), the same directions as the z plane.
  CtVector S = st_cross(d->up, n);
  // The cross product vanishes when up is zero or parallel to the normal; a perpendicular of n
  // then stands in, so S still lies in the plane.
  d->S = st_length(S) < 0.001f ? st_perpendicular(n) : st_unit(S);
  d->T = st_unit(st_cross(d->S, n));
}

// The distance of the point from the plane drops out, because S and T are both perpendicular to
// the normal.
static void st_arbitrary_evaluate(void *data) {
  StArbitraryPlane *d = (StArbitraryPlane *)data;
  CtVector v = st_minus(**d->P, d->origin);
  *d->out.s = d->ks * st_dot(v, d->S);
  *d->out.t = d->kt * st_dot(v, d->T);
  **d->out.dPds = d->S;
  **d->out.dPdt = d->T;
  *d->out.ds = d->ds;
  *d->out.dt = d->dt;
}

static const SiCompiledShader st_arbitrary = {"cvh_arbitrary_plane_texture_spa",
                                              "arbitrary plane",
                                              CV_SHADER_CLASS_TEXTURE_SPACE,
                                              sizeof(StArbitraryPlane),
                                              SI_TABLE(st_arbitrary_params),
                                              SI_TABLE(st_arbitrary_globals),
                                              CV_FALSE,
                                              st_arbitrary_evaluate,
                                              st_arbitrary_evaluate,
                                              st_arbitrary_changed,
                                              nullptr,
                                              nullptr};

SI_COMPILED_SHADER(cvh_arbitrary_plane_texture_spa, st_arbitrary)

/* ---- cylindrical -------------------------------------------------------------- */

typedef struct StCylindrical {
  SiInstanceHead head;
  CtFloat around, along;
  CtPoint centre;
  CtVector axis;
  CtPoint origin;
  // ar is the arc length of one unit of s at distance 1 from the axis and kr its reciprocal per
  // radian; sa and ka play the same parts along the axis.
  CtFloat ar, kr, sa, ka; /* derived */
  // The origin projected on the axis, from which heights are measured, so t is 0 level with the
  // origin.
  CtPoint F;
  // n runs along the axis, R points from it to the origin where s starts, and V lies a quarter
  // turn on.
  CtVector n, R, V;
  CtPoint **P;
  StTextureOut out;
} StCylindrical;

static const SiParam st_cylindrical_params[] = {
    SI_PARAM_FLOAT_OF(StCylindrical, around, "scale around axis", 1.0f),
    SI_PARAM_FLOAT_OF(StCylindrical, along, "scale along axis", 1.0f),
    SI_PARAM_POINT_OF(StCylindrical, centre, "centre point", 0, 0, 0),
    SI_PARAM_VECTOR_OF(StCylindrical, axis, "axis direction", 0, 0, 1),
    SI_PARAM_POINT_OF(StCylindrical, origin, "origin", 1, 0, 0)};
static const SiGlobalUse st_cylindrical_globals[] = {SI_GLOBAL_OF(StCylindrical, P, "P"),
                                                     ST_TEXTURE_GLOBALS(StCylindrical)};

static void st_cylindrical_changed(void *data) {
  StCylindrical *d = (StCylindrical *)data;
  // With a scale of 1 a full turn spans one unit of s; with 2 it spans half a unit. Magnitudes
  // under 0.001 are treated as 1.
  if (std::fabs(d->around) >= 0.001f) {
    d->ar = ST_TWO_PI * d->around;
    d->kr = 1 / d->ar;
  } else {
    d->ar = ST_TWO_PI;
    d->kr = 0.15915494f;
  }
  // Only an exact zero is replaced here, unlike the scale around the axis, which has a tolerance.
  d->sa = d->along != 0 ? d->along : 1;
  d->ka = 1 / d->sa;
  // Has to come first: the projection that finds F and the split done in evaluation both rely on n
  // having unit length.
  d->n = st_axis(d->axis);
  CtFloat foot = st_dot(st_minus(d->origin, d->centre), d->n);
  d->F = {d->centre.x + d->n.x * foot, d->centre.y + d->n.y * foot, d->centre.z + d->n.z * foot};
  // Measured from F and not from the centre, R has no part along the axis. It vanishes when the
  // origin lies on the axis, and then an arbitrary perpendicular marks where s starts.
  CtVector R = st_minus(d->origin, d->F);
  d->R = st_length(R) < 0.001f ? st_perpendicular(d->n) : st_unit(R);
  d->V = st_unit(st_cross(d->n, d->R));
}

static void st_cylindrical_evaluate(void *data) {
  StCylindrical *d = (StCylindrical *)data;
  CtVector v = st_minus(**d->P, d->F), q;
  // h is the height above F and feeds t, while q points straight out from the axis and feeds s. As
  // t is -h divided by the scale, it grows against the axis: h = 3 with scale 1.5 gives t = -2.
  CtFloat h = st_split(v, d->n, &q);
  CtFloat m = st_length(q);
  // On the axis itself q has no direction and so no angle; the test also guards the division by m.
  if (m > 0.001f) {
    CtVector u = st_scaled(q, 1 / m);
    *d->out.s = d->kr * st_turn(u, v, d->R, d->V);
    **d->out.dPds = st_unit(st_cross(d->n, u));
    *d->out.ds = d->ar * m;
  } else {
    *d->out.s = 0;
    **d->out.dPds = d->V;
  }
  *d->out.t = -d->ka * h;
  **d->out.dPdt = {-d->n.x, -d->n.y, -d->n.z};
  *d->out.dt = d->sa;
}

static const SiCompiledShader st_cylindrical = {"cvh_cylindrical_texture_space",
                                                "cylindrical",
                                                CV_SHADER_CLASS_TEXTURE_SPACE,
                                                sizeof(StCylindrical),
                                                SI_TABLE(st_cylindrical_params),
                                                SI_TABLE(st_cylindrical_globals),
                                                CV_FALSE,
                                                st_cylindrical_evaluate,
                                                st_cylindrical_evaluate,
                                                st_cylindrical_changed,
                                                nullptr,
                                                nullptr};

SI_COMPILED_SHADER(cvh_cylindrical_texture_space, st_cylindrical)

/* ---- spherical ---------------------------------------------------------------- */

typedef struct StSpherical {
  SiInstanceHead head;
  CtFloat latitude, longitude;
  CtPoint centre, origin;
  CtVector axis;
  // al and kl belong to s, the angle around the pole, and are fed by the latitude scale; ao and ko
  // belong to t, the angle from pole to pole, and are fed by the longitude scale.
  CtFloat al, kl, ao, ko; /* derived */
  // R points from the centre to the origin, W is the pole, and V completes the right-angled frame.
  CtVector R, V, W;
  CtPoint **P;
  StTextureOut out;
} StSpherical;

static const SiParam st_spherical_params[] = {
    SI_PARAM_FLOAT_OF(StSpherical, latitude, "latitude scale", 1.0f),
    SI_PARAM_FLOAT_OF(StSpherical, longitude, "longitude scale", 1.0f),
    SI_PARAM_POINT_OF(StSpherical, centre, "centre point", 0, 0, 0),
    SI_PARAM_POINT_OF(StSpherical, origin, "origin", 1, 0, 0),
    SI_PARAM_VECTOR_OF(StSpherical, axis, "axis direction", 0, 0, 1)};
static const SiGlobalUse st_spherical_globals[] = {SI_GLOBAL_OF(StSpherical, P, "P"),
                                                   ST_TEXTURE_GLOBALS(StSpherical)};

static void st_spherical_changed(void *data) {
  StSpherical *d = (StSpherical *)data;
  // A full turn is 2 pi, so scale 1 gives one unit of s around the sphere; the angle between the
  // poles is only pi, hence the different constant for t below.
  if (d->latitude != 0) {
    d->al = ST_TWO_PI * d->latitude;
    d->kl = 1 / d->al;
  } else {
    d->al = ST_TWO_PI;
    d->kl = 0.15915494f;
  }
  if (d->longitude != 0) {
    d->ao = ST_PI * d->longitude;
    d->ko = 1 / d->ao;
  } else {
    d->ao = ST_PI;
    d->ko = 0.31830987f;
  }
  CtVector n = st_axis(d->axis);
  CtVector R = st_minus(d->origin, d->centre);
  // R is taken as given and not flattened against the axis, so it is the pole that yields when the
  // two are not perpendicular.
  d->R = st_length(R) < 0.001f ? st_perpendicular(n) : st_unit(R);
  CtVector V = st_cross(n, d->R);
  // V vanishes when the origin lies on the axis through the centre; any perpendicular of n then
  // serves, as R is parallel to n.
  d->V = st_length(V) < 0.001f ? st_perpendicular(n) : st_unit(V);
  // Equals n if the origin direction is perpendicular to the axis, and is otherwise tilted to stay
  // perpendicular to R: axis (0, 0, 1) and R along (1, 0, 1) give a W along (-1, 0, 1).
  d->W = st_unit(st_cross(d->R, d->V));
}

static void st_spherical_evaluate(void *data) {
  StSpherical *d = (StSpherical *)data;
  CtVector v = st_minus(**d->P, d->centre), q;
  // Split along W and not the axis parameter, since W is the pole actually in use.
  CtFloat h = st_split(v, d->W, &q);
  CtFloat m = st_length(q);
  if (m <= 0.001f) { /* on the pole line */
    *d->out.s = *d->out.t = 0;
    **d->out.dPds = d->V;
    **d->out.dPdt = d->W;
    *d->out.ds = *d->out.dt = 1;
    // Leaving here keeps m, and r which is at least as long, above zero for the divisions that
    // follow.
    return;
  }
  *d->out.s = d->kl * st_turn(st_scaled(q, 1 / m), v, d->R, d->V);
  // At longitude scale 1, t is 0 at the pole -W where h = -r, -0.5 on the equator and -1 at the
  // pole +W.
  CtFloat r = st_length(v);
  *d->out.t = -d->ko * st_angle(-h / r);
  // Tangent to the circle of latitude; its cross product with v then gives the direction towards
  // -W in which t grows. One unit of s spans the circle of radius m, one unit of t a half circle
  // of radius r, both times their scales.
  CtVector dPds = st_unit(st_cross(d->W, v));
  **d->out.dPds = dPds;
  **d->out.dPdt = st_unit(st_cross(dPds, v));
  *d->out.ds = d->al * m;
  *d->out.dt = d->ao * r;
}

static const SiCompiledShader st_spherical = {"cvh_spherical_texture_space",
                                              "spherical",
                                              CV_SHADER_CLASS_TEXTURE_SPACE,
                                              sizeof(StSpherical),
                                              SI_TABLE(st_spherical_params),
                                              SI_TABLE(st_spherical_globals),
                                              CV_FALSE,
                                              st_spherical_evaluate,
                                              st_spherical_evaluate,
                                              st_spherical_changed,
                                              nullptr,
                                              nullptr};

SI_COMPILED_SHADER(cvh_spherical_texture_space, st_spherical)
