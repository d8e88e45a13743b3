/* go_intersect.cpp - intersecting faceted primitives: collecting the
 * polygon and mesh primitives of reference lists or of the scene,
 * preparing each once (a mesh with edges, side links, planes, bounds and
 * loops), culling pairs by their boxes, enumerating facet pairs with
 * interrupt polls, and finishing every prepared primitive on every path,
 * so that a failure or an interruption still leaves valid meshes. */
#include "core/pg_services.h"
#include "core/ss_handle.h"
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/mm_alloc.h"
#include "core/pg_keep.h"
#include "core/ss_diagn.h"
#include "go_candidates.h"
#include "go_msgs.h"

using namespace go;

namespace {

constexpr CtFloat kBoxSlack = 1e-6f;
/* Of the pair's size: the least tolerance. */
constexpr CtFloat kLeastEpsilon = 1e-6f;

/* The prepared primitives of one run, each once. */
struct Run {
  GoMesh *meshes = nullptr;
  CtNat32 count = 0, capacity = 0;
  bool interrupted = false;

  ~Run() { mm_free(meshes); }
  GoMesh *find(CtPrim prim) {
    for (CtNat32 k = 0; k < count; k++)
      if (meshes[k].prim == prim) return &meshes[k];
    return nullptr;
  }
};

bool interrupt_pending(void) {
  return (*go_state->status_word & CV_STATUS_INTERRUPTED) || go_check_interrupt();
}

CtStatus nothing_to_intersect(void) {
  ss_diag_begin(CV_SEVERITY_WARNING, GO_MSG_NOTHING_TO_INTERSECT, CV_MODULE_GEOPS);
  ss_diag_post();
  return CV_STATUS_BAD_ARGUMENT;
}

/* The polygon and mesh primitives of a reference ring, in ring order. */
CtStatus collect(CtPref list, CtPref *out, CtNat32 *count) {
  *out = nullptr;
  *count = 0;
  if (!list) return 0;
  CtPref r = list;
  do {
    r = r->next;
    CtPrim prim = CvPrimitiveReferenceGetPrim(r);
    CtPrimType type = CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK;
    if (prim && (type == CV_PRIM_TYPE_POLY || type == CV_PRIM_TYPE_MESH)) {
      CtPref node = CvPrimitiveReferenceCreate(prim);
      if (!node) {
        CvPrimitiveReferenceDestroy(*out, CV_FALSE);
        *out = nullptr;
        return go_out_of_memory();
      }
      *out = CvPrimitiveReferenceAppend(*out, node);
      ++*count;
    }
  } while (r != list);
  return 0;
}

const CtProp kNeeded[] = {CV_PROP_PRIM_BOUNDS, CV_PROP_PRIM_EDGES, CV_PROP_POLY_EDGES,
                          GO_PROP_POLY_WORK,   CV_PROP_POLY_PLANE, CV_PROP_POLY_AREA,
                          CV_PROP_POLY_FLAGS,  CV_PROP_POLY_NEXT,  CV_PROP_EDGE_NEXT,
                          CV_PROP_EDGE_FLAGS,  CV_PROP_EDGE_VREFS, CV_PROP_EDGE_POLYS,
                          CV_PROP_EDGE_EDGES};

} // namespace

