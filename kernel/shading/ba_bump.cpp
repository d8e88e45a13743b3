/* ba_bump.cpp - the procedural displacement shaders of the advanced
 * library. Each bends the shading normal N by a height field through the
 * bump built-ins, which sample the height three times per point: "wrapped
 * tread plate" (raised bars turned from cell to cell), "wrapped rough" and
 * "rough" (octaves of noise over (s, t) or the point), "wrapped knurl"
 * (soft-edged pyramids), "wrapped dimple" (spherical dents with blended
 * rims) and "casting" (rough noise with dents above a threshold).
 *
 * Everything the height functions need beyond the coordinates is worked
 * out by parameters-changed into the instance's "side" values, so heights
 * read only those; no shader allocates. */
#include <cmath>

#include "ba_bump.h"
#include "ba_pattern.h"
#include "ba_shaders.h"
#include "si_internal.h"

// Each shader here pairs a parameters-changed function with an evaluation and a height function.
// Parameters-changed turns the parameters into a coordinate factor f and the side values; the
// evaluation multiplies (s, t) or P by f and hands the height function, with the address of side,
// to a bump built-in that works on N. Parameters-changed must therefore run before an evaluation
// and again after a parameter edit, or the heights come from stale values. Heights depend on
// nothing but their arguments and side, so the built-in can call them at points other than the
// shaded one.
#define BA_MAX_OCTAVES 10

// Limits the noise calls per height sample. Zero or a negative detail passes through unchanged;
// the octave loops then do not run and the sum is 0.
static CtInt32 ba_octaves(CtInt32 detail) {
  return detail > BA_MAX_OCTAVES ? BA_MAX_OCTAVES : detail;
}

/* sum over i < n of |0.5 - noise(2^i x)| 0.5^i, in the plane or in space. */
static CtFloat ba_rough_sum2(CtDouble x, CtDouble y, CtInt32 n) {
  // The weights are not normalised: 3 octaves weigh 1 + 0.5 + 0.25 = 1.75, so more detail can also
  // raise the height.
  CtFloat sum = 0, w = 1;
  for (CtInt32 i = 0; i < n; i++, x *= 2, y *= 2, w *= 0.5f)
    sum += std::fabs(0.5f - si_noise2(x, y)) * w;
  return sum;
}
static CtFloat ba_rough_sum3(CtPoint q, CtInt32 n) {
  CtFloat sum = 0, w = 1;
  for (CtInt32 i = 0; i < n; i++, w *= 0.5f) {
    sum += std::fabs(0.5f - si_noise3(&q)) * w;
    // Doubled after the sample, so octave 0 uses the point as given; q is a copy, so the caller's
    // point keeps its value.
    q = {2 * q.x, 2 * q.y, 2 * q.z};
  }
  return sum;
}

/* ---- wrapped tread plate ------------------------------------------------------- */

static const SiParam ba_tread_params[] = {
    SI_PARAM_FLOAT_OF(BaTreadPlate, scale, "scale", 1.0f),
    SI_PARAM_FLOAT_OF(BaTreadPlate, radius, "radius", 0.4f),
    SI_PARAM_FLOAT_OF(BaTreadPlate, amplitude, "amplitude", 1.0f),
    SI_PARAM_FLOAT_OF(BaTreadPlate, blend, "blend", 0.2f)};
static const SiGlobalUse ba_tread_globals[] = {SI_GLOBAL_OF(BaTreadPlate, N, "N"),
                                               SI_GLOBAL_OF(BaTreadPlate, s, "s"),
                                               SI_GLOBAL_OF(BaTreadPlate, t, "t")};

static CtFloat ba_clamp01(CtFloat x) { return x < 0 ? 0 : x > 1 ? 1 : x; }

