/* rp_shoot.cpp - the main loop of progressive refinement and the
 * gathering of a step's shooters at one vertex. */
#include <algorithm>
#include <cmath>

#include "core/ss_diagn.h"
#include "rp_internal.h"
#include "rp_msgs.h"

namespace {

// Runs progressive refinement. Each step in rp_iterate takes shooters from rp_select_shooters,
// gathers their light at the entities' vertices, lets the mesh refine, clears the patches that
// shot and pushes the received energy up as new unshot power. The vertex delta links the two
// halves: rp_gather adds to the colour for good but leaves just this step's share in the delta,
// which the push reads. Counters, the interrupt flag and the power totals that decide when to stop
// live in rp_state.
constexpr CtDouble kInverseFourPi = 0.07957747154594767;

inline CtFloat dot(const CtFloat *a, const CtFloat *b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/* Whether a list of sources holds a point or distant light. */
bool has_light(const RpSource *sources) {
  for (const RpSource *src = sources; src; src = src->next)
    if (src->kind == RP_SOURCE_POINT || src->kind == RP_SOURCE_DISTANT) return true;
  return false;
}

// Codes without a test here run until rp_iterate finds no shooters, is interrupted or runs out of
// memory.
bool done(CtExecute code, CtInt32 remaining) {
  const RpState *s = rp_state;
  switch (code) {
  case CV_EXECUTE_RAD_SIMULATE_ITERATE: return remaining <= 0;
  case CV_EXECUTE_RADIOS_CONVERGE: {
    /* A light waiting to be shot has power not yet in the patches. */
    if (has_light(s->cursor)) return false;
    // Lights add their power to primary_unshot as they are shot, so the base grows with them. With
    // a base of 200 and 50 still unshot, 75 percent is shot, which ends a run whose converge is 75
    // or less. A base of zero ends the run before the division.
    const CtFloat initial = s->initial_unshot + s->primary_unshot;
    return initial <= 0 || 100.0f * (initial - rp_total_unshot()) / initial >= s->converge;
  }
  default: return false;
  }
}

/* The unshot power of the step's patch shooters. */
CtFloat shooters_unshot(const RpSource *shooters) {
  CtFloat total = 0;
  for (const RpSource *src = shooters; src; src = src->next)
    if (src->kind == RP_SOURCE_PATCH) total += rp_patch_unshot(src->patch);
  return total;
}


// An argument of another type counts as absent; found tells a real 0 from a missing value.
CtFloat get_float_arg(CtShader shader, const char *name, bool *found) {
  CtData d;
  *found = CvShaderGetArg(shader, name, &d) == 0 && d.type == CV_TYPE_FLOAT;
  return *found ? d.value.f32 : 0;
}

/* Moves every element's received energy up to its patch. */
void push_to_patches(void) {
  for (RpEntity *e = rp_state->entities; e; e = e->next) {
    if (!e->ring) continue;
    rp_props_offsets(e->copy);
    // The ring pointer names the last element, so stepping first starts at the first one, and the
    // skip below still reaches the loop's end test.
    CtPoly p = e->ring;
    do {
      p = rp_pnext(p);
      RpPatch *patch = *rp_patch(p);
      if (!patch || patch->area <= 0) continue;
      CtVert v[3];
      rp_triangle(p, v);
      // An area-weighted mean of the three vertex deltas: an element of area 2 in a patch of area
      // 8 whose vertices each received 3 adds about 0.25 * 3 = 0.75 to the patch.
      const CtFloat w = *rp_area(p) / patch->area * 0.333333f;
      const CtFloat *d0 = rp_delta(v[0]), *d1 = rp_delta(v[1]), *d2 = rp_delta(v[2]);
      for (int k = 0; k < 3; k++) patch->unshot[k] += w * (d0[k] + d1[k] + d2[k]);
    } while (p != e->ring);
  }
}

} // namespace

// The flag latches: a later poll that reports nothing does not clear it, and rp_iterate resets it
// when a run starts.
CtBoolean rp_check_interrupt(void) {
  RpState *s = rp_state;
  if (s->interrupt_check && s->interrupt_check()) {
    *s->status_word |= CV_STATUS_INTERRUPTED;
    s->interrupted = CV_TRUE;
  }
  return s->interrupted;
}

CtBoolean rp_poll_work(CtNat32 units) {
  RpState *s = rp_state;
  // Callers report work in their own units, and the callback runs once enough has built up. With
  // poll_every at 1000 and 16 units a call, the 63rd call polls (1008); the calls between return
  // the latched flag.
  s->work_since_poll += units;
  if (s->work_since_poll < s->poll_every) return s->interrupted;
  s->work_since_poll = 0;
  return rp_check_interrupt();
}

// Tries the most specific argument first: "Kdr" of an "energy" shader, then "diffuse factor", then
// one minus "specular factor", so a specular factor of 0.3 gives 0.7. With none of these, or no
// shader, the result is 1.
CtFloat rp_reflectivity(CtMaterial material) {
  CtShader r = material ? CvMaterialGetShader(material, CV_SHADER_CLASS_REFLECTANCE) : nullptr;
  if (!r) return 1.0f;
  CtShaderClass cls;
  CtString name = nullptr;
  CvShaderEnquire(r, &cls, &name, nullptr, nullptr);
  bool found = false;
  CtFloat value;
  if (name && !std::strcmp(name, "energy")) {
    value = get_float_arg(r, "Kdr", &found);
    if (found) return value;
  }
  value = get_float_arg(r, "diffuse factor", &found);
  if (found) return value;
  value = get_float_arg(r, "specular factor", &found);
  return found ? 1.0f - value : 1.0f;
}

// Adds the light of each shooter to v. The caller must have set the property offsets for e's copy,
// since the vertex fields are found through them.
void rp_gather(RpEntity *e, RpSource *shooters, CtVert v) {
  RpState *s = rp_state;
  const CtFloat *p = rp_world(v);
  const CtFloat rho = e->rho;
  CtFloat *colour = rp_colour(v), *delta = rp_delta(v);
  // Cleared even when no shooter reaches the vertex, or the push would count the last step's
  // energy again.
  delta[0] = delta[1] = delta[2] = 0;
  /* The receiver plane: the vertex normal, or the entity's plane. */
  CtFloat n[4];
  if ((e->kind & RP_KIND_NORMALS) == RP_KIND_NORMALS) {
    const CtFloat *vn = rp_at<CtFloat>(v, rp_off().vert_normal);
    std::memcpy(n, vn, 3 * sizeof(CtFloat));
    const CtFloat len = std::sqrt(dot(n, n));
    // Interpolated normals may not be of unit length, which would scale the cosines. A zero normal
    // is left alone: every cosine and plane distance is then 0 and the vertex receives nothing.
    if ((len < 0.999999f || len > 1.000001f) && len > 0)
      for (int k = 0; k < 3; k++) n[k] /= len;
    n[3] = -dot(n, p);
  } else {
    std::memcpy(n, e->plane, sizeof n);
  }
  for (RpSource *src = shooters; src; src = src->next) {
    s->gathers++;
    CtFloat f = 0;
    switch (src->kind) {
    case RP_SOURCE_POINT: {
      const CtFloat d[3] = {src->xyz[0] - p[0], src->xyz[1] - p[1], src->xyz[2] - p[2]};
      const CtFloat r2 = dot(d, d);
      if (r2 <= 0) continue;
      const CtFloat len = std::sqrt(r2);
      const CtFloat u[3] = {d[0] / len, d[1] / len, d[2] / len};
      const CtFloat cosine = dot(u, n);
      if (!(cosine > 0)) continue;
      const CtFloat back[3] = {-u[0], -u[1], -u[2]};
      // The cheap facing test comes before the visibility test. The direction passed runs from the
      // light to the vertex, here as for distant lights.
      if (s->shadows && !rp_visible(src->xyz, p, back)) continue;
      f = (CtFloat)(rho * kInverseFourPi / r2 * cosine);
      break;
    }
    case RP_SOURCE_DISTANT: {
      // For a distant light xyz is the direction the light travels, hence the minus sign in the
      // cosine.
      const CtFloat *u = src->xyz;
      const CtFloat cosine = -dot(u, n);
      if (!(cosine > 0)) continue;
      if (s->shadows) {
        // A distant light has no position, so the ray starts 1.5 scene diagonals upstream of the
        // vertex.
        const CtFloat far = 1.5f * s->diagonal;
        const CtFloat from[3] = {p[0] - far * u[0], p[1] - far * u[1], p[2] - far * u[2]};
        if (!rp_visible(from, p, u)) continue;
      }
      f = rho * cosine;
      break;
    }
    case RP_SOURCE_PATCH: {
      const RpPatch *patch = src->patch;
      const CtFloat *pp = patch->plane;
      // The vertex must lie in front of the patch, and below at least one patch corner must lie in
      // front of the receiver's plane; a patch that straddles that plane still counts.
      if (!(dot(pp, p) + pp[3] > 1e-6f)) continue;
      bool facing = false;
      for (const CtFloat *corner : patch->corner) facing = facing || dot(n, corner) + n[3] > 1e-6f;
      if (!facing) continue;
      switch (s->ff_accuracy) {
      case 0: f = patch->area * rp_sampled_ff(patch, p, n, s->sample_row) * rho; break;
      case 1: {
        CtFloat c[3] = {};
        for (const CtFloat *corner : patch->corner)
          for (int k = 0; k < 3; k++) c[k] += corner[k] / 3.0f;
        const CtFloat d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        const CtFloat r2 = dot(d, d);
        const CtFloat len = std::sqrt(r2);
        // A rough form factor from the patch's centroid, used just to pick a sample count. A
        // vertex on the centroid would divide by zero, so it gets a huge estimate and max_samples.
        const CtFloat estimate = len > 0 ? dot(pp, d) / len * patch->area / r2 : 1e30f;
        CtFloat wanted;
        if (estimate < 0.003067961f)
          wanted = s->min_samples;
        else if (estimate > 0.392699081f)
          wanted = s->max_samples;
        else {
          // The factor is one over the distance between the two thresholds, so t runs from 0 to 1;
          // an estimate of 0.1979, midway, asks for the mean of min_samples and max_samples.
          const CtFloat t = (estimate - 0.003067961f) * 2.566530106f;
          wanted = (1 - t) * s->min_samples + t * s->max_samples;
        }
        f = patch->area * rp_sampled_ff(patch, p, n, rp_pattern_choose(wanted, nullptr)) * rho;
        break;
      }
      case 2: {
        CtFloat ff = rp_analytic_ff(patch, p, n);
        if (s->shadows && ff > 0) ff *= rp_shadow_fraction(patch, p, n, ff);
        if (!(ff > 0)) continue;
        f = ff * rho;
        break;
      }
      default:
        ss_diag_begin(CV_SEVERITY_ERROR, RP_MSG_FF_METHOD, CV_MODULE_RADIOSITY);
        ss_diag_arg_int((CtInt32)s->ff_accuracy);
        ss_diag_post();
        continue;
      }
      break;
    }
    default:
      ss_diag_begin(CV_SEVERITY_ERROR, RP_MSG_SOURCE_KIND, CV_MODULE_RADIOSITY);
      ss_diag_arg_int((CtInt32)src->kind);
      ss_diag_post();
      continue;
    }
    for (int k = 0; k < 3; k++) {
      const CtFloat db = src->power[k] * f;
      colour[k] += db;
      delta[k] += db;
    }
  }
}

CtStatus rp_iterate(CtExecute code) {
  RpState *s = rp_state;
  if (!s->primaries) return 0;
  CtInt32 remaining = (CtInt32)s->iterations;
  CtStatus result = 0;
  s->interrupted = CV_FALSE;
  // The primary code skips the test and ends when rp_select_shooters returns null, once the lights
  // are used up.
  bool finished = code == CV_EXECUTE_RAD_SIMULATE_PRIMARY ? false : done(code, remaining);
  while (!finished && !s->interrupted && !s->out_of_memory) {
    RpSource *shooters = rp_select_shooters(code, remaining);
    if (!shooters) break;
    s->vertices_since_poll = 0; /* counted over each step */
    for (RpEntity *e = s->entities; e && !s->interrupted; e = e->next) {
      rp_props_offsets(e->copy);
      for (CtVert first = rp_first_vertex(e->copy), v = first; v; v = rp_vnext_in(v, first)) {
        rp_gather(e, shooters, v);
        // This break leaves just the vertex loop; the entity loop stops on the interrupted flag.
        if (++s->vertices_since_poll >= 5000) {
          s->vertices_since_poll = 0;
          if (rp_check_interrupt()) break;
        }
      }
    }
    // A max_elements of 0 means no limit.
    if (!s->max_elements || s->count.elements < s->max_elements) result = rp_refine(shooters);
    /* What a step with lights among its shooters adds to the unshot power
     * comes from the lights (and, in a mixed step, the patches' reflection
     * of power already counted): it counts as power to shoot. */
    const bool lights = has_light(shooters);
    // The shooters' own power is left out because it is cleared next. With 10 in total, 4 of it in
    // the shooters, and 9 after the push, the step added 9 - 6 = 3.
    const CtFloat before = lights ? rp_total_unshot() - shooters_unshot(shooters) : 0;
    for (RpSource *src = shooters; src; src = src->next)
      if (src->kind == RP_SOURCE_PATCH) {
        // Must come before the push: a shooter can also receive in its own step, and clearing
        // afterwards would lose that energy.
        src->patch->unshot[0] = src->patch->unshot[1] = src->patch->unshot[2] = 0;
      }
    push_to_patches();
    if (lights) s->primary_unshot += std::max(0.0f, rp_total_unshot() - before);
    // Polls once a step as well, for meshes too small to reach the vertex count above.
    rp_check_interrupt();
    // Each shooter counts as one step, so a batch of 10 uses up 10 iterations.
    for (RpSource *src = shooters; src; src = src->next) remaining--, s->steps_completed++;
    rp_release_shooters(shooters);
    finished = code != CV_EXECUTE_RAD_SIMULATE_PRIMARY && done(code, remaining);
  }
  return s->interrupted ? result | CV_STATUS_INTERRUPTED : result;
}

// The counters, shadows and ambient term are reset for any keyword; the keyword decides how much
// of the statistics goes too.
void rp_shoot_reset(const char *keyword) {
  RpState *s = rp_state;
  s->steps_completed = 0;
  s->count.rays = 0;
  s->shadows = CV_TRUE;
  s->ambient = CtColour{0, 0, 0};
  if (!std::strcmp(keyword, "radiosity")) {
    s->statistics[0] = s->statistics[1] = s->statistics[2] = 0;
  } else if (!std::strcmp(keyword, "module") || !std::strcmp(keyword, "all")) {
    std::memset(s->statistics, 0, sizeof s->statistics);
    std::memset(s->average_radiance, 0, sizeof s->average_radiance);
    std::memset(s->log_average_radiance, 0, sizeof s->log_average_radiance);
  }
}
