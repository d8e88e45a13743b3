/* go_loops.cpp - the loops of directed edges that describe each facet's
 * boundary while the intersection cuts it: their pools, and building them
 * from the facets' edges and side links when a primitive is prepared.
 *
 * A facet whose holes the kernel joined to its outline by bridge edges
 * gets one loop per region (the bridges themselves are dropped), so that
 * cutting sees its outline and its holes apart. */
#include <cfloat>
#include <cmath>

#include "core/pg_services.h"
#include "go_mesh.h"
#include "core/ss_flist.h"

// Makes the record pool and the node pool that each loop here is allocated from. Calling it again
// while the record pool exists is an argument error. If only one pool can be made it stays in
// place, and go_loop_pools_terminate accepts such a half-made pair.
CtStatus go_loop_pools_initialise(void) {
  if (go_state->loop_record_pool) return CV_STATUS_ERROR_ARGUMENT;
  go_state->loop_record_pool = CvFreeListCreate(CV_MODULE_GEOPS << 16 | 4, sizeof(GoLoop));
  go_state->loop_node_pool = CvFreeListCreate(CV_MODULE_GEOPS << 16 | 5, sizeof(GoLoopNode));
  if (go_state->loop_record_pool && go_state->loop_node_pool) return 0;
  return go_out_of_memory();
}

CtStatus go_loop_pools_terminate(void) {
  if (!go_state->loop_record_pool && !go_state->loop_node_pool) return CV_STATUS_ERROR_ARGUMENT;
  if (go_state->loop_record_pool) CvFreeListDestroy(go_state->loop_record_pool);
  if (go_state->loop_node_pool) CvFreeListDestroy(go_state->loop_node_pool);
  go_state->loop_record_pool = go_state->loop_node_pool = nullptr;
  return 0;
}

void go_loop_pools_purge(void) {
  if (go_state->loop_record_pool) CvFreeListPurge(go_state->loop_record_pool);
  if (go_state->loop_node_pool) CvFreeListPurge(go_state->loop_node_pool);
}

// Gives back the nodes, then the record. It does not unlink the loop from a ring of loops, so the
// neighbours' next pointers are the caller's concern. The walk stops at the first node or at null,
// so an unclosed chain is freed too.
void go_loop_release(GoLoop *loop) {
  if (!loop) return;
  if (GoLoopNode *first = loop->nodes) {
    GoLoopNode *n = first;
    do {
      GoLoopNode *next = n->next;
      ss_flist_deallocate_own(go_state->loop_node_pool, n);
      n = next;
    } while (n != first && n);
  }
  ss_flist_deallocate_own(go_state->loop_record_pool, loop);
}

namespace go {

// The property yields the address of a slot, and the head pointer is read from that slot. A failed
// query and an empty property both answer null, as in the two functions below.
CtPoly first_poly(const GoMesh *m) {
  CtData d;
  if (CvPrimitiveGetProperty(m->prim, CV_PROP_PRIM_POLYS, &d) || !d.value.ptr) return nullptr;
  return (CtPoly)ptr_at(d.value.ptr, 0);
}
CtEdge first_edge(const GoMesh *m) {
  CtData d;
  if (CvPrimitiveGetProperty(m->prim, CV_PROP_PRIM_EDGES, &d) || !d.value.ptr) return nullptr;
  return (CtEdge)ptr_at(d.value.ptr, 0);
}
CtVert first_vert(const GoMesh *m) {
  CtData d;
  if (CvPrimitiveGetProperty(m->prim, CV_PROP_PRIM_VERTS, &d) || !d.value.ptr) return nullptr;
  return (CtVert)ptr_at(d.value.ptr, 0);
}

// Picks the two axes to keep when the normal's largest component is dropped, with ties going to z,
// then y. The pairs (0,1), (2,0) and (1,2) are cyclic with the dropped axis 3 - a - b, so that
// component's sign alone tells which way a projected loop turns.
void projection(const CtFloat n[3], int *a, int *b) {
  CtFloat ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
  if (az >= ax && az >= ay)
    *a = 0, *b = 1;
  else if (ay >= ax)
    *a = 2, *b = 0;
  else
    *a = 1, *b = 2;
}

} // namespace go

using namespace go;

namespace {

/* Twice a loop's area against its extent squared, beyond which the loop
 * turns with the normal: far below what any facet the cuts leave has, far
 * above the rounding of its sum. */
constexpr double kOuterAreaRatio = 1e-9;

} // namespace

