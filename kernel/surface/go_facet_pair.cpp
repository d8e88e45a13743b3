/* go_facet_pair.cpp - the intersection of two facets: the line where their
 * planes meet, the classification of each facet's boundary against the
 * other plane (a vertex within the tolerance lies on it), the crossing
 * lists, and the segments where both facets' inside intervals overlap. */
#include <cmath>

#include "core/mm_alloc.h"
#include "go_isect.h"
#include "go_vars.h"

namespace {

/* Below this sine of their angle two planes have no line that single
 * precision can place. */
constexpr CtFloat kLeastSine = 1e-5f;

/* The line of two planes meeting at a sine of at least least. */
bool planes_line(const CtFloat p[4], const CtFloat q[4], CtFloat least, GoLine *line) {
  CtFloat n[3] = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
  CtFloat length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length < least || !(length >= kLeastSine)) return false;
  CtFloat ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
  int k = az >= ax && az >= ay ? 2 : ay >= ax ? 1 : 0;
  int a = (k + 1) % 3, b = (k + 2) % 3;
  /* p[a] u + p[b] v = -p[3], q[a] u + q[b] v = -q[3]; the determinant is n[k]. */
  CtFloat det = p[a] * q[b] - p[b] * q[a];
  line->point[k] = 0.0f;
  line->point[a] = (-p[3] * q[b] + q[3] * p[b]) / det;
  line->point[b] = (-q[3] * p[a] + p[3] * q[a]) / det;
  for (int i = 0; i < 3; i++) line->dir[i] = n[i] / length;
  return true;
}

/* Whether a crossing list after the state pass has an inside interval. */
bool has_inside(const GoCrossing *list) {
  for (const GoCrossing *c = list; c; c = c->next)
    if (c->state == GO_STATE_INSIDE && c->next) return true;
  return false;
}

/* Whether every vertex of the facet lies within eps of the plane. */
bool within(const GoFacetView *f, const CtFloat plane[4], CtFloat eps) {
  CtNat32 n = 0;
  for (CtNat32 k = 0; k < f->loop_count; k++) n += f->loop_sizes[k];
  for (CtNat32 i = 0; i < n; i++) {
    const CtFloat *x = f->vertices[i].pos;
    CtFloat d = plane[0] * x[0] + plane[1] * x[1] + plane[2] * x[2] + plane[3];
    if (d > eps || d < -eps) return false;
  }
  return true;
}

/* Whether the facet has vertices beyond eps on both sides of the plane. */
bool straddles(const GoFacetView *f, const CtFloat plane[4], CtFloat eps) {
  CtNat32 n = 0;
  for (CtNat32 k = 0; k < f->loop_count; k++) n += f->loop_sizes[k];
  bool above = false, below = false;
  for (CtNat32 i = 0; i < n && !(above && below); i++) {
    const CtFloat *x = f->vertices[i].pos;
    CtFloat d = plane[0] * x[0] + plane[1] * x[1] + plane[2] * x[2] + plane[3];
    above = above || d > eps;
    below = below || d < -eps;
  }
  return above && below;
}

} // namespace

CtBoolean go_planes_line(const CtFloat p[4], const CtFloat q[4], GoLine *line) {
  return planes_line(p, q, std::fmin(0.174f, go_state->sin_min_angle), line);
}

namespace {

inline CtFloat along(const GoLine *line, const CtFloat pos[3]) {
  return (pos[0] - line->point[0]) * line->dir[0] + (pos[1] - line->point[1]) * line->dir[1] +
         (pos[2] - line->point[2]) * line->dir[2];
}

} // namespace