CtStatus go_mesh_prepare(GoMesh *m, CtPrim prim) {
  *m = GoMesh{};
  m->prim = prim;
  CtPrimFlag flags = (CvPrimitiveGetFlags(prim) & ~CV_PRIM_TYPE_MASK) | CV_PRIM_TYPE_MESH;
  CtData d;
  CvDataSetGenericPtr(&d, &flags);
  pg_prim_set_property(prim, CV_PROP_PRIM_FLAGS, &d);
  CtContents contents = CvPrimitiveGetContents(prim);
  CtContents wanted =
      CvContentsUnion(contents, (CtNat32)(sizeof kNeeded / sizeof kNeeded[0]), (CtProp *)kNeeded);
  if (!wanted) return go_out_of_memory();
  if (wanted != contents) {
    CtStatus s = pg_set_contents(prim, wanted);
    if (s & CV_STATUS_FAILED) return s & CV_STATUS_NO_MEMORY ? go_out_of_memory() : s;
  }
  /* The kernel builds edges only where there are none. */
  if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_EDGES, &d) == 0 && d.value.ptr &&
      ptr_at(d.value.ptr, 0)) {
    pg_edge_destroy(prim, nullptr);
    CtEdge none = nullptr;
    CvDataSetGenericPtr(&d, &none);
    pg_prim_set_property(prim, CV_PROP_PRIM_EDGES, &d);
  }
  pg_prim_reset_property(prim, CV_PROP_PRIM_EDGES);
  pg_prim_reset_property(prim, CV_PROP_PRIM_BOUNDS);
  CtStatus status = 0;
  GoOffsets *o = go_offsets(prim, &status);
  if (!o) return go_out_of_memory();
  m->o = *o;
  CtPoly head = first_poly(m);
  if (CtPoly f = head) do {
      m->facets++;
      f = p_next(m, f);
    } while (f && f != head);
  status = go_mesh_build_loops(m);
  if (!status) return 0;
  /* Nothing is cut yet: without loops the facets keep their rings. */
  CtPoly first = first_poly(m), f = first;
  if (f) do {
      if (GoLoop *l = p_loops(m, f)) {
        GoLoop *k = l;
        do {
          GoLoop *next = k->next;
          go_loop_release(k);
          k = next;
        } while (k != l);
      }
      p_set_loops(m, f, nullptr);
      f = p_next(m, f);
    } while (f && f != first);
  if (status == GO_STATUS_BROKEN_EDGES) {
    /* The kernel ran out of memory building the edges: leave none. */
    pg_edge_destroy(prim, nullptr);
    CtEdge none = nullptr;
    CvDataSetGenericPtr(&d, &none);
    pg_prim_set_property(prim, CV_PROP_PRIM_EDGES, &d);
    return go_out_of_memory();
  }
  return status;
}

namespace {

/* Prepares prim once for this run. */
CtStatus prepare(Run &run, CtPrim prim) {
  if (run.find(prim)) return 0;
  if (run.count == run.capacity) {
    CtNat32 capacity = run.capacity + 8;
    auto *grown = static_cast<GoMesh *>(mm_realloc(run.meshes, capacity * sizeof(GoMesh)));
    if (!grown) return go_out_of_memory();
    run.meshes = grown;
    run.capacity = capacity;
  }
  /* Kept as it is, to be put back when the run fails. */
  CtPrim kept = pg_keep(prim);
  if (!kept) return go_out_of_memory();
  GoMesh *m = &run.meshes[run.count++];
  CtStatus status = go_mesh_prepare(m, prim);
  m->kept = kept;
  m->closed = !status && go_mesh_open_edges(m) == 0;
  return status;
}

CtStatus finish_all(Run &run) {
  CtStatus status = 0;
  for (CtNat32 k = 0; k < run.count; k++) {
    CtStatus s = go_mesh_finish(&run.meshes[k]);
    if (s && !status) status = s;
  }
  return status;
}

/* Whether the finished meshes hold what a run promises: a closed mesh has
 * no open edge, and when every mesh was closed, every cut closes into
 * loops. 0x40000002 with error 556 when not. */
CtStatus check(Run &run) {
  bool all_closed = true, holds = true;
  for (CtNat32 k = 0; k < run.count; k++) all_closed = all_closed && run.meshes[k].closed;
  for (CtNat32 k = 0; k < run.count && holds; k++) {
    const GoMesh *m = &run.meshes[k];
    if (m->closed && go_mesh_open_edges(m)) holds = false;
    CtBoolean closed = CV_TRUE;
    if (all_closed && holds) {
      CtStatus status = go_mesh_cuts_closed(m, &closed);
      if (status) return status;
    }
    holds = holds && closed;
  }
  if (holds) return 0;
  ss_diag_begin(CV_SEVERITY_ERROR, GO_MSG_SEAMS_OPEN, CV_MODULE_GEOPS);
  ss_diag_post();
  return CV_STATUS_ERROR_FAILED;
}

/* Prepares every primitive of a collected ring, polling between them. */
CtStatus prepare_ring(Run &run, CtPref ring, bool poll_after_each) {
  if (!ring) return 0;
  CtPref r = ring;
  bool first = true;
  do {
    r = r->next;
    if (!first && !poll_after_each && interrupt_pending()) {
      run.interrupted = true;
      return 0;
    }
    first = false;
    CtStatus s = prepare(run, CvPrimitiveReferenceGetPrim(r));
    if (s) return s;
    if (poll_after_each && interrupt_pending()) {
      run.interrupted = true;
      return 0;
    }
  } while (r != ring);
  return 0;
}

const CtFloat *bounds(CtPrim prim) {
  CtData d;
  if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_BOUNDS, &d) || !d.value.ptr) return nullptr;
  return static_cast<const CtFloat *>(d.value.ptr);
}

