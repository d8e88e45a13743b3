/* st_shadw.cpp - the lights' own shadow functions: lookups in the depth
 * maps a light keeps (one face for distant, spot and projector lights,
 * six cube faces for point lights).
 *
 * A lookup is a jittered percentage-closer filter: nx x ny samples spread
 * over the light's filter box around the point's map position, each
 * counted occluded when the stored depth is nearer than the point. The
 * faces are cropped to the rectangle that saw anything, so a filter box
 * that misses the rectangle answers at once. A light without maps is
 * never shadowed by these functions. */
#include <math.h>

#include "core/ss_rand.h"
#include "st_light.h"

#define ST_JITTER_SIZE 512
#define ST_CUBE_SCALE 0.48284439f /* 0.5 / tan 46 degrees */

static CtFloat st_jitter[ST_JITTER_SIZE];
static CtInt32 st_jitter_filled;
static CtInt32 st_jitter_next;

static CtFloat st_next_jitter(void) {
  if (!st_jitter_filled) {
    for (CtInt32 i = 0; i < ST_JITTER_SIZE; i++)
      st_jitter[i] = static_cast<CtFloat>(ss_rand_real());
    st_jitter_filled = 1;
  }
  CtFloat q = st_jitter[st_jitter_next];
  st_jitter_next = (st_jitter_next + 1) % ST_JITTER_SIZE;
  return q;
}

static CtInt32 st_ceil(CtFloat v) {
  CtInt32 t = static_cast<CtInt32>(v);
  return v > static_cast<CtFloat>(t) ? t + 1 : t;
}

CtFloat st_shadow_map_lookup(CtFloat x, CtFloat y, CtDouble depth, StLightData *light,
                             CtInt32 face) {
  const StShadowFace *f = &light->face[face];
  if (!f->data || f->x1 < f->x0 || f->y1 < f->y0) return 0.0f;
  CtFloat r = static_cast<CtFloat>(light->map_resolution);
  CtFloat px = x * r, py = y * r;
  CtFloat fx = light->filter_x, fy = light->filter_y;
  if (static_cast<CtInt32>(px - fx) > f->x1 || st_ceil(px + fx) < f->x0 ||
      static_cast<CtInt32>(py - fy) > f->y1 || st_ceil(py + fy) < f->y0)
    return 0.0f;
  CtInt32 stride = f->x1 - f->x0 + 1;
  CtInt32 occluded = 0;
  for (CtInt32 i = 0; i < light->samples_x; i++) {
    CtFloat sx = px - fx + light->jitter_x + static_cast<CtFloat>(i) * light->step_x;
    for (CtInt32 j = 0; j < light->samples_y; j++) {
      CtFloat sy = py - fy + light->jitter_y + static_cast<CtFloat>(j) * light->step_y;
      CtFloat q = st_next_jitter();
      CtInt32 c = static_cast<CtInt32>(sx + light->jitter_x * q);
      CtInt32 w = static_cast<CtInt32>(sy + light->jitter_y * q);
      if (c < f->x0 || c > f->x1 || w < f->y0 || w > f->y1) continue;
      if (f->data[(w - f->y0) * stride + (c - f->x0)] < depth) occluded++;
    }
  }
  return static_cast<CtFloat>(occluded) /
         static_cast<CtFloat>(light->samples_x * light->samples_y);
}