CtStatus go_loop_crossings(GoWorkEntry *w, CtNat32 n, const CtFloat plane[4], const GoLine *line,
                           CtFloat *eps, GoCrossing **list) {
  CtNat32 seen = 0;
  for (CtNat32 i = 0; i < n; i++) {
    const CtFloat *x = w[i].pos;
    CtFloat d = plane[0] * x[0] + plane[1] * x[1] + plane[2] * x[2] + plane[3];
    w[i].d = d;
    w[i].cls = d > *eps ? GO_CLASS_ABOVE : d < -*eps ? GO_CLASS_BELOW : GO_CLASS_ON;
    seen |= w[i].cls;
  }
  /* A vertex's class depends on the vertex and the plane alone, so that
   * every facet around it sees it alike; no vertex is moved onto the plane
   * for the sake of one facet. */
  if ((!(seen & GO_CLASS_ABOVE) || !(seen & GO_CLASS_BELOW)) && !(seen & GO_CLASS_ON)) return 0;
  for (CtNat32 i = 0; i < n; i++) {
    const GoWorkEntry &prev = w[i == 0 ? n - 1 : i - 1], &at = w[i],
                      &next = w[i + 1 == n ? 0 : i + 1];
    CtNat32 code;
    CtEdge edge = nullptr;
    if (prev.cls != GO_CLASS_ON && at.cls != GO_CLASS_ON) {
      if (prev.cls == at.cls) continue;
      /* From the edge's own first vertex: both facets of the edge place the
       * crossing at the same point. */
      const bool own = prev.forward;
      const GoWorkEntry &from = own ? prev : at, &to = own ? at : prev;
      CtFloat f = from.d / (from.d - to.d);
      CtFloat pos[3];
      for (int k = 0; k < 3; k++) pos[k] = from.pos[k] + (to.pos[k] - from.pos[k]) * f;
      code = prev.cls == GO_CLASS_ABOVE ? GO_CODE_DOWN : GO_CODE_UP;
      CtStatus status = go_crossing_add(list, code, nullptr, prev.edge, pos, along(line, pos));
      if (status) return status;
      continue;
    }
    if (at.cls != GO_CLASS_ON) continue;
    if (prev.cls == GO_CLASS_ABOVE) {
      if (next.cls == GO_CLASS_ABOVE)
        code = GO_CODE_TOUCH_ABOVE;
      else if (next.cls == GO_CLASS_BELOW)
        code = GO_CODE_DOWN;
      else
        code = GO_CODE_ABOVE_ON, edge = at.edge;
    } else if (prev.cls == GO_CLASS_BELOW) {
      if (next.cls == GO_CLASS_ABOVE)
        code = GO_CODE_UP;
      else if (next.cls == GO_CLASS_BELOW)
        code = GO_CODE_TOUCH_BELOW;
      else
        code = GO_CODE_BELOW_ON, edge = at.edge;
    } else {
      if (next.cls == GO_CLASS_ABOVE)
        code = GO_CODE_ON_ABOVE, edge = prev.edge;
      else if (next.cls == GO_CLASS_BELOW)
        code = GO_CODE_ON_BELOW, edge = prev.edge;
      else
        code = prev.vert == next.vert ? GO_CODE_ON_BACK : GO_CODE_ON;
    }
    CtStatus status = go_crossing_add(list, code, at.vert, edge, at.pos, along(line, at.pos));
    if (status) return status;
  }
  return 0;
}

namespace {

/* The work array holds at least n entries. */
bool work_reserve(CtNat32 n) {
  if (n <= go_state->work_capacity) return true;
  CtNat32 capacity = go_state->work_capacity;
  while (capacity < n) capacity += GO_WORK_STEP;
  auto *grown =
      static_cast<GoWorkEntry *>(mm_realloc(go_state->work, capacity * sizeof(GoWorkEntry)));
  if (!grown) return false;
  go_state->work = grown;
  go_state->work_capacity = capacity;
  return true;
}

CtStatus facet_crossings(const GoFacetView *f, const CtFloat plane[4], const GoLine *line,
                         CtFloat *eps, GoCrossing **list) {
  const GoBoundaryVertex *v = f->vertices;
  for (CtNat32 l = 0; l < f->loop_count; l++) {
    CtNat32 n = f->loop_sizes[l];
    if (!work_reserve(n)) return go_out_of_memory();
    GoWorkEntry *w = go_state->work;
    for (CtNat32 i = 0; i < n; i++) {
      w[i].vert = v[i].vert;
      w[i].edge = v[i].edge;
      w[i].pos = v[i].pos;
      w[i].forward = v[i].forward;
    }
    v += n;
    if (n < 2) continue;
    CtStatus status = go_loop_crossings(w, n, plane, line, eps, list);
    if (status) return status;
  }
  return 0;
}

} // namespace

CtStatus go_facet_pair(const GoFacetView *p, const GoFacetView *q, CtFloat *eps,
                       GoSegPoint **segments) {
  *segments = nullptr;
  if (p == q) return 0;
  GoLine line;
  /* A facet within the tolerance of the other's plane lies in it: like
   * parallel facets, the pair gives nothing. */
  if (within(p, q->plane, *eps) || within(q, p->plane, *eps)) return 0;
  /* Facets within the minimum angle count as parallel, unless each
   * crosses the other's plane: then they cut each other, and leaving the
   * pair out would open the seam its neighbours cut. */
  if (!go_planes_line(p->plane, q->plane, &line) &&
      !(straddles(p, q->plane, *eps) && straddles(q, p->plane, *eps) &&
        planes_line(p->plane, q->plane, 0, &line)))
    return 0;
  GoCrossing *p_list = nullptr, *q_list = nullptr;
  CtStatus status = facet_crossings(p, q->plane, &line, eps, &p_list);
  if (!status) status = facet_crossings(q, p->plane, &line, eps, &q_list);
  if (!status && p_list && q_list) {
    CtBoolean p_touch = CV_FALSE, q_touch = CV_FALSE;
    status = go_crossings_resolve(p_list, CV_FALSE, &p_touch);
    if (!(status & CV_SEVERITY_ERROR)) status = go_crossings_resolve(q_list, CV_TRUE, &q_touch);
    if (!(status & CV_SEVERITY_ERROR) && !p_touch && !q_touch) {
      status = go_crossings_state(&p_list, CV_FALSE);
      /* A facet whose boundary only runs along the other plane has no
       * inside to share: the other facet's crossings do not matter. */
      if (!status && !has_inside(p_list)) {
        go_crossings_release(p_list);
        go_crossings_release(q_list);
        return 0;
      }
      if (!status) status = go_crossings_state(&q_list, CV_TRUE);
      if (!status) status = go_intervals_merge(p_list, q_list, *eps, segments);
    }
  }
  go_crossings_release(p_list);
  go_crossings_release(q_list);
  return status;
}
