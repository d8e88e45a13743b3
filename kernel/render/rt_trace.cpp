/* rt_trace.cpp - what rays answer: the shadow test, the colour seen along
 * a ray (shading the hit and following transparent surfaces), and the
 * secondary rays of the shading system.
 *
 * Every nested ray counts against CV_CONTROL_RAYTRACE_LEVEL: reflections
 * and refractions that the shaders ask for, and the passes through
 * transparent surfaces, so that neither a hall of mirrors nor a stack of
 * many transparent layers can nest without bound. */
#include <cmath>

#include "rt_internal.h"
#include "rt_link.h"

CtFloat rt_shadow_ray(const CtPoint *origin, const CtVector *direction, CtDouble near, CtDouble far,
                      CtPoly ignore) {
  RtState *s = rt_state;
  if (!s || !s->enable || !origin || !direction) return 0.0f;
  /* Only a hit that blocks ends the ray, and a hit that does not is
   * passed: the ray sees only polygons that block it (double-sided ones,
   * one-sided ones from behind, and not those that cast no shadow), as
   * passing the others would find the same blocking hit. */
  CtBoolean saved = s->backface_test, saved_blockers = s->blockers_only;
  s->backface_test = CV_FALSE;
  s->blockers_only = CV_TRUE;
  CtPoint from = *origin;
  CtFloat result = 0.0f;
  for (;;) {
    CtPoly hit = rt_visibility(s, &from, direction, near + s->shadow_offset, far, ignore);
    if (!hit) break;
    const RtPolygon *p = &s->polys[s->hit_index];
    CtFloat facing =
        p->plane[0] * direction->x + p->plane[1] * direction->y + p->plane[2] * direction->z;
    bool blocks = ((p->flags & CV_PRIM_FLAG_SIDED) || facing > 0) &&
                  !(p->flags & CV_PRIM_FLAG_NO_SHADOW_CAST);
    if (blocks) {
      result = 1.0f;
      break;
    }
    /* On from the hit: what lies beyond the light does not shadow. */
    CtDouble dx = s->hit_point.x - from.x, dy = s->hit_point.y - from.y,
             dz = s->hit_point.z - from.z;
    far -= std::sqrt(dx * dx + dy * dy + dz * dz);
    from = s->hit_point;
    ignore = hit;
  }
  s->backface_test = saved;
  s->blockers_only = saved_blockers;
  return result;
}

CtInt32 rt_trace_ray_colour(CtColour *out, const CtPoint *origin, const CtVector *direction,
                            CtDouble near, CtDouble far, CtPoly ignore) {
  RtState *s = rt_state;
  CtShaderGlobals g = s->globals;
  CtPoly hit = s->enable ? rt_visibility(s, origin, direction, near, far, ignore) : nullptr;
  if (!hit) {
    *out = CtColour{0, 0, 0};
    if (g && s->background) {
      rt_link_push();
      g->unitI = *direction;
      rt_link_evaluate(s->background);
      *out = g->Cb;
      rt_link_pop();
    }
    if (g) g->alpha = 0;
    return 0;
  }
  if (!g) {
    *out = CtColour{0, 0, 0};
    return 1;
  }
  CtPoint point = s->hit_point;
  g->modI = s->far_distance;
  g->Pw = &point;
  rt_link_shade_hit(origin, direction, hit);
  const CtColour t = g->To;
  CtFloat tmax = std::fmax(t.red, std::fmax(t.green, t.blue));
  if ((g->alpha < 1.0f || tmax > 0) && s->depth < s->level_tested) {
    const CtPoint *pw = g->Pw;
    CtDouble dx = pw->x - origin->x, dy = pw->y - origin->y, dz = pw->z - origin->z;
    CtDouble behind = std::sqrt(dx * dx + dy * dy + dz * dz);
    CtVector along = g->unitI;
    CtColour b;
    s->depth++;
    rt_link_push();
    rt_trace_ray_colour(&b, origin, &along, behind, far, g->poly);
    CtFloat alpha_behind = g->alpha;
    rt_link_pop();
    s->depth--;
    CtFloat alpha = g->alpha;
    CtColour *c = &g->Co;
    if (alpha < 1.0f) {
      c->red += (1 - alpha) * b.red + t.red * b.red;
      c->green += (1 - alpha) * b.green + t.green * b.green;
      c->blue += (1 - alpha) * b.blue + t.blue * b.blue;
    } else {
      c->red += t.red * b.red, c->green += t.green * b.green, c->blue += t.blue * b.blue;
    }
    alpha = (1 - tmax) * alpha;
    g->alpha = alpha + (1 - alpha) * alpha_behind;
  }
  *out = g->Co;
  return 1;
}

CtInt32 rt_trace_callback(CtColour *out, const CtPoint *origin, const CtVector *direction,
                          CtDouble weight) {
  RtState *s = rt_state;
  CtFloat w = (CtFloat)(s->weight * weight);
  if (!s->enable || s->depth >= s->level_tested || w <= s->min_contrib || !s->globals) {
    rt_link_ambient(out);
    return 0;
  }
  CtPoint o = *origin;
  CtVector d = *direction;
  CtPoly ignore = s->globals->poly;
  s->depth++;
  rt_link_push();
  CtFloat previous = s->weight;
  s->weight = w;
  CtInt32 result = rt_trace_ray_colour(out, &o, &d, 0.001, 1e20, ignore);
  s->weight = previous;
  rt_link_pop();
  s->depth--;
  return result;
}