// A repeat of the pattern is 4 cells by 4, so 4 / scale makes it span scale units of s and t. c is
// the bar's half width, p the radius of its round top and g that of the fillet at its foot, with p
// + g = c. The defaults (radius 0.4, blend 0.2) give e = 0.6, p = 0.32, c = 0.4 and g = 0.08. The
// side initialiser is positional, so it must follow the field order of BaTreadSide.
static void ba_tread_changed(void *data) {
  BaTreadPlate *d = (BaTreadPlate *)data;
  d->f = 4 * ba_inv(d->scale);
  CtFloat c = ba_clamp01(d->radius), b = ba_clamp01(d->blend);
  CtFloat p = (1 - b) * c, g = b * c;
  d->side = {1 - c, p, c, c * c, g, g * g, d->amplitude, p * p};
}

// Four bars fill the 4 by 4 repeat, each centred on a cell corner and spread over the four cells
// around it, with neighbouring bars at right angles. A cell therefore computes a quarter of a bar:
// X runs along the bar from its middle, and Y is the distance from its axis.
CtFloat ba_tread_height(CtDouble x, CtDouble y, void *data) {
  const BaTreadSide *k = (const BaTreadSide *)data;
  CtFloat a = ba_wrap((CtFloat)x, 4), b = ba_wrap((CtFloat)y, 4);
  CtFloat fa = std::fmod(a, 1.0f), fb = std::fmod(b, 1.0f);
  int cell = 4 * ((int)a % 4) + (int)b % 4;
  /* Which way the bar of each of the 16 cells runs: (X, Y) from (fa, fb). */
  CtFloat X, Y;
  // Cells two columns and two rows apart share an orientation, so 16 cells need 8 cases. The point
  // (1.25, 2.3) is in cell 4 * 1 + 2 = 6, where X = 1 - 0.25 = 0.75 and Y = 0.3.
  switch (cell) {
  case 0:
  case 10: X = fa, Y = fb; break;
  case 1:
  case 11: X = 1 - fb, Y = fa; break;
  case 2:
  case 8: X = fb, Y = fa; break;
  case 3:
  case 9: X = fa, Y = 1 - fb; break;
  case 4:
  case 14: X = fb, Y = 1 - fa; break;
  case 5:
  case 15: X = 1 - fa, Y = 1 - fb; break;
  case 6:
  case 12: X = 1 - fa, Y = fb; break;
  default: X = 1 - fb, Y = 1 - fa; break; /* 7 and 13 */
  }
  // Beyond the half width the plate is flat; with radius 0, c is 0 and every point leaves here.
  if (Y >= k->c) return 0;
  CtFloat r2, r;
  // The bar is straight up to X = e, then ends in a circle of radius c about (e, 0), which just
  // reaches the cell border at X = 1 because e = 1 - c.
  if (X < k->e) {
    r2 = Y * Y, r = Y;
  } else {
    r2 = (X - k->e) * (X - k->e) + Y * Y;
    if (r2 > k->c2) return 0;
    r = std::sqrt(r2);
  }
  // The round top has height c on the axis (0.32 + 0.08 = 0.4 by default) and falls to g at r = p.
  if (r2 < k->p2) return (std::sqrt(k->p2 - r2) + k->g) * k->amplitude;
  // The concave foot gives g at r = p, meeting the top, and 0 at r = c, meeting the plate. At r =
  // 0.36 the defaults give rim = 0.0064 - 0.0016 = 0.0048 and a height of 0.08 - 0.069 = 0.011.
  CtFloat rim = k->g2 - (k->c - r) * (k->c - r);
  return (k->g - std::sqrt(rim > 0 ? rim : 0)) * k->amplitude;
}

static void ba_tread_evaluate(void *data) {
  BaTreadPlate *d = (BaTreadPlate *)data;
  si_displace_normal_st(*d->N, d->f * *d->s, d->f * *d->t, ba_tread_height, &d->side);
}

// One function fills both the plain and the full evaluation slot. The last two slots, init and
// release, are null because the record owns no resource. The first name is cut to 31 characters
// and must match the one given to SI_COMPILED_SHADER.
static const SiCompiledShader ba_tread = {"cvh_wrapped_tread_plate_displac",
                                          "wrapped tread plate",
                                          CV_SHADER_CLASS_DISPLACEMENT,
                                          sizeof(BaTreadPlate),
                                          SI_TABLE(ba_tread_params),
                                          SI_TABLE(ba_tread_globals),
                                          CV_FALSE,
                                          ba_tread_evaluate,
                                          ba_tread_evaluate,
                                          ba_tread_changed,
                                          nullptr,
                                          nullptr};

