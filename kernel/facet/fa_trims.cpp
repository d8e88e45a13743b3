/* fa_trims.cpp - trim loops to segment loops, and the shared edge
 * polylines (see fa_trims.h).
 *
 * The face edges of a face loop are taken in ring order; all but the last
 * leave the segment loop open for the next ("continuing"), all but the
 * first add to it ("appending"). A finished loop whose ends meet is closed;
 * one whose ends lie on the parameter rectangle is an open piece, its ends
 * snapped onto the rectangle when they lie within the surface tolerance of
 * it; one ending elsewhere is reported and taken as closed.
 *
 * A polyline's points carry the parameter along the edge normalised to
 * 0 .. 1 in the edge's direction, so that each face edge on it maps them
 * onto its own interval, whichever way it runs. */
#include "fa_trims.h"

#include <new>
#include <unordered_set>
#include <vector>


#include "core/ss_diagn.h"
#include "fa_edgeseg.h"
#include "fa_facets.h"
#include "fa_fctcu.h"
#include "fa_mirror.h"
#include "fa_msgs.h"
#include "fa_seg2d.h"
#include "fa_trimnest.h"

namespace {

constexpr CtDouble kOnBoundary = 1e-10;

struct TrimRun {
  FaSurface *record;
  CtFaceLoop face_loop;
  CtSegmentLoop list; /* finished and open loops, newest first */
  CtSegmentLoop loop; /* the loop being collected */
  CtSegment last;     /* its last segment */
  bool appending, continuing;
  bool on_edge; /* the face edge being added lies on an edge */
  bool failed;  /* out of memory */
  /* The area the loop's points sweep as given, before the point tolerance
   * merges any: a loop that settles to a point keeps its sense. */
  CtDouble swept, first_uv[2], last_uv[2];
  std::vector<FaLoopSweep> sweeps;
  CtInt32 given; /* the face loop's place in the trim as given */
};
TrimRun g_tr;

FaSurfaceVertex *vertex_of(CtSegment s) { return static_cast<FaSurfaceVertex *>(s->data); }

CtSegment new_segment(const CtDouble uv[2], const CtDouble point[3]) {
  FaSurfaceVertex *v = fa_new_surface_vertex_at(g_tr.record, uv, point);
  CtSegment s = v ? CvSegmentCreate(uv, v, nullptr) : nullptr;
  if (v) v->on_edge = g_tr.on_edge;
  if (!s) {
    if (v) fa_release_surface_vertex(v, nullptr, 0);
    g_tr.failed = true;
  }
  return s;
}

void point_start(const CtDouble uv[2], const CtDouble point[3]);

void sweep_to(const CtDouble uv[2]) {
  g_tr.swept += g_tr.last_uv[0] * uv[1] - uv[0] * g_tr.last_uv[1];
  g_tr.last_uv[0] = uv[0];
  g_tr.last_uv[1] = uv[1];
}

void point_add(const CtDouble uv[2], const CtDouble point[3]) {
  if (g_tr.failed) return;
  if (!g_tr.loop) {
    point_start(uv, point);
    return;
  }
  sweep_to(uv);
  if (fa_same_point(vertex_of(g_tr.last)->point, point, fa_state->tolerance[0])) {
    vertex_of(g_tr.last)->on_edge |= g_tr.on_edge; /* where two face edges meet */
    return;
  }
  CtSegment s = new_segment(uv, point);
  if (!s) return;
  g_tr.last->next = s;
  g_tr.loop->last = s;
  g_tr.last = s;
}

void point_start(const CtDouble uv[2], const CtDouble point[3]) {
  if (g_tr.failed) return;
  if (g_tr.appending && g_tr.loop) {
    point_add(uv, point);
    return;
  }
  CtSegment s = new_segment(uv, point);
  if (!s) return;
  CtSegmentLoop l = CvSegmentLoopCreate(FA_TRIM_LOOP_BUILDING, s, s, g_tr.list);
  if (!l) {
    CvSegmentDestroy(s, nullptr);
    g_tr.failed = true;
    return;
  }
  g_tr.list = g_tr.loop = l;
  g_tr.last = s;
  g_tr.swept = 0;
  for (int k = 0; k < 2; k++) g_tr.first_uv[k] = g_tr.last_uv[k] = uv[k];
}

bool on_boundary(CtDouble u, CtDouble v, CtDouble tol) {
  const CtDouble *b = g_tr.record->uv;
  return fa_equal_at(u, b[0], tol) || fa_equal_at(u, b[1], tol) || fa_equal_at(v, b[2], tol) ||
         fa_equal_at(v, b[3], tol);
}

/* Sets each coordinate within tol of a side exactly onto it. */
void snap(CtDouble uv[2], CtDouble tol) {
  const CtDouble *b = g_tr.record->uv;
  for (int k = 0; k < 2; k++)
    for (int side = 0; side < 2; side++)
      if (fa_equal_at(uv[k], b[2 * k + side], tol)) uv[k] = b[2 * k + side];
}

void post_off_boundary(void) {
  ss_diag_begin(CV_SEVERITY_DEBUG, FA_MSG_TRIM_OFF_BOUNDARY, CV_MODULE_FACET);
  ss_diag_arg_pointer(g_tr.face_loop);
  ss_diag_post();
}

void point_end(const CtDouble uv_in[2], const CtDouble point[3]) {
  if (g_tr.continuing) {
    point_add(uv_in, point);
    return;
  }
  if (g_tr.failed || !g_tr.loop) return;
  CtSegmentLoop loop = g_tr.loop;
  CtSegment s = loop->first;
  const CtDouble t = fa_state->tolerance[1];
  sweep_to(uv_in);
  sweep_to(g_tr.first_uv);
  CtDouble e[2] = {uv_in[0], uv_in[1]};
  CtSegmentFlag cls;
  if (fa_equal_at(e[0], s->u, t) && fa_equal_at(e[1], s->v, t)) {
    cls = s == loop->last ? FA_TRIM_LOOP_POINT : FA_TRIM_LOOP_CLOSED;
    vertex_of(s)->on_edge |= g_tr.on_edge;
  } else if (on_boundary(s->u, s->v, kOnBoundary) && on_boundary(e[0], e[1], kOnBoundary)) {
    cls = FA_TRIM_LOOP_OPEN;
  } else if (!on_boundary(s->u, s->v, t) || !on_boundary(e[0], e[1], t)) {
    post_off_boundary();
    cls = FA_TRIM_LOOP_CLOSED;
  } else {
    CtDouble first[2] = {s->u, s->v};
    snap(first, t);
    snap(e, t);
    s->u = vertex_of(s)->uv[0] = first[0];
    s->v = vertex_of(s)->uv[1] = first[1];
    cls = FA_TRIM_LOOP_OPEN;
  }
  if (cls == FA_TRIM_LOOP_OPEN) {
    CtSegment end = new_segment(e, point);
    if (!end) return;
    g_tr.last->next = end;
    loop->last = g_tr.last = end;
  }
  loop->flags = cls;
  if (cls & FA_LOOP_CLOSED) loop->last->next = loop->first;
  g_tr.loop = nullptr;
  /* Mirrored points turn the loop over: turned back, it bounds what it
   * was given to. */
  const bool turned = fa_mirror_turns(g_tr.record);
  if (turned) fa_trim_loop_reverse(loop);
  if (cls != FA_TRIM_LOOP_OPEN) {
    try {
      g_tr.sweeps.push_back({loop, (turned ? -g_tr.swept : g_tr.swept) / 2, g_tr.given});
    } catch (const std::bad_alloc &) {
      g_tr.failed = true;
    }
  }
}

/* A trim point's parameters in the run's (a direction faceted from its
 * far end mirrored). */
struct RunUv {
  CtDouble uv[2];
  explicit RunUv(const CtDouble given[2]) : uv{given[0], given[1]} {
    fa_mirror_uv(g_tr.record, uv);
  }
};

void sample_start(FaCurveContext *, const FaCurveSample *s) {
  point_start(RunUv(s->uv).uv, s->world);
}
void sample_add(FaCurveContext *, const FaCurveSample *s) { point_add(RunUv(s->uv).uv, s->world); }
void sample_end(FaCurveContext *, const FaCurveSample *s) { point_end(RunUv(s->uv).uv, s->world); }

CtStatus facet_curve(SfSurfaceCurve *c, FaCurveOut start, FaCurveOut add, FaCurveOut end,
                     CtPointer user) {
  FaSurface *r = g_tr.record;
  if (!c || !c->cls->surface(c)) return CV_STATUS_ERROR_ARGUMENT; /* not on a surface yet */
  CtDouble t0 = c->t0, t1 = c->t1, *disc = nullptr;
  c->cls->interval(c, &t0, &t1);
  const CtNat32 n = c->cls->discontinuities(c, &disc);
  FaCurveContext context = {FA_CURVE_UV, user};
  return fa_face_curve_facet(c, r->transform, &r->criteria, 0, r->interrupt_test, t0, t1, n, disc,
                             &context, start, add, end);
}

/* ---- shared edge polylines ---- */

struct PolylineBuild {
  FaPolyline *line;
  bool reversed; /* faceted against the edge's direction */
  CtDouble t0, t1;
  bool failed;
};

void polyline_record(FaCurveContext *context, const FaCurveSample *s, bool always) {
  auto *b = static_cast<PolylineBuild *>(context->user);
  if (b->failed) return;
  FaPolyline *l = b->line;
  FaPolylinePoint *near = b->reversed ? l->first : l->last;
  const CtDouble tol = fa_state->tolerance[0];
  if (near && fa_same_point(near->point, s->world, tol)) {
    if (!always || l->first == l->last) return;
  }
  auto *p = static_cast<FaPolylinePoint *>(fa_edgeseg_take(FA_POOL_POLYLINE_POINT));
  if (!p) {
    b->failed = true;
    return;
  }
  const CtDouble f = b->t1 != b->t0 ? (s->t - b->t0) / (b->t1 - b->t0) : 0;
  p->t = b->reversed ? 1 - f : f;
  for (int k = 0; k < 3; k++) p->point[k] = s->world[k];
  if (!l->first) {
    l->first = l->last = p;
  } else if (b->reversed) {
    p->next = l->first;
    l->first = p;
  } else {
    l->last->next = p;
    l->last = p;
  }
}

void polyline_add(FaCurveContext *c, const FaCurveSample *s) { polyline_record(c, s, false); }
void polyline_end(FaCurveContext *c, const FaCurveSample *s) { polyline_record(c, s, true); }

void free_polyline(FaPolyline *line) {
  for (FaPolylinePoint *p = line->first; p;) {
    FaPolylinePoint *next = p->next;
    fa_edgeseg_give(FA_POOL_POLYLINE_POINT, p);
    p = next;
  }
  fa_edgeseg_give(FA_POOL_POLYLINE, line);
}

void free_point_list(FaFaceEdgeList *list) {
  for (FaFaceEdgePoint *p = list->first; p;) {
    FaFaceEdgePoint *next = p->next;
    fa_edgeseg_give(FA_POOL_FACE_EDGE_POINT, p);
    p = next;
  }
  fa_edgeseg_give(FA_POOL_FACE_EDGE_LIST, list);
}

bool runs_with_edge(CtFaceEdge fe) { return (fe->link->flags & SF_LINK_SENSE) != 0; }

/* The edge's polyline, faceted once through the face edge given. */
FaPolyline *edge_polyline(CtFaceEdge through, CtStatus *status) {
  SfEdge *edge = through->link->edge;
  if (edge->facet_slot) return static_cast<FaPolyline *>(edge->facet_slot);
  PolylineBuild b = {static_cast<FaPolyline *>(fa_edgeseg_take(FA_POOL_POLYLINE)),
                     !runs_with_edge(through), 0, 0, false};
  if (!b.line) {
    *status = CV_STATUS_ERROR_MEMORY;
    return nullptr;
  }
  SfSurfaceCurve *c = through->curve;
  b.t0 = c->t0;
  b.t1 = c->t1;
  c->cls->interval(c, &b.t0, &b.t1);
  *status = facet_curve(c, polyline_add, polyline_add, polyline_end, &b);
  if (b.failed) *status = CV_STATUS_ERROR_MEMORY;
  if (*status || !b.line->first) {
    if (!*status) *status = CV_STATUS_ERROR_MEMORY;
    free_polyline(b.line);
    return nullptr;
  }
  edge->facet_slot = b.line;
  return b.line;
}

/* The face edge's points along the polyline, in its own direction. */
FaFaceEdgeList *face_edge_points(CtFaceEdge fe, const FaPolyline *line) {
  if (fe->link->facet_slot) return static_cast<FaFaceEdgeList *>(fe->link->facet_slot);
  auto *list = static_cast<FaFaceEdgeList *>(fa_edgeseg_take(FA_POOL_FACE_EDGE_LIST));
  if (!list) return nullptr;
  SfSurfaceCurve *c = fe->curve;
  CtDouble t0 = c->t0, t1 = c->t1;
  c->cls->interval(c, &t0, &t1);
  const bool with = runs_with_edge(fe);
  for (FaPolylinePoint *p = line->first; p; p = p->next) {
    auto *q = static_cast<FaFaceEdgePoint *>(fa_edgeseg_take(FA_POOL_FACE_EDGE_POINT));
    if (!q) {
      free_point_list(list);
      return nullptr;
    }
    const CtDouble f = with ? p->t : 1 - p->t;
    const CtDouble t = f <= 0 ? t0 : f >= 1 ? t1 : t0 + f * (t1 - t0);
    c->cls->uv_point(c, t, q->uv);
    q->on = p;
    if (!list->first) {
      list->first = list->last = q;
    } else if (with) {
      list->last->next = q;
      list->last = q;
    } else {
      q->next = list->first;
      list->first = q;
    }
  }
  fe->link->facet_slot = list;
  return list;
}

CtStatus shared_face_edge(CtFaceEdge fe) {
  CtStatus status = 0;
  SfEdge *edge = fe->link->edge;
  CtFaceEdge through = edge->first && edge->first->curve->surface ? edge->first : fe;
  const FaPolyline *line = edge_polyline(through, &status);
  if (!line) return status;
  FaFaceEdgeList *list = face_edge_points(fe, line);
  if (!list) return CV_STATUS_ERROR_MEMORY;
  for (FaFaceEdgePoint *p = list->first; p && !g_tr.failed; p = p->next) {
    const RunUv at(p->uv);
    if (p == list->first)
      point_start(at.uv, p->on->point);
    else if (p != list->last)
      point_add(at.uv, p->on->point);
    else if (!g_tr.continuing)
      point_end(at.uv, p->on->point);
    p->segment = g_tr.last;
  }
  return g_tr.failed ? CV_STATUS_ERROR_MEMORY : 0;
}

template <typename Fn>
void each_face_edge(CtFaceLoop loop, Fn fn) {
  if (!loop->last) return;
  CtFaceEdge fe = loop->last->next;
  for (;;) {
    CtFaceEdge next = fe->next;
    const bool last = fe == loop->last;
    fn(fe);
    if (last) break;
    fe = next;
  }
}

/* The face edges' points forget the segments given, which are then
 * destroyed: joining crossing loops left them out. */
void forget_segments(SfFace *face, const std::vector<CtSegment> &gone) {
  if (gone.empty()) return;
  const std::unordered_set<CtSegment> set(gone.begin(), gone.end());
  for (CtFaceLoop fl = face->first_loop; fl; fl = fl->next)
    each_face_edge(fl, [&](CtFaceEdge fe) {
      auto *list = fe->link ? static_cast<FaFaceEdgeList *>(fe->link->facet_slot) : nullptr;
      for (FaFaceEdgePoint *p = list ? list->first : nullptr; p; p = p->next)
        if (set.count(static_cast<CtSegment>(p->segment))) p->segment = nullptr;
    });
  for (CtSegment s : gone) CvSegmentDestroy(s, nullptr);
}

} // namespace

