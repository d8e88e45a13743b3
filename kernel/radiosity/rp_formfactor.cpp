/* rp_formfactor.cpp - form factors from a shooting patch to a receiving
 * point: sampled (a disk per sample point), analytic (the exact
 * point-to-polygon form factor of the part in front of the receiver) and
 * the shadow fraction that scales the analytic one. */
#include <cmath>

#include "rp_internal.h"

namespace {

// Measures how strongly a shooting patch reaches a receiving point, in two ways. The sampled
// version averages one term per pattern point and traces shadow rays as it goes. The analytic
// version clips the patch to the receiver's front side, sums its edge angles and ignores blockers,
// so rp_shadow_fraction supplies the visible part separately. They keep no state of their own and
// read the sample settings from rp_state.
inline CtFloat dot(const CtFloat *a, const CtFloat *b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/* The pattern's point k on the patch triangle. */
void sample_point(const RpPatch *patch, const CtFloat b[3], CtFloat out[3]) {
  const CtFloat *p0 = patch->corner[0], *p1 = patch->corner[1], *p2 = patch->corner[2];
  for (int k = 0; k < 3; k++) out[k] = b[0] * p0[k] + b[1] * p1[k] + b[2] * p2[k];
}

} // namespace

CtFloat rp_sampled_ff(const RpPatch *patch, const CtFloat p[3], const CtFloat n[3], CtNat32 row) {
  CtNat32 count = 0;
  const CtFloat(*points)[3] = rp_pattern(row, &count);
  if (!points || !count) return 0;
  const CtFloat share = patch->area / (CtFloat)count;
  const bool shadows = rp_state->shadows;
  CtFloat sum = 0;
  for (CtNat32 j = 0; j < count; j++) {
    CtFloat sp[3];
    sample_point(patch, points[j], sp);
    const CtFloat d[3] = {p[0] - sp[0], p[1] - sp[1], p[2] - sp[2]};
    const CtFloat r2 = dot(d, d);
    if (r2 <= 0) continue;
    const CtFloat len = std::sqrt(r2);
    const CtFloat u[3] = {d[0] / len, d[1] / len, d[2] / len};
    const CtFloat cos_r = -dot(u, n);
    if (cos_r < 1e-6f) continue;
    if (shadows && !rp_visible(sp, p, u)) continue;
    // Each point stands for a disk of area share, and adding share keeps the term finite close up.
    // One point, area 1, distance 1 and surfaces facing each other give 1 / (3.14 + 1) = 0.24.
    sum += dot(u, patch->plane) * cos_r / (3.141592653589793f * r2 + share);
  }
  // Skipped points add nothing but stay in the divisor, so blocked ones lower the result.
  return sum / (CtFloat)count;
}

CtFloat rp_analytic_ff(const RpPatch *patch, const CtFloat p[3], const CtFloat n[4]) {
  /* Clip the triangle to the receiver's front side. */
  CtFloat in[3][3], out[4][3];
  CtFloat h[3];
  for (int k = 0; k < 3; k++) {
    std::memcpy(in[k], patch->corner[k], sizeof in[k]);
    h[k] = dot(n, in[k]) + n[3];
    // Snapping to 0 puts a corner near the plane on it: it is kept once and makes no extra
    // crossing.
    if (std::fabs(h[k]) <= 1e-6f) h[k] = 0;
  }
  int m = 0;
  for (int k = 0; k < 3; k++) {
    const int j = (k + 1) % 3;
    if (h[k] >= 0) std::memcpy(out[m++], in[k], sizeof out[0]);
    // Heights 1, 1, -1 keep two corners and add two crossings at t = 0.5, the four corners that
    // out can hold at most.
    if ((h[k] > 0 && h[j] < 0) || (h[k] < 0 && h[j] > 0)) {
      const CtFloat t = h[k] / (h[k] - h[j]);
      for (int c = 0; c < 3; c++) out[m][c] = in[k][c] + t * (in[j][c] - in[k][c]);
      m++;
    }
  }
  if (m < 3) return 0;
  CtFloat r[4][3];
  for (int k = 0; k < m; k++) {
    const CtFloat d[3] = {out[k][0] - p[0], out[k][1] - p[1], out[k][2] - p[2]};
    const CtFloat len = std::sqrt(dot(d, d));
    if (len <= 1e-6f) return 0;
    for (int c = 0; c < 3; c++) r[k][c] = d[c] / len;
  }
  CtFloat sum[3] = {0, 0, 0};
  for (int k = 0; k < m; k++) {
    const CtFloat *a = r[(k + m - 1) % m], *b = r[k];
    const CtFloat c = dot(a, b);
    if (!(c < 1.0f)) continue;
    if (c <= -0.999999f) return 0;
    CtFloat x[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                    a[0] * b[1] - a[1] * b[0]};
    const CtFloat len = std::sqrt(dot(x, x));
    if (len <= 0) continue;
    const CtFloat angle = std::acos(c);
    for (int i = 0; i < 3; i++) sum[i] += angle * x[i] / len;
  }
  // Divides by 2 pi. The minus makes the result positive for a patch that faces the receiver, its
  // corners running counter-clockwise about its own normal.
  return -dot(n, sum) * 0.15915494f;
}

CtFloat rp_shadow_fraction(const RpPatch *patch, const CtFloat p[3], const CtFloat n[3],
                           CtFloat f) {
  const RpState *s = rp_state;
  CtFloat wanted;
  if (f < 0.01f)
    wanted = s->min_samples;
  else if (f > 0.7f)
    wanted = s->max_samples;
  else {
    // Blends linearly between the two limits: f = 0.355 gives t = 0.5, so limits 3 and 15 ask for
    // 9 samples.
    const CtFloat t = (f - 0.01f) * 1.449275362f;
    wanted = (1 - t) * s->min_samples + t * s->max_samples;
  }
  CtNat32 count = 0;
  const CtFloat(*points)[3] = rp_pattern(rp_pattern_choose(wanted, nullptr), &count);
  CtNat32 tested = 0, visible = 0;
  for (CtNat32 j = 0; j < count; j++) {
    CtFloat sp[3];
    sample_point(patch, points[j], sp);
    const CtFloat d[3] = {p[0] - sp[0], p[1] - sp[1], p[2] - sp[2]};
    const CtFloat len = std::sqrt(dot(d, d));
    if (len <= 0) continue;
    const CtFloat u[3] = {d[0] / len, d[1] / len, d[2] / len};
    if (dot(u, n) > 0) continue;
    tested++;
    if (rp_visible(sp, p, u)) visible++;
  }
  // Points behind the receiver were not tested and do not count; with none visible the answer is
  // 0, which also avoids dividing by zero.
  return visible ? (CtFloat)visible / (CtFloat)tested : 0;
}