SI_COMPILED_SHADER(cvh_wrapped_tread_plate_displac, ba_tread)

/* ---- wrapped rough and rough ------------------------------------------------------ */

static const SiParam ba_rough_params[] = {SI_PARAM_FLOAT_OF(BaRough, scale, "scale", 1.0f),
                                          SI_PARAM_FLOAT_OF(BaRough, amplitude, "amplitude", 0.1f),
                                          SI_PARAM_INT_OF(BaRough, detail, "detail", 3),
                                          SI_PARAM_INT_OF(BaRough, sharpness, "sharpness", 1)};
static const SiGlobalUse ba_wrapped_rough_globals[] = {
    SI_GLOBAL_OF(BaRough, N, "N"), SI_GLOBAL_OF(BaRough, s, "s"), SI_GLOBAL_OF(BaRough, t, "t")};
static const SiGlobalUse ba_rough_globals[] = {SI_GLOBAL_OF(BaRough, P, "P"),
                                               SI_GLOBAL_OF(BaRough, N, "N")};

// Serves both rough shaders. A scale closer to zero than 0.0001 gets 100000, the value of 10 /
// 0.0001, which avoids a division by zero. The default amplitude 0.1 becomes 0.5 in side.
static void ba_rough_changed(void *data) {
  BaRough *d = (BaRough *)data;
  d->f = std::fabs(d->scale) >= 0.0001f ? 10 / d->scale : 100000.0f;
  d->side = {ba_octaves(d->detail), d->sharpness, d->amplitude * 5};
}

// Returns amplitude * sum^sharpness; a sharpness of 1 or less leaves the sum to the first power.
// With sum 0.5, sharpness 3 and side amplitude 0.5, the height is 0.5 * 0.125 = 0.0625.
static CtFloat ba_sharpened(const BaRoughSide *k, CtFloat sum) {
  CtFloat h = k->amplitude * sum;
  for (CtInt32 i = 1; i < k->sharpness; i++) h *= sum;
  return h;
}

CtFloat ba_wrapped_rough_height(CtDouble x, CtDouble y, void *data) {
  const BaRoughSide *k = (const BaRoughSide *)data;
  return ba_sharpened(k, ba_rough_sum2(x, y, k->octaves));
}

CtFloat ba_rough_height(const CtPoint *p, void *data) {
  const BaRoughSide *k = (const BaRoughSide *)data;
  return ba_sharpened(k, ba_rough_sum3(*p, k->octaves));
}

static void ba_wrapped_rough_evaluate(void *data) {
  BaRough *d = (BaRough *)data;
  si_displace_normal_st(*d->N, d->f * *d->s, d->f * *d->t, ba_wrapped_rough_height, &d->side);
}

static void ba_rough_evaluate(void *data) {
  BaRough *d = (BaRough *)data;
  const CtPoint *p = *d->P;
  CtPoint q = {d->f * p->x, d->f * p->y, d->f * p->z};
  si_displace_normal_solid(*d->N, &q, ba_rough_height, &d->side);
}

static const SiCompiledShader ba_wrapped_rough = {"cvh_wrapped_rough_displacement",
                                                  "wrapped rough",
                                                  CV_SHADER_CLASS_DISPLACEMENT,
                                                  sizeof(BaRough),
                                                  SI_TABLE(ba_rough_params),
                                                  SI_TABLE(ba_wrapped_rough_globals),
                                                  CV_FALSE,
                                                  ba_wrapped_rough_evaluate,
                                                  ba_wrapped_rough_evaluate,
                                                  ba_rough_changed,
                                                  nullptr,
                                                  nullptr};