CtSegmentLoop fa_trims_to_segment_loops(SfFace *face, FaSurface *record, CtBoolean reverse,
                                        CtStatus *status) {
  g_tr = TrimRun{};
  g_tr.record = record;
  *status = 0;
  const bool retain = (record->flags & FA_SURF_RETAIN_SHARE) != 0;
  /* Each loop added goes before those given earlier. */
  CtInt32 loops = 0;
  for (CtFaceLoop fl = face->first_loop; fl; fl = fl->next) loops++;
  for (CtFaceLoop fl = face->first_loop; fl && !*status; fl = fl->next) {
    g_tr.face_loop = fl;
    g_tr.given = --loops;
    g_tr.loop = nullptr;
    CtSegmentLoop before = g_tr.list;
    CtInt32 count = 0, index = 0;
    each_face_edge(fl, [&](CtFaceEdge) { count++; });
    each_face_edge(fl, [&](CtFaceEdge fe) {
      if (*status) return;
      g_tr.appending = count > 1 && index > 0;
      g_tr.continuing = count > 1 && index < count - 1;
      index++;
      g_tr.on_edge = fe->link && fe->link->edge;
      if (retain && g_tr.on_edge)
        *status = shared_face_edge(fe);
      else
        *status = facet_curve(fe->curve, sample_start, sample_add, sample_end, nullptr);
      if (g_tr.failed) *status = CV_STATUS_ERROR_MEMORY;
    });
    if (g_tr.loop && !*status) { /* the faceting stopped without an end */
      g_tr.continuing = false;
      const FaSurfaceVertex *v = vertex_of(g_tr.last);
      point_end(v->uv, v->point);
      if (g_tr.failed) *status = CV_STATUS_ERROR_MEMORY;
    }
    for (CtSegmentLoop l = g_tr.list; l != before && !*status; l = l->next)
      if (fa_trim_loop_crosses_itself(l)) {
        ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, FA_MSG_TRIM_CROSSES_ITSELF, CV_MODULE_FACET);
        ss_diag_arg_pointer(fl);
        ss_diag_post();
        *status = CV_STATUS_ERROR_ARGUMENT;
      }
  }
  if (!*status) {
    std::vector<CtSegment> dropped;
    FaTouch touch{};
    const FaNesting nesting = fa_trims_nest(&g_tr.list, record, &dropped, g_tr.sweeps, &touch);
    if (nesting == FA_NEST_NO_MEMORY) *status = CV_STATUS_ERROR_MEMORY;
    if (nesting == FA_NEST_UNDER_TOLERANCE)
      *status = FA_STATUS_DEGENERATE;      /* the caller says why */
    if (nesting == FA_NEST_NOTHING_LEFT) { /* facets none, and says why */
      ss_diag_begin(CV_SEVERITY_WARNING | CV_STATUS_FAILED, FA_MSG_TRIMS_LEAVE_NOTHING,
                    CV_MODULE_FACET);
      ss_diag_arg_pointer(face);
      ss_diag_post();
    }
    if (nesting == FA_NEST_TOUCHING) {
      fa_mirror_uv(record, touch.uv); /* the surface's own parameters */
      ss_diag_begin(CV_STATUS_ERROR_ARGUMENT, FA_MSG_TRIMS_TOUCH, CV_MODULE_FACET);
      ss_diag_arg_int(touch.loops[0]);
      ss_diag_arg_int(touch.loops[1]);
      ss_diag_arg_pointer(face);
      ss_diag_arg_double(touch.uv[0]);
      ss_diag_arg_double(touch.uv[1]);
      ss_diag_post();
      *status = CV_STATUS_ERROR_ARGUMENT;
    }
    forget_segments(face, dropped);
  }
  if (reverse && !*status)
    for (CtSegmentLoop l = g_tr.list; l; l = l->next) fa_trim_loop_reverse(l);
  if (*status) {
    if (g_tr.loop) g_tr.loop->last->next = nullptr;
    fa_loops_destroy(&g_tr.list, CV_TRUE, nullptr);
  }
  CtSegmentLoop list = g_tr.list;
  g_tr = TrimRun{};
  return list;
}