bool boxes_meet(CtPrim p, CtPrim q) {
  const CtFloat *a = bounds(p), *b = bounds(q);
  if (!a || !b) return false;
  for (int k = 0; k < 3; k++)
    if (!(a[2 * k + 1] + kBoxSlack >= b[2 * k] && b[2 * k + 1] + kBoxSlack >= a[2 * k]))
      return false;
  return true;
}

/* The tolerance of a primitive pair, from the size of both: the distance
 * within which points are one and vertices lie on a plane, the global
 * epsilon of it (at least a millionth, well above single precision). */
void set_pair_tolerances(CtPrim p, CtPrim q) {
  CtFloat size = 0;
  for (const CtFloat *b : {bounds(p), bounds(q)})
    if (b)
      for (int k = 0; k < 3; k++) size = std::fmax(size, b[2 * k + 1] - b[2 * k]);
  if (!(size > 0) || !std::isfinite(size)) size = 1;
  go_state->length_scale = size;
  go_state->local_epsilon = size * std::fmax(go_state->global_epsilon, kLeastEpsilon);
}

/* The facet's boundary from its loops, into scratch view k. */
CtStatus view_of(const GoMesh *m, CtPoly f, int k, GoFacetView *view) {
  GoViewScratch &s = go_state->views[k];
  CtNat32 nv = 0, nl = 0;
  GoLoop *first = p_loops(m, f);
  view->plane = p_plane(m, f);
  view->loop_count = 0;
  if (!first) return 0;
  GoLoop *l = first;
  do {
    nl++;
    GoLoopNode *n = l->nodes;
    do nv++, n = n->next;
    while (n != l->nodes);
    l = l->next;
  } while (l != first);
  if (nv > s.vertex_capacity) {
    CtNat32 capacity = nv + 32;
    auto *grown = static_cast<GoBoundaryVertex *>(
        mm_realloc(s.vertices, capacity * sizeof(GoBoundaryVertex)));
    if (!grown) return go_out_of_memory();
    s.vertices = grown;
    s.vertex_capacity = capacity;
  }
  if (nl > s.loop_capacity) {
    CtNat32 capacity = nl + 8;
    auto *grown = static_cast<CtNat32 *>(mm_realloc(s.sizes, capacity * sizeof(CtNat32)));
    if (!grown) return go_out_of_memory();
    s.sizes = grown;
    s.loop_capacity = capacity;
  }
  nv = nl = 0;
  l = first;
  do {
    CtNat32 start = nv;
    GoLoopNode *n = l->nodes;
    do {
      CtVert v = node_start(m, n);
      s.vertices[nv++] = {v, n->edge, v_pos(m, v),
                          (n->flags & GO_NODE_FORWARD) ? CV_TRUE : CV_FALSE};
      n = n->next;
    } while (n != l->nodes);
    s.sizes[nl++] = nv - start;
    l = l->next;
  } while (l != first);
  view->loop_count = nl;
  view->loop_sizes = s.sizes;
  view->vertices = s.vertices;
  return 0;
}

/* False when every vertex of the facet lies beyond eps on one side of the
 * plane: then no loop of it crosses or touches the plane, and the pair
 * gives nothing. */
bool meets_plane(const GoFacetView &v, const CtFloat *plane, CtFloat eps) {
  CtNat32 n = 0;
  for (CtNat32 k = 0; k < v.loop_count; k++) n += v.loop_sizes[k];
  bool above = false, below = false;
  for (CtNat32 i = 0; i < n; i++) {
    const CtFloat *x = v.vertices[i].pos;
    CtFloat d = plane[0] * x[0] + plane[1] * x[1] + plane[2] * x[2] + plane[3];
    if (d > eps)
      above = true;
    else if (d < -eps)
      below = true;
    else
      return true;
    if (above && below) return true;
  }
  return false;
}