// Answers twice the signed area in the projection, positive when the loop turns counterclockwise
// about the normal. For the unit square (0,0), (1,0), (1,1), (0,1) and normal +z only the top edge
// contributes, (1 + 1) * (1 - 0) = 2. An empty loop gives 0.
CtFloat go_loop_area(const GoMesh *m, const GoLoop *loop, const CtFloat normal[3]) {
  int a, b;
  projection(normal, &a, &b);
  int k = 3 - a - b;
  const GoLoopNode *n = loop->nodes;
  if (!n) return 0;
  /* In double, about the first vertex: a sliver far from the origin keeps
   * its sign. */
  const CtFloat *o = v_pos(m, node_start(m, n));
  double sum = 0;
  do {
    if (!(n->flags & GO_NODE_BOTH_WAYS)) {
      const CtFloat *p1 = v_pos(m, node_start(m, n)), *p2 = v_pos(m, node_end(m, n));
      sum += ((double)p1[b] - o[b] + ((double)p2[b] - o[b])) * ((double)p1[a] - p2[a]);
    }
    n = n->next;
  } while (n != loop->nodes);
  return (CtFloat)(normal[k] < 0 ? -sum : sum);
}

// Compares the area with the loop's larger projected side squared, so the test does not depend on
// scale: at extent 1000 the area must exceed 0.001. Empty loops, collapsed loops and loops turning
// against the normal all answer false.
bool go_loop_is_outer(const GoMesh *m, const GoLoop *loop, const CtFloat normal[3]) {
  int a, b;
  projection(normal, &a, &b);
  const GoLoopNode *n = loop->nodes;
  if (!n) return false;
  CtFloat lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
  do {
    const CtFloat *p = v_pos(m, node_start(m, n));
    lo[0] = std::fmin(lo[0], p[a]), hi[0] = std::fmax(hi[0], p[a]);
    lo[1] = std::fmin(lo[1], p[b]), hi[1] = std::fmax(hi[1], p[b]);
    n = n->next;
  } while (n != loop->nodes);
  double extent = std::fmax(hi[0] - lo[0], hi[1] - lo[1]);
  return go_loop_area(m, loop, normal) > kOuterAreaRatio * extent * extent;
}

GoLoop *go_loop_new(CtNat8 kind) {
  auto *l = static_cast<GoLoop *>(ss_flist_allocate_own(go_state->loop_record_pool));
  if (!l) return nullptr;
  l->kind = kind;
  l->nodes = nullptr;
  l->next = l;
  return l;
}

GoLoopNode *go_loop_node_new(CtEdge e, CtNat32 flags, GoLoopNode *next) {
  auto *n = static_cast<GoLoopNode *>(ss_flist_allocate_own(go_state->loop_node_pool));
  if (!n) return nullptr;
  n->flags = flags;
  n->edge = e;
  n->next = next;
  n->start = nullptr;
  return n;
}

// Keeps the nodes a closed ring after every append. *last must be the ring's last node, or null
// for an empty loop, since null makes the new node the loop's first. On a failed allocation the
// loop and *last are unchanged.
bool go_loop_append(GoLoop *loop, GoLoopNode **last, CtEdge e, CtNat32 flags) {
  GoLoopNode *n = go_loop_node_new(e, flags, nullptr);
  if (!n) return false;
  if (*last) {
    n->next = (*last)->next;
    (*last)->next = n;
  } else {
    n->next = n;
    loop->nodes = n;
  }
  *last = n;
  return true;
}

namespace {

// An edge that also carries the cut flag counts as an ordinary boundary edge, so it stays in the
// loops and in the edge ring.
inline bool is_bridge(const GoMesh *m, CtEdge e) {
  return (e_flags(m, e) & (CV_EDGE_FLAG_BRIDGING | GO_EDGE_FLAG_CUT)) == CV_EDGE_FLAG_BRIDGING;
}

} // namespace

// Appends one loop at the ring's end. The loop's own next is overwritten, so it must not already
// head other loops.
void go_loop_join(GoLoop **first, GoLoop *loop) {
  if (!*first) {
    loop->next = loop;
    *first = loop;
    return;
  }
  GoLoop *tail = *first;
  while (tail->next != *first) tail = tail->next;
  tail->next = loop;
  loop->next = *first;
}

