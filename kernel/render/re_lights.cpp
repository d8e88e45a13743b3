/* re_lights.cpp: the real-time renderer's lights, ambient level and the
 * lit painters, which turn a material and normals into intensities.
 *
 * A light is stored as its direction scaled to a length of its intensity
 * (0 to 1) times 255, so that a normal's intensity is the ambient term plus
 * the diffuse factor times the sum of the positive dot products. */
#include "re_vars.h"

#include "core/mm_alloc.h"

#include <limits.h>
#include <math.h>
#include <string.h>

namespace {

CtVector scaled_light(const CtVector *d, float intensity) {
  if (!(intensity > 0)) intensity = 0; /* negative, or not a number */
  if (intensity > 1) intensity = 1;
  float x = d->x, y = d->y, z = d->z;
  const float square = x * x + y * y + z * z;
  if (square < 0.999999f || square > 1.000001f) {
    const float length = sqrtf(square);
    if (length > 0) x /= length, y /= length, z /= length;
  }
  const float k = intensity * 255.0f;
  return CtVector{x * k, y * k, z * k};
}

/* The intensity of a normal under the lights, before rounding. */
float light_sum(const ReMaterial &m, const CtVector &n) {
  const ReState *s = re_state;
  float sum = 0;
  for (CtInt32 i = 0; i < s->light_count; i++) {
    const CtVector &l = s->lights[i];
    const float dot = l.x * n.x + l.y * n.y + l.z * n.z;
    if (dot > 0) sum += dot;
  }
  return s->ambient * m.ambient + m.diffuse * sum;
}

CtInt32 rounded(float i) { return i > 254.5f ? 255 : CtInt32(floorf(i + 0.5f)); }

const ReMaterial *material(CtInt32 index) {
  const ReState *s = re_state;
  return s && index >= 0 && index < s->material_count ? &s->materials[index] : nullptr;
}

} // namespace

CtStatus re_ambient(float level) {
  ReState *s = re_state;
  if (!s) return CV_STATUS_FAILED;
  if ((signbit(level) && level != 0) || !(level <= 1)) return CV_STATUS_ERROR_ARGUMENT;
  s->ambient = level * 255.0f;
  return 0;
}

CtInt32 re_add_light(const CtVector *direction, float intensity) {
  ReState *s = re_state;
  if (!s || !direction) return INT_MAX;
  if (s->light_count == s->light_capacity) {
    CtVector *grown =
        static_cast<CtVector *>(mm_alloc(sizeof(CtVector) * size_t(s->light_capacity + 5)));
    if (!grown) return INT_MAX;
    if (s->light_count) memcpy(grown, s->lights, sizeof(CtVector) * size_t(s->light_count));
    mm_free(s->lights);
    s->lights = grown;
    s->light_capacity += 5;
  }
  s->lights[s->light_count] = scaled_light(direction, intensity);
  return s->light_count++;
}

CtStatus re_set_light(CtInt32 light, const CtVector *direction, float intensity) {
  ReState *s = re_state;
  if (!s || !direction || light < 0 || light >= s->light_count) return CV_STATUS_ERROR_ARGUMENT;
  s->lights[light] = scaled_light(direction, intensity);
  return 0;
}

CtStatus re_lit_flat(const CtRtLitFlatRequest *request) {
  ReState *s = re_state;
  if (!s || !request) return CV_STATUS_ERROR_ARGUMENT;
  const ReMaterial *m = material(request->material);
  if (!m) return CV_STATUS_FAILED_ARGUMENT;
  const CtRtFlatRequest flat = {request->count, m->colour, rounded(light_sum(*m, request->normal)),
                                request->word, request->vertices};
  return reinterpret_cast<CtRtFlatFunc>(s->entries[RE_FLAT].function)(&flat);
}

CtStatus re_lit_shaded(const CtRtLitShadedRequest *request) {
  ReState *s = re_state;
  if (!s || !request || !request->normals || request->count < 1) return CV_STATUS_ERROR_ARGUMENT;
  const ReMaterial *m = material(request->material);
  if (!m) return CV_STATUS_FAILED_ARGUMENT;
  const CtInt32 n = request->count;
  if (n > s->vertex_capacity) {
    const CtInt32 capacity = (n / 5 + 1) * 5; /* the next multiple of 5 above the count */
    CtInt32 *grown = static_cast<CtInt32 *>(mm_alloc(sizeof(CtInt32) * size_t(capacity)));
    if (!grown) return CV_STATUS_ERROR_MEMORY;
    mm_free(s->vertex_intensities);
    s->vertex_intensities = grown;
    s->vertex_capacity = capacity;
  }
  for (CtInt32 k = 0; k < n; k++)
    s->vertex_intensities[k] = rounded(light_sum(*m, request->normals[k]));
  const CtRtShadedRequest shaded = {n, m->colour, s->vertex_intensities, request->word,
                                    request->vertices};
  return reinterpret_cast<CtRtShadedFunc>(s->entries[RE_SHADED].function)(&shaded);
}