/* Intersects facet s of p with facet t of q and cuts the segments into
 * them; vs is s's view, renewed after a cut. */
CtStatus facet_pair(GoMesh *p, CtPoly s, GoFacetView *vs, GoMesh *q, CtPoly t) {
  GoSegPoint *segments = nullptr;
  CtFloat eps = go_state->local_epsilon;
  CtStatus status = 0;
  if (vs->loop_count && p_loops(q, t) && meets_plane(*vs, p_plane(q, t), eps)) {
    GoFacetView vt;
    status = view_of(q, t, 1, &vt);
    if (!status && vt.loop_count) status = go_facet_pair(vs, &vt, &eps, &segments);
  }
  if (segments) {
    CtStatus cut = go_mesh_cut(p, s, segments, CV_FALSE);
    if (go_state->update_both) {
      CtStatus other = go_mesh_cut(q, t, segments, CV_TRUE);
      if (!cut) cut = other;
    }
    go_seg_points_release(segments);
    if (!status) status = cut;
    CtStatus again = view_of(p, s, 0, vs);
    if (!status) status = again;
  }
  return status;
}

/* What ends the enumeration after a pair's answer. */
bool stops(CtStatus status) {
  return (status & CV_STATUS_NO_MEMORY) || (status && go_state->quit_on_error);
}

/* Counts pairs considered; polls the interrupt when they reach the
 * polling interval. 64 when interrupted. */
CtStatus poll(CtNat32 pairs) {
  go_state->pair_count += pairs;
  if (go_state->pair_count < go_state->poll_interval) return 0;
  go_state->pair_count %= go_state->poll_interval;
  return interrupt_pending() ? CV_STATUS_INTERRUPTED : 0;
}

/* Facet s with t and every facet after it up to end (t and the pieces
 * cut off it); counts the pairs in *tested. */
CtStatus run_pairs(GoMesh *p, CtPoly s, GoFacetView *vs, GoMesh *q, CtPoly t, CtPoly end,
                   CtNat32 *tested) {
  do {
    CtStatus status = facet_pair(p, s, vs, q, t);
    ++*tested;
    if (stops(status)) return status;
    status = poll(1);
    if (status) return status;
    t = p_next(q, t);
  } while (t && t != end);
  return 0;
}

/* Every facet pair of p and q whose boxes meet (each unordered pair once
 * when they are one primitive), in ring order; pieces cut off a facet are
 * tried with what their facet was. The interrupt is polled every n pairs
 * tried, and for the pairs culled, once after each facet of p when they
 * make n. 64 when interrupted. */
CtStatus facet_pairs(GoMesh *p, GoMesh *q) {
  const bool self = p == q;
  GoFacetList ls{}, lt{};
  CtStatus status = go_facet_list_make(p, &ls);
  if (!status && !self) status = go_facet_list_make(q, &lt);
  if (self) lt = ls;
  GoCandidate *pairs = nullptr;
  CtNat32 npairs = 0;
  if (!status) status = go_candidates_find(&ls, &lt, 2 * go_state->local_epsilon, &pairs, &npairs);
  CtNat32 k = 0, tested = 0;
  for (CtNat32 i = 0; !status && i < ls.count; i++) {
    CtNat32 from = k;
    while (k < npairs && pairs[k].s == i) k++;
    CtPoly s = ls.facets[i];
    do {
      GoFacetView vs;
      if (from < k) status = view_of(p, s, 0, &vs);
      for (CtNat32 c = from; !status && c < k; c++) {
        CtNat32 j = pairs[c].t;
        if (self && j < i) continue;
        /* With itself, a facet meets only the pieces after it. */
        CtPoly t = self && j == i ? p_next(p, s) : lt.facets[j];
        if (self && j == i && t == lt.after[j]) continue;
        status = run_pairs(p, s, &vs, q, t, lt.after[j], &tested);
      }
      /* The pairs culled count as considered. */
      if (!status && q->facets > tested) status = poll(q->facets - tested);
      tested = 0;
      s = p_next(p, s);
    } while (!status && s && s != ls.after[i]);
  }
  mm_free(pairs);
  go_facet_list_free(&ls);
  if (!self) go_facet_list_free(&lt);
  return status;
}

