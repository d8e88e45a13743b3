/* si_noise.cpp - lattice gradient noise in two and three dimensions,
 * turbulence over octaves, and the cubic colour spline.
 *
 * The tables come from the kernel's generator seeded with 1, so the noise
 * is the same in every run. A lattice gradient is read as three
 * consecutive floats starting at the permuted index, which counts floats,
 * not records: gradients generally straddle two records and are not of
 * unit length. Coordinates wrap through the 512-entry permutation, so the
 * noise repeats every 512 units along each axis. */
#include <cmath>

#include "core/mm_alloc.h"
#include "core/ss_rand.h"
#include "si_internal.h"

#define SI_NOISE_RECORDS 512
#define SI_NOISE_MASK 511

static const CtFloat si_amplitudes[11] = {1.0f,        1.0f,        2.0f / 3.0f, 4.0f / 7.0f,
                                          8.0f / 15.0f, 16.0f / 31.0f, 32.0f / 63.0f,
                                          64.0f / 127.0f, 128.0f / 255.0f, 256.0f / 511.0f,
                                          512.0f / 1023.0f};

CtStatus si_noise_init(void) {
  SiState *s = si_state;
  /* Two floats of slack: an index of 511 reads g[511..513]. */
  s->gradients = (CtFloat *)mm_alloc((4 * SI_NOISE_RECORDS + 2) * sizeof(CtFloat));
  s->permutation = (CtInt32 *)mm_alloc(SI_NOISE_RECORDS * sizeof(CtInt32));
  s->amplitudes = (CtFloat *)mm_alloc(sizeof si_amplitudes);
  if (!s->gradients || !s->permutation || !s->amplitudes) {
    si_noise_term();
    return CV_STATUS_WARNING_MEMORY;
  }
  ss_rand_seed(1);
  for (int r = 0; r < SI_NOISE_RECORDS; r++) {
    CtDouble a = ss_rand_real(), b = ss_rand_real(), c = ss_rand_real(), d = ss_rand_real();
    CtDouble length = std::sqrt(a * a + b * b + c * c);
    if (length > 0) {
      a /= length;
      b /= length;
      c /= length;
    }
    CtFloat *g = &s->gradients[4 * r];
    g[0] = (CtFloat)a;
    g[1] = (CtFloat)b;
    g[2] = (CtFloat)c;
    g[3] = (CtFloat)d;
  }
  s->gradients[4 * SI_NOISE_RECORDS] = 0;
  s->gradients[4 * SI_NOISE_RECORDS + 1] = 0;
  for (int i = 0; i < SI_NOISE_RECORDS; i++) s->permutation[i] = i;
  for (int i = 0; i < SI_NOISE_RECORDS; i++) {
    int j = (int)(ss_rand_real() * 511.0);
    CtInt32 t = s->permutation[i];
    s->permutation[i] = s->permutation[j];
    s->permutation[j] = t;
  }
  for (int k = 0; k < 11; k++) s->amplitudes[k] = si_amplitudes[k];
  return 0;
}

void si_noise_term(void) {
  SiState *s = si_state;
  mm_free(s->gradients);
  mm_free(s->permutation);
  mm_free(s->amplitudes);
  s->gradients = nullptr;
  s->permutation = nullptr;
  s->amplitudes = nullptr;
}

static CtDouble si_weight(CtDouble t) {
  CtDouble a = std::fabs(t);
  return 2 * a * a * a - 3 * t * t + 1;
}

static CtDouble si_corner3(const CtFloat *g, CtDouble dx, CtDouble dy, CtDouble dz) {
  CtDouble dot = g[0] * (dx + 1) + g[1] * dy + g[2] * dz;
  if (dot == 0) return 0;
  if (std::fabs(dx) >= 1 || std::fabs(dy) >= 1 || std::fabs(dz) >= 1) return 0;
  return (CtFloat)(dot * si_weight(dx) * si_weight(dy) * si_weight(dz));
}