static inline CtFloat st_dot(const CtVector *a, const CtVector *b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

/* Steepest slope the depth allowance follows: beyond it (a surface within
 * about 3.6 degrees of the light's rays) the allowance stops growing. */
#define ST_MAX_SLOPE 16.0f

/* How much nearer the light the surface itself may lie in the texels the
 * lookup's samples read. `footprint` is the width, across the light's
 * rays, that the samples reach from the point (the filter half-width and
 * half a texel): a surface at angle a to the light comes nearer by
 * footprint x tan a over it. The allowance lies along the ray, so the
 * lookup's position and with it the shadow's edges stay where the
 * geometry puts them; only an occluder closer to the surface than the
 * allowance is missed. */
static CtFloat st_depth_allowance(const CtVector *v, const CtVector *ng, CtFloat footprint) {
  CtFloat vv = st_dot(v, v), nn = st_dot(ng, ng);
  if (!(vv > 0.0f) || !(nn > 0.0f) || !(footprint > 0.0f)) return 0.0f;
  CtFloat vn = st_dot(v, ng);
  CtFloat cos2 = vn * vn / (vv * nn);
  CtFloat sin2 = 1.0f - cos2;
  if (!(sin2 > 0.0f)) return 0.0f;
  if (sin2 >= ST_MAX_SLOPE * ST_MAX_SLOPE * cos2) return footprint * ST_MAX_SLOPE;
  return footprint * sqrtf(sin2 / cos2);
}

/* Texels the filter's samples reach across from the point: the filter's
 * half-width and half a texel (a texel's depth is its centre's). */
static CtFloat st_filter_reach(const StLightData *light) {
  return (light->filter_x > light->filter_y ? light->filter_x : light->filter_y) + 0.5f;
}

/* The point relative to the light, pushed off the surface by the bias. */
static CtVector st_biased(const CtPoint *p, const CtPoint *origin, const CtVector *ng) {
  CtVector v = {p->x - origin->x, p->y - origin->y, p->z - origin->z};
  CtFloat push = (fabsf(v.x) + fabsf(v.y) + fabsf(v.z)) * ST_SHADOW_BIAS;
  v.x += push * ng->x;
  v.y += push * ng->y;
  v.z += push * ng->z;
  return v;
}

/* The squared distance a lookup from a light at the origin compares, the
 * depth allowance taken off. `texel` is one texel's width in units of the
 * tangent of the angle off the face's axis, `along` the point's distance
 * along that axis: a texel spans at most along x texel across the rays. */
static CtDouble st_lookup_depth(const CtVector *v, const CtVector *ng, const StLightData *light,
                                CtFloat along, CtFloat texel) {
  CtFloat footprint = fabsf(along) * texel * st_filter_reach(light);
  CtFloat d = sqrtf(st_dot(v, v)) - st_depth_allowance(v, ng, footprint);
  return d > 0.0f ? static_cast<CtDouble>(d) * d : 0.0;
}

/* One texel of a face of r texels whose axes are scaled by `scale` (the
 * map position is tan x scale + 0.5). */
static CtFloat st_texel(const StLightData *light, CtFloat scale) {
  CtFloat r = static_cast<CtFloat>(light->map_resolution);
  return r > 0.0f && scale > 0.0f ? 1.0f / (r * scale) : 0.0f;
}

CtFloat st_shadow_spot(const CtPoint *point, const CtVector *, const CtVector *ng,
                       StLightData *light) {
  if (!light->face[0].data) return 0.0f;
  CtVector v = st_biased(point, &light->location, ng);
  CtFloat e = -1.0f / st_dot(&v, &light->axis);
  CtFloat x = st_dot(&v, &light->map_x) * e + 0.5f;
  CtFloat y = st_dot(&v, &light->map_y) * e + 0.5f;
  if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f)) return 1.0f;
  CtFloat texel = st_texel(light, sqrtf(st_dot(&light->map_x, &light->map_x)));
  return st_shadow_map_lookup(x, y, st_lookup_depth(&v, ng, light, 1.0f / e, texel), light, 0);
}

CtFloat st_shadow_point(const CtPoint *point, const CtVector *, const CtVector *ng,
                        StLightData *light) {
  if (!light->face[0].data) return 0.0f;
  CtVector v = st_biased(point, &light->location, ng);
  CtFloat ax = fabsf(v.x), ay = fabsf(v.y), az = fabsf(v.z);
  CtFloat along = ax > ay ? (ax > az ? ax : az) : (ay > az ? ay : az);
  CtDouble depth = st_lookup_depth(&v, ng, light, along, st_texel(light, ST_CUBE_SCALE));
  const CtFloat k = ST_CUBE_SCALE;
  CtFloat x, y;
  CtInt32 face;
  bool z_faces = ay > ax ? ay < az : ax < az;
  if (z_faces) {
    x = (v.y / v.z) * k + 0.5f;
    face = v.z > 0.0f ? 4 : 5;
    y = v.z > 0.0f ? -(v.x / v.z) * k + 0.5f : (v.x / v.z) * k + 0.5f;
  } else if (ay > ax) {
    x = (v.x / v.y) * k + 0.5f;
    face = v.y > 0.0f ? 2 : 3;
    y = v.y > 0.0f ? -(v.z / v.y) * k + 0.5f : (v.z / v.y) * k + 0.5f;
  } else {
    x = -(v.y / v.x) * k + 0.5f;
    face = v.x > 0.0f ? 0 : 1;
    y = v.x > 0.0f ? -(v.z / v.x) * k + 0.5f : (v.z / v.x) * k + 0.5f;
  }
  return st_shadow_map_lookup(x, y, depth, light, face);
}

CtFloat st_shadow_distant(const CtPoint *point, const CtVector *, const CtVector *ng,
                          StLightData *light) {
  if (!light->face[0].data || light->map_size <= 0.0f) return 0.0f;
  CtFloat push = ST_SHADOW_BIAS * light->map_size;
  CtVector v = {point->x - light->location.x + push * ng->x,
                point->y - light->location.y + push * ng->y,
                point->z - light->location.z + push * ng->z};
  CtFloat x = st_dot(&v, &light->map_x) / light->map_size + 0.5f;
  CtFloat y = st_dot(&v, &light->map_y) / light->map_size + 0.5f;
  if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f)) return 0.0f;
  /* Parallel rays: a texel is map_size / r wide at any distance. */
  CtFloat footprint = light->map_size * st_texel(light, 1.0f) * st_filter_reach(light);
  CtDouble depth = -(st_dot(&v, &light->axis) + light->near_distance) -
                   st_depth_allowance(&light->axis, ng, footprint);
  return st_shadow_map_lookup(x, y, depth, light, 0);
}