/* The answer of a run: its failure, else what finishing found. */
CtStatus conclude(Run &run, CtStatus failure, CtPref ra, CtPref rb) {
  CtStatus finished = finish_all(run);
  CvPrimitiveReferenceDestroy(ra, CV_FALSE);
  CvPrimitiveReferenceDestroy(rb, CV_FALSE);
  const bool stopped = failure == CV_STATUS_INTERRUPTED || run.interrupted;
  CtStatus status = failure ? failure : finished;
  if (!status && !stopped) status = check(run);
  /* A run that fails or is stopped leaves every primitive as it was. */
  for (CtNat32 k = 0; k < run.count; k++) {
    GoMesh *m = &run.meshes[k];
    if (status || stopped)
      pg_put_back(m->prim, m->kept);
    else
      CvPrimitiveDestroy(m->kept);
  }
  run.count = 0;
  return stopped ? 0 : status;
}

} // namespace

CtStatus CvPrimitiveReferenceIntersect(CtPref a, CtPref b) {
  if (!go_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  if (ss_ring_check(a, SS_KIND_PRIM, "CvPrimitiveReferenceIntersect") ||
      ss_ring_check(b, SS_KIND_PRIM, "CvPrimitiveReferenceIntersect"))
    return CV_STATUS_ERROR_ARGUMENT;
  CtPref ra = nullptr, rb = nullptr;
  CtNat32 na = 0, nb = 0;
  CtStatus status = collect(a, &ra, &na);
  if (!status) status = collect(b, &rb, &nb);
  Run run;
  if (status || !na || !nb) {
    CvPrimitiveReferenceDestroy(ra, CV_FALSE);
    CvPrimitiveReferenceDestroy(rb, CV_FALSE);
    return status ? status : nothing_to_intersect();
  }
  go_state->pair_count = 0;
  status = prepare_ring(run, ra, false);
  if (!status && !run.interrupted) status = prepare_ring(run, rb, false);
  if (status || run.interrupted) return conclude(run, status, ra, rb);
  CtPref x = ra;
  do {
    x = x->next;
    GoMesh *p = run.find(CvPrimitiveReferenceGetPrim(x));
    CtPref y = rb;
    do {
      y = y->next;
      GoMesh *q = run.find(CvPrimitiveReferenceGetPrim(y));
      if (!boxes_meet(p->prim, q->prim)) continue;
      set_pair_tolerances(p->prim, q->prim);
      status = facet_pairs(p, q);
      if (status) return conclude(run, status, ra, rb);
    } while (y != rb);
  } while (x != ra);
  return conclude(run, 0, ra, rb);
}

CtStatus go_interpenetrate_scene(void) {
  CtPref ring = nullptr;
  CtNat32 n = 0;
  CtStatus status = collect(CvPrimitiveListGet(), &ring, &n);
  if (status) return status;
  if (n == 0 || (n == 1 && !go_state->self_test)) {
    CvPrimitiveReferenceDestroy(ring, CV_FALSE);
    return nothing_to_intersect();
  }
  Run run;
  go_state->pair_count = 0;
  status = prepare_ring(run, ring, true);
  if (status || run.interrupted) return conclude(run, status, ring, nullptr);
  CtPref x = ring;
  do {
    x = x->next;
    GoMesh *p = run.find(CvPrimitiveReferenceGetPrim(x));
    if (go_state->self_test) {
      set_pair_tolerances(p->prim, p->prim);
      status = facet_pairs(p, p);
      if (status) return conclude(run, status, ring, nullptr);
    }
    for (CtPref y = x->next; x != ring && y != ring->next; y = y->next) {
      GoMesh *q = run.find(CvPrimitiveReferenceGetPrim(y));
      if (q == p || !boxes_meet(p->prim, q->prim)) continue;
      set_pair_tolerances(p->prim, q->prim);
      status = facet_pairs(p, q);
      if (status) return conclude(run, status, ring, nullptr);
    }
  } while (x != ring);
  return conclude(run, 0, ring, nullptr);
}