// Even-odd test along a ray from v towards larger a, in the projected axes a and b. A vertex that
// starts one of the loop's edges is not inside. The loop must have nodes.
bool go_loop_contains(const GoMesh *m, const GoLoop *loop, CtVert v, int a, int b) {
  const CtFloat *p = v_pos(m, v);
  const CtFloat pa = p[a], pb = p[b];
  bool inside = false;
  const GoLoopNode *n = loop->nodes;
  do {
    CtVert sv = node_start(m, n), ev = node_end(m, n);
    if (sv == v) return false;
    const CtFloat *s = v_pos(m, sv), *e = v_pos(m, ev);
    // The same >= at both ends makes a vertex exactly at pb belong to one side, so a ray through
    // it is not counted twice, and edges level with the ray are skipped.
    if ((s[b] >= pb) != (e[b] >= pb)) {
      if (s[a] >= pa && e[a] >= pa) {
        inside = !inside;
      } else if (s[a] >= pa || e[a] >= pa) {
        /* where the edge crosses b = pb, from the cross product */
        CtFloat cross = (e[a] - s[a]) * (pb - s[b]) - (pa - s[a]) * (e[b] - s[b]);
        // With s = (0,0), e = (4,4) and the point (1,2), cross is 4*2 - 1*4 = 4 on a rising edge,
        // so the crossing lies to the right and toggles. For (3,2) it is 8 - 12 = -4 and does not.
        if ((cross > 0) == (e[b] > s[b])) inside = !inside;
      }
    }
    n = n->next;
  } while (n != loop->nodes);
  return inside;
}

namespace {

constexpr int kMaxOpen = 64; /* nested regions of one facet */

// Walks the facet's ring by side links and keeps a stack of regions: a bridge met first opens a
// region, and met again it returns to the one left. A square with a triangular hole is 4 + 3 edges
// plus the bridge twice, 9 steps, giving loops of 4 and 3 nodes.
CtStatus facet_loops(GoMesh *m, CtPoly f) {
  CtEdge first = (CtEdge)ptr_at(f, m->o.offset[GO_OFF_POLY_EDGES]);
  if (!first) return ptr_at(f, m->o.offset[GO_OFF_POLY_VREFS]) ? GO_STATUS_BROKEN_EDGES : 0;
  bool any_bridge = false;
  auto forward_at = [&](CtEdge e, CtVert end, bool is_first) {
    bool f0 = e_poly(m, e, 0) == f, f1 = e_poly(m, e, 1) == f;
    // With the facet on both sides, as on a bridge, the sides cannot tell the direction, so the
    // vertex just reached decides. The first edge has no predecessor and is taken forward.
    if (f0 && f1) return is_first || e_vert(m, e, 0) == end;
    return f0;
  };
  GoLoop *loops = nullptr;
  GoLoop *current = go_loop_new(GO_LOOP_OWN);
  if (!current) return go_out_of_memory();
  GoLoopNode *last = nullptr;
  GoLoop *open_loop[kMaxOpen];
  GoLoopNode *open_last[kMaxOpen];
  CtEdge open_bridge[kMaxOpen];
  int depth = 0;
  // Holds every region made, closed ones included, so the limit checked below bounds the total as
  // well as the nesting.
  GoLoop *all[kMaxOpen + 1];
  int nall = 0;
  all[nall++] = current;
  bool first_forward = forward_at(first, nullptr, true);
  CtEdge e = first;
  bool forward = first_forward;
  /* The walk must run the facet's ring once; anything else means edges
   * the kernel could not finish building. */
  CtNat32 ring_size = 0;
  if (CtVref tail = (CtVref)ptr_at(f, m->o.offset[GO_OFF_POLY_VREFS])) {
    CtVref r = tail;
    do ring_size++, r = r->next;
    while (r != tail);
  }
  CtNat32 walked = 0;
  CtStatus status = 0;
  for (;;) {
    // The count also ends a walk whose links circle without returning to the first edge.
    if (++walked > ring_size || (e_poly(m, e, 0) != f && e_poly(m, e, 1) != f)) {
      status = GO_STATUS_BROKEN_EDGES;
      break;
    }
    if (is_bridge(m, e)) {
      any_bridge = true;
      // Only the innermost open bridge can close, so regions must nest properly.
      if (depth > 0 && open_bridge[depth - 1] == e) {
        depth--;
        current = open_loop[depth];
        last = open_last[depth];
      } else if (depth < kMaxOpen && nall <= kMaxOpen) {
        open_loop[depth] = current;
        open_last[depth] = last;
        open_bridge[depth] = e;
        depth++;
        current = go_loop_new(GO_LOOP_OWN);
        if (!current) {
          status = go_out_of_memory();
          break;
        }
        all[nall++] = current;
        last = nullptr;
      } else {
        status = CV_STATUS_ERROR_FAILED;
        break;
      }
    } else if (!go_loop_append(current, &last, e, forward ? GO_NODE_FORWARD : GO_NODE_BACKWARD)) {
      status = go_out_of_memory();
      break;
    }
    CtVert end = e_vert(m, e, forward ? 1 : 0);
    CtEdge next = e_link(m, e, forward ? 0 : 1);
    if (!next) {
      status = GO_STATUS_BROKEN_EDGES;
      break;
    }
    bool next_forward = forward_at(next, end, false);
    // The direction must match too: a bridge used as the first edge comes round again the other
    // way before the walk is complete.
    if (next == first && next_forward == first_forward) {
      if (walked != ring_size) status = GO_STATUS_BROKEN_EDGES;
      break;
    }
    e = next;
    forward = next_forward;
  }
  for (int k = 0; k < nall; k++) {
    // A region stays empty when nothing but bridges was met in it. Later code reads nodes without
    // a check, so it must not join the ring.
    if (!all[k]->nodes) {
      go_loop_release(all[k]);
      continue;
    }
    go_loop_join(&loops, all[k]);
  }
  // Done even after an error, so the loops built so far belong to the facet.
  p_set_loops(m, f, loops);
  if (status || !any_bridge || !loops) return status;
  /* Side links along each region, and its kind from its turn. */
  const CtFloat *plane = p_plane(m, f);
  GoLoop *l = loops;
  do {
    GoLoopNode *n = l->nodes;
    do {
      // The old links still lead across the bridges; this closes each region on itself before the
      // bridge edges are destroyed.
      e_set_link(m, n->edge, node_side(n), n->next->edge);
      n = n->next;
    } while (n != l->nodes);
    if (go_loop_is_outer(m, l, plane)) {
      l->kind = GO_LOOP_OWN;
    } else {
      l->kind = GO_LOOP_HOLE;
      n = l->nodes;
      do {
        e_set_flags(m, n->edge, e_flags(m, n->edge) & ~CV_EDGE_FLAG_BOUNDARY);
        n = n->next;
      } while (n != l->nodes);
    }
    l = l->next;
  } while (l != loops);
  return 0;
}

} // namespace