static CtDouble si_corner2(const CtFloat *g, CtDouble dx, CtDouble dy) {
  CtDouble dot = g[0] * (dx + 1) + g[1] * dy;
  if (dot == 0) return 0;
  if (std::fabs(dx) >= 1 || std::fabs(dy) >= 1) return 0;
  return (CtFloat)(dot * si_weight(dx) * si_weight(dy));
}

static CtFloat si_wrap_coordinate(CtFloat c) {
  return c < 0 ? (CtFloat)(std::fmod((CtDouble)c, 512.0) + 512.0) : c;
}

CtFloat si_noise3(const CtPoint *point) {
  const CtInt32 *p = si_state->permutation;
  const CtFloat *g = si_state->gradients;
  CtFloat x = si_wrap_coordinate(point->x), y = si_wrap_coordinate(point->y),
          z = si_wrap_coordinate(point->z);
  CtDouble fx0 = std::floor(x), fy0 = std::floor(y), fz0 = std::floor(z);
  long ix = (long)fx0, iy = (long)fy0, iz = (long)fz0;
  CtDouble fx = x - fx0, fy = y - fy0, fz = z - fz0;
  CtDouble sum = 0;
  for (int a = 0; a < 2; a++)
    for (int b = 0; b < 2; b++)
      for (int c = 0; c < 2; c++) {
        long q = p[(p[(p[(iz + c) & SI_NOISE_MASK] + iy + b) & SI_NOISE_MASK] + ix + a) &
                   SI_NOISE_MASK];
        sum += si_corner3(g + q, fx - a, fy - b, fz - c);
      }
  return (CtFloat)sum;
}

CtFloat si_noise2(CtDouble xd, CtDouble yd) {
  const CtInt32 *p = si_state->permutation;
  const CtFloat *g = si_state->gradients;
  CtFloat x = si_wrap_coordinate((CtFloat)xd), y = si_wrap_coordinate((CtFloat)yd);
  CtDouble fx0 = std::floor(x), fy0 = std::floor(y);
  long ix = (long)fx0, iy = (long)fy0;
  CtDouble fx = x - fx0, fy = y - fy0;
  CtDouble sum = 0;
  for (int a = 0; a < 2; a++)
    for (int b = 0; b < 2; b++) {
      long q = p[(p[(iy + b) & SI_NOISE_MASK] + ix + a) & SI_NOISE_MASK];
      sum += si_corner2(g + q, fx - a, fy - b);
    }
  return (CtFloat)sum;
}

CtFloat si_turbulence(const CtPoint *point, CtInt32 octaves) {
  CtNat32 n = (CtNat32)octaves;
  if (n >= 10) n = 10;
  CtFloat a = si_state->amplitudes[n];
  CtFloat sum = 0;
  CtPoint q = *point;
  for (CtNat32 k = 0; k < n; k++) {
    sum += std::fabs(si_noise3(&q) * a);
    q.x *= 2;
    q.y *= 2;
    q.z *= 2;
    a *= 0.5f;
  }
  return sum;
}

CtInt32 si_colour_spline(CtColour *out, CtDouble x, CtInt32 n, const CtColour knots[]) {
  /* Written so that a NaN is refused too: it would make no knot index. */
  if (n < 4 || !(x >= 0 && x <= 1) || !out || !knots) return 0;
  CtDouble f = (n - 3) * x;
  CtInt32 i = (CtInt32)f;
  CtDouble t = f - i;
  if (i > n - 4) {
    i = n - 4;
    t = 1;
  }
  const CtFloat *k0 = &knots[i].red, *k1 = &knots[i + 1].red, *k2 = &knots[i + 2].red,
                *k3 = &knots[i + 3].red;
  CtFloat *o = &out->red;
  for (int c = 0; c < 3; c++) {
    CtDouble p0 = k0[c], p1 = k1[c], p2 = k2[c], p3 = k3[c];
    o[c] = (CtFloat)(p1 + t * (t * (t * (p3 + p1 - p0 - p2) + (p2 + 2 * (p0 - p1) - p3)) +
                                (p2 - p0)));
  }
  return 1;
}