void fa_trims_set_topology(SfFace *face, CtPrim facets) {
  const CtInt32 o =
      CvContentsFindOffset(CvPrimitiveGetContents(facets), CV_PROP_VERT_TOPOLOGY_DATA);
  if (o < 0) return;
  for (CtFaceLoop fl = face->first_loop; fl; fl = fl->next)
    each_face_edge(fl, [&](CtFaceEdge fe) {
      if (!fe->link) return;
      auto *list = static_cast<FaFaceEdgeList *>(fe->link->facet_slot);
      if (!list || list->first == list->last) return;
      CtPointer value = fe->head.data;
      if (!value && fe->link->edge) value = fe->link->edge->head.data;
      if (!value) value = fl->head.data;
      if (!value) return;
      for (FaFaceEdgePoint *p = list->first; p; p = p->next) {
        auto *s = static_cast<CtSegment>(p->segment);
        FaSurfaceVertex *v = s ? vertex_of(s) : nullptr;
        if (v && v->facet_vertex)
          *reinterpret_cast<CtPointer *>(reinterpret_cast<char *>(v->facet_vertex) + o) = value;
      }
    });
}

void fa_trims_release_shared(SfFace *face) {
  for (CtFaceLoop fl = face->first_loop; fl; fl = fl->next)
    each_face_edge(fl, [&](CtFaceEdge fe) {
      if (!fe->link) return;
      if (fe->link->facet_slot)
        free_point_list(static_cast<FaFaceEdgeList *>(fe->link->facet_slot));
      fe->link->facet_slot = nullptr;
      SfEdge *edge = fe->link->edge;
      if (!edge || !edge->facet_slot) return;
      CtFaceEdge other = edge->first;
      do {
        if (other->link->facet_slot) return;
        other = other->link->next;
      } while (other && other != edge->first);
      free_polyline(static_cast<FaPolyline *>(edge->facet_slot));
      edge->facet_slot = nullptr;
    });
}