// Builds the loops of all facets first, because that walk needs the bridges, and only then removes
// them from the primitive. An error returns early with the edge ring untouched.
CtStatus go_mesh_build_loops(GoMesh *m) {
  CtPoly first = first_poly(m);
  if (!first) return 0;
  CtPoly f = first;
  do {
    // Clearing every facet beforehand leaves null, not stale pointers, on those an early return
    // never reaches.
    p_set_loops(m, f, nullptr);
    f = p_next(m, f);
  } while (f && f != first);
  CtStatus status = 0;
  f = first;
  do {
    status = facet_loops(m, f);
    if (status) return status;
    f = p_next(m, f);
  } while (f && f != first);
  /* Drop the bridge edges from the edge ring, and clear the walk marks. */
  CtEdge head = first_edge(m);
  if (!head) return 0;
  CtEdge e = head, kept_first = nullptr, kept_last = nullptr;
  CtEdge dropped = nullptr;
  do {
    // Read before the edge is relinked, since the dropped list reuses the same next link.
    CtEdge next = e_next(m, e);
    e_set_flags(m, e, e_flags(m, e) & ~(GO_EDGE_MARK_FORWARD | GO_EDGE_MARK_BACKWARD));
    if (is_bridge(m, e)) {
      e_set_next(m, e, dropped);
      dropped = e;
    } else {
      if (kept_last)
        e_set_next(m, kept_last, e);
      else
        kept_first = e;
      kept_last = e;
    }
    e = next;
  } while (e && e != head);
  if (kept_last) e_set_next(m, kept_last, kept_first);
  CtData d;
  CvDataSetGenericPtr(&d, &kept_first);
  // The old head may itself be a bridge, so the primitive gets its new head before any edge is
  // destroyed.
  pg_prim_set_property(m->prim, CV_PROP_PRIM_EDGES, &d);
  while (dropped) {
    CtEdge next = e_next(m, dropped);
    pg_edge_destroy(m->prim, dropped);
    dropped = next;
  }
  /* Polygons that named a dropped bridge as first edge name a loop's. */
  f = first;
  do {
    // Loop nodes never hold a bridge, so the first node's edge is one that survived. Facets
    // without loops keep their entry.
    if (GoLoop *l = p_loops(m, f)) set_ptr_at(f, m->o.offset[GO_OFF_POLY_EDGES], l->nodes->edge);
    f = p_next(m, f);
  } while (f && f != first);
  return 0;
}