static const SiCompiledShader ba_rough = {"cvh_rough_displacement",
                                          "rough",
                                          CV_SHADER_CLASS_DISPLACEMENT,
                                          sizeof(BaRough),
                                          SI_TABLE(ba_rough_params),
                                          SI_TABLE(ba_rough_globals),
                                          CV_FALSE,
                                          ba_rough_evaluate,
                                          ba_rough_evaluate,
                                          ba_rough_changed,
                                          nullptr,
                                          nullptr};

SI_COMPILED_SHADER(cvh_wrapped_rough_displacement, ba_wrapped_rough)
SI_COMPILED_SHADER(cvh_rough_displacement, ba_rough)

/* ---- wrapped knurl -------------------------------------------------------------- */

static const SiParam ba_knurl_params[] = {SI_PARAM_FLOAT_OF(BaKnurl, scale, "scale", 1.0f),
                                          SI_PARAM_FLOAT_OF(BaKnurl, blend, "blend", 0.1f),
                                          SI_PARAM_FLOAT_OF(BaKnurl, amplitude, "amplitude", 1.0f)};
static const SiGlobalUse ba_knurl_globals[] = {
    SI_GLOBAL_OF(BaKnurl, N, "N"), SI_GLOBAL_OF(BaKnurl, s, "s"), SI_GLOBAL_OF(BaKnurl, t, "t")};

#define BA_SQRT_HALF 0.70710678f

// k0 is the ratio of the smaller to the larger offset above which the pyramid's edge is rounded,
// so a blend of 0 or less gives 1 and sharp edges. The floor of 0.001 keeps 1 / k0 finite. The
// default blend 0.1 gives k0 = 0.9, k1 = 0.1111 * 0.7071 = 0.0786 and k2 = 0.9938.
static void ba_knurl_changed(void *data) {
  BaKnurl *d = (BaKnurl *)data;
  d->f = ba_inv(d->scale);
  CtFloat k0 = d->blend < 0 ? 1 : d->blend <= 0.999f ? 1 - d->blend : 0.001f;
  CtFloat k1 = (1 / k0 - 1) * BA_SQRT_HALF;
  d->side = {k0, k1, 1 - k1 * k1, d->amplitude * 0.5f};
}

CtFloat ba_knurl_height(CtDouble x, CtDouble y, void *data) {
  const BaKnurlSide *k = (const BaKnurlSide *)data;
  CtFloat dx = std::fabs(ba_wrap((CtFloat)x, 1) - 0.5f),
          dy = std::fabs(ba_wrap((CtFloat)y, 1) - 0.5f);
  // H is 0 at the cell's centre and 1 on its border. G never exceeds H, so k0 = 1 switches the
  // rounding off.
  CtFloat H = 2 * (dx > dy ? dx : dy), G = 2 * (dx > dy ? dy : dx);
  if (G > k->k0 * H) { /* near the diagonals: round the pyramid's edge */
    CtFloat sum = G + H, squares = G * G + H * H, part;
    // k2 reaches 0 when k1 is 1, at a blend of about 0.586. The sum cannot be 0 here, since G > k0
    // * H makes G positive.
    if (std::fabs(k->k2) < 1e-6f) {
      part = squares / sum; /* the limit as k2 goes to 0, where the quotient is 0/0 */
    } else {
      CtFloat root = sum * sum - 2 * k->k2 * squares;
      part = (sum - std::sqrt(root > 0 ? root : 0)) / k->k2;
    }
    // At G = k0 * H this gives H back, so the rounding joins the flat faces without a step: for H
    // = 1 and G = 0.9, part is 1.8 and 0.7071 * 0.7857 * 1.8 = 1. On the diagonal, G = H = 0.5
    // gives 0.515, which lowers the ridge.
    CtFloat rounded = BA_SQRT_HALF * (k->k1 + BA_SQRT_HALF) * part;
    // Near a cell corner the value can pass 1 (G = H = 1 gives 1.03); without the cap (1 - H)^2
    // would rise again.
    H = rounded < 1 ? rounded : 1;
  }
  return k->k3 * (1 - H) * (1 - H);
}

static void ba_knurl_evaluate(void *data) {
  BaKnurl *d = (BaKnurl *)data;
  si_displace_normal_st(*d->N, d->f * *d->s, d->f * *d->t, ba_knurl_height, &d->side);
}

