/* rp_solution.cpp - the solution handed back: the copies with their
 * element rings as polygon lists, the ambient term put into the
 * "radiosity" shader, and the totals and averages of the solution. */
#include <cmath>

#include "core/ss_diagn.h"
#include "interp/ss_journ.h"
#include "rp_internal.h"
#include "shading/si_internal.h"
#include "rp_msgs.h"

namespace {

// Prepares the solution for the caller from the state the shooting left behind.
// CvRadiosityGetSolution first derives the ambient term from the power still unshot, then the
// average radiances, then stores each entity's ring and hands the ambient colour to the radiosity
// shader if there is one. CvRadiosityGetSolutionList just stores the rings, leaving ambient and
// averages as they were.
void post_three(CtInt32 number, const CtFloat v[3]) {
  ss_diag_begin(CV_SEVERITY_DEBUG, number, CV_MODULE_RADIOSITY);
  for (int k = 0; k < 3; k++) ss_diag_arg_double(v[k]);
  ss_diag_post();
}

} // namespace

// Walks the patches of all entities, lights included, whereas rp_patch_array lists receivers
// alone.
CtFloat rp_total_unshot(void) {
  CtFloat total = 0;
  for (RpEntity *e = rp_state->entities; e; e = e->next)
    for (RpMesh *m = e->mesh; m; m = m->next)
      for (RpPatch *p = m->patches; p; p = p->next) total += rp_patch_unshot(p);
  return total;
}

void rp_ambient(void) {
  RpState *s = rp_state;
  // Zero is stored rather than left, because the solution call passes this value on to the shader.
  if (!s->ambient_on) {
    s->ambient = CtColour{0, 0, 0};
    return;
  }
  const CtFloat area = s->light_area + s->receiver_area;
  CtFloat u[3] = {0, 0, 0}, r[3] = {0, 0, 0};
  for (RpEntity *e = s->entities; e; e = e->next) {
    const CtFloat c[3] = {e->average.red, e->average.green, e->average.blue};
    CtFloat patch_area = 0;
    for (RpMesh *m = e->mesh; m; m = m->next)
      for (RpPatch *p = m->patches; p; p = p->next) {
        // Unshot power is held per unit of area, so it is weighted by the patch area before
        // averaging.
        for (int k = 0; k < 3; k++) u[k] += c[k] * p->unshot[k] * p->area;
        patch_area += p->area;
      }
    for (int k = 0; k < 3; k++) r[k] += patch_area * c[k] * e->rho;
  }
  CtFloat ambient[3];
  for (int k = 0; k < 3; k++) {
    if (area > 0) r[k] /= area, u[k] /= area;
    // Sums the endless reflections u + ur + urr + ... as u / (1 - r): u = 0.2 and r = 0.5 give
    // 0.4. An r of exactly 1 would divide by zero, so u is used as it is.
    ambient[k] = r[k] == 1.0f ? u[k] : u[k] / (1 - r[k]);
  }
  s->ambient = CtColour{ambient[0], ambient[1], ambient[2]};
  const CtFloat shown[3] = {ambient[0], ambient[1], ambient[2]};
  post_three(RP_MSG_AMBIENT, shown);
}

void rp_radiance_statistics(void) {
  RpState *s = rp_state;
  const CtFloat area = s->light_area + s->receiver_area;
  CtFloat average[3] = {0, 0, 0}, log_average[3] = {0, 0, 0};
  for (RpEntity *e = s->entities; e; e = e->next) {
    if (!e->ring) continue;
    rp_props_offsets(e->copy);
    CtPoly p = e->ring;
    do {
      p = rp_pnext(p);
      CtVert v[3];
      rp_triangle(p, v);
      // One visible vertex is enough for the element to count.
      if (!((*rp_vflags(v[0]) | *rp_vflags(v[1]) | *rp_vflags(v[2])) & RP_VERT_FLAG_VISIBLE))
        continue;
      const CtFloat w = *rp_area(p);
      for (CtVert x : v) {
        const CtFloat *c = rp_colour(x);
        const bool positive = c[0] > 0 && c[1] > 0 && c[2] > 0;
        for (int k = 0; k < 3; k++) {
          average[k] += c[k] * w / 3;
          // The logarithm needs positive values, so a vertex with any channel at or below 0 is
          // left out of all three. The area is divided out here, while the plain average is
          // divided after the loop. An element of area 6 in a total of 12 with colour 100 adds 1
          // here and 50 to the plain average.
          if (positive && area > 0) log_average[k] += std::log10(c[k]) * w / (3 * area);
        }
      }
    } while (p != e->ring);
  }
  if (area > 0)
    for (CtFloat &a : average) a /= area;
  std::memcpy(s->average_radiance, average, sizeof average);
  std::memcpy(s->log_average_radiance, log_average, sizeof log_average);
  if (s->debug) {
    post_three(RP_MSG_AVERAGE, average);
    post_three(RP_MSG_LOG_AVERAGE, log_average);
  }
}

/* Journalled as one call: the kernel calls it makes inside (the rings put
 * back, the shader's ambient term) are the solution's own business. */
SS_JOURNALLED(CtPref, CvRadiosityGetSolution, (void)) {
  RpState *s = rp_state;
  if (!s) return nullptr;
  *s->status_word = 0;
  if (!s->entities) return nullptr;
  // Must precede the shader update below, which passes on the ambient colour computed here.
  rp_ambient();
  rp_radiance_statistics();
  if (s->debug) rp_stats_report();
  for (RpEntity *e = s->entities; e; e = e->next) rp_store_ring(e);
  if (s->radiosity_shader) {
    CtData d;
    CvDataSetColour(&d, &s->ambient);
    si_shader_set_arg(s->radiosity_shader, "ambient", &d);
  }
  return s->solution;
}

/* Journalled as one call, as CvRadiosityGetSolution: the rings it puts
 * back are the solution's own business. */
SS_JOURNALLED(CtPref, CvRadiosityGetSolutionList, (void)) {
  RpState *s = rp_state;
  if (!s || !s->entities) return nullptr;
  for (RpEntity *e = s->entities; e; e = e->next) rp_store_ring(e);
  return s->solution;
}