static const SiCompiledShader ba_knurl = {"cvh_wrapped_knurl_displacement",
                                          "wrapped knurl",
                                          CV_SHADER_CLASS_DISPLACEMENT,
                                          sizeof(BaKnurl),
                                          SI_TABLE(ba_knurl_params),
                                          SI_TABLE(ba_knurl_globals),
                                          CV_FALSE,
                                          ba_knurl_evaluate,
                                          ba_knurl_evaluate,
                                          ba_knurl_changed,
                                          nullptr,
                                          nullptr};

SI_COMPILED_SHADER(cvh_wrapped_knurl_displacement, ba_knurl)

/* ---- wrapped dimple ------------------------------------------------------------- */

static const SiParam ba_dimple_params[] = {
    SI_PARAM_FLOAT_OF(BaDimple, scale, "scale", 1.0f),
    SI_PARAM_FLOAT_OF(BaDimple, separation, "separation", 1.0f),
    SI_PARAM_FLOAT_OF(BaDimple, radius, "radius", 0.5f),
    SI_PARAM_FLOAT_OF(BaDimple, depth, "centre depth", 0.25f),
    SI_PARAM_FLOAT_OF(BaDimple, blend, "blend", 0.1f)};
static const SiGlobalUse ba_dimple_globals[] = {
    SI_GLOBAL_OF(BaDimple, N, "N"), SI_GLOBAL_OF(BaDimple, s, "s"), SI_GLOBAL_OF(BaDimple, t, "t")};

// The profile is a sphere of radius R with its centre D off the surface, joined to the surface by
// a rim arc of radius B. The arcs meet at squared distance inner2 from the dimple's centre, and
// the rim ends at outer2. A centre depth at or beyond the radius makes D = R and B = 0, and the
// dimple vanishes.
static void ba_dimple_changed(void *data) {
  BaDimple *d = (BaDimple *)data;
  d->f = ba_inv(d->scale);
  CtFloat R = d->radius, D = d->depth < 0 ? 0 : d->depth > R ? R : d->depth;
  CtFloat B = (R - D) * std::fabs(d->blend), k = B + R;
  // With radius 0, k would be 0 and the next line would divide by it.
  if (k < 0.0001f) k = 1;
  // The defaults give B = 0.025, k = 0.525, inner = 0.2619 and outer2 = 0.2756 - 0.0756 = 0.2, a
  // reach of 0.447 within a half cell of 0.5.
  CtFloat inner = R * (B + D) / k, outer2 = k * k - (B + D) * (B + D);
  d->side = {d->separation,
             d->separation / 2,
             D,
             R * R,
             R * R - inner * inner,
             std::sqrt(outer2 > 0 ? outer2 : 0),
             outer2,
             B,
             B * B};
}

CtFloat ba_dimple_height(CtDouble x, CtDouble y, void *data) {
  const BaDimpleSide *k = (const BaDimpleSide *)data;
  if (k->separation == 0) return 0; /* no cells */
  // Only the centre of the point's own cell counts, so a dimple wider than the separation is cut
  // at the cell border.
  CtFloat dx = k->half - ba_wrap((CtFloat)x, k->separation);
  CtFloat dy = k->half - ba_wrap((CtFloat)y, k->separation);
  CtFloat d2 = dx * dx + dy * dy;
  if (d2 > k->outer2) return 0; /* outside the dimple */
  if (d2 < k->inner2) {         /* the spherical part */
    CtFloat under = k->r2 - d2;
    return under > 0 ? std::sqrt(under) - k->depth : -k->depth;
  }
  // With the defaults, at inner2 the rim gives 0.025 - 0.0131 = 0.0119 and the sphere 0.2619 -
  // 0.25 = 0.0119, so the two join; at outer2 the rim gives 0.
  CtFloat v = k->rim2 - (k->outer - std::sqrt(d2)) * (k->outer - std::sqrt(d2));
  return v > 0 ? k->rim - std::sqrt(v) : k->rim; /* the blended rim */
}

static void ba_dimple_evaluate(void *data) {
  BaDimple *d = (BaDimple *)data;
  si_displace_normal_st(*d->N, d->f * *d->s, d->f * *d->t, ba_dimple_height, &d->side);
}

static const SiCompiledShader ba_dimple = {"cvh_wrapped_dimple_displacement",
                                           "wrapped dimple",
                                           CV_SHADER_CLASS_DISPLACEMENT,
                                           sizeof(BaDimple),
                                           SI_TABLE(ba_dimple_params),
                                           SI_TABLE(ba_dimple_globals),
                                           CV_FALSE,
                                           ba_dimple_evaluate,
                                           ba_dimple_evaluate,
                                           ba_dimple_changed,
                                           nullptr,
                                           nullptr};

SI_COMPILED_SHADER(cvh_wrapped_dimple_displacement, ba_dimple)

/* ---- casting -------------------------------------------------------------------- */

static const SiParam ba_casting_params[] = {
    SI_PARAM_FLOAT_OF(BaCasting, scale, "scale", 1.0f),
    SI_PARAM_FLOAT_OF(BaCasting, amplitude, "casting amplitude", 0.05f),
    SI_PARAM_FLOAT_OF(BaCasting, dented_amplitude, "dented amplitude", 0.5f),
    SI_PARAM_FLOAT_OF(BaCasting, dented_scale, "dented scale", 1.0f),
    SI_PARAM_FLOAT_OF(BaCasting, threshold, "dented threshold", 0.8f),
    SI_PARAM_INT_OF(BaCasting, detail, "detail", 2)};
static const SiGlobalUse ba_casting_globals[] = {SI_GLOBAL_OF(BaCasting, P, "P"),
                                                 SI_GLOBAL_OF(BaCasting, N, "N")};

// A threshold of 1 or more becomes 0 and a dented scale near zero counts as 1, so neither division
// is by zero. Dividing by 1 - th makes a noise value of 1 add exactly the dented amplitude; the
// defaults give 0.5 / 0.2 = 2.5.
static void ba_casting_changed(void *data) {
  BaCasting *d = (BaCasting *)data;
  d->f = ba_inv(d->scale);
  CtFloat th = d->threshold < 1 ? d->threshold : 0;
  d->side = {ba_octaves(d->detail), d->amplitude,
             std::fabs(d->dented_scale) >= 0.001f ? 1 / d->dented_scale : 1, th,
             d->dented_amplitude / (1 - th)};
}

CtFloat ba_casting_height(const CtPoint *p, void *data) {
  const BaCastingSide *k = (const BaCastingSide *)data;
  CtFloat h = k->amplitude * ba_rough_sum3(*p, k->octaves);
  // p already carries the factor f, so the dents' size is relative to scale. The offsets take the
  // dent noise from another region than the rough sum's first octave at the same point.
  CtPoint q = {k->kd * p->x + 100, k->kd * p->y + 200, k->kd * p->z + 300};
  CtFloat m = si_noise3(&q);
  // Subtracting the threshold lets a dent start from 0, with no step at its edge: noise 0.9 adds
  // 0.1 * 2.5 = 0.25 by default.
  return m > k->threshold ? h + (m - k->threshold) * k->dented : h;
}

static void ba_casting_evaluate(void *data) {
  BaCasting *d = (BaCasting *)data;
  const CtPoint *p = *d->P;
  CtPoint q = {d->f * p->x, d->f * p->y, d->f * p->z};
  si_displace_normal_solid(*d->N, &q, ba_casting_height, &d->side);
}

static const SiCompiledShader ba_casting = {"cvh_casting_displacement",
                                            "casting",
                                            CV_SHADER_CLASS_DISPLACEMENT,
                                            sizeof(BaCasting),
                                            SI_TABLE(ba_casting_params),
                                            SI_TABLE(ba_casting_globals),
                                            CV_FALSE,
                                            ba_casting_evaluate,
                                            ba_casting_evaluate,
                                            ba_casting_changed,
                                            nullptr,
                                            nullptr};

SI_COMPILED_SHADER(cvh_casting_displacement, ba_casting)
