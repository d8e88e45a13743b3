/* go_finish.cpp - finishing a primitive after its facets were cut: each
 * facet's holes joined to its outline by bridge edges, its vertex ring
 * rebuilt from its single loop, and the edge, facet and primitive flags
 * set.
 *
 * Finishing runs in two passes so that no reference is freed while another
 * facet may still read it: the first pass bridges and builds every new
 * ring, the second installs them and frees the old ones.
 *
 * A hole that no bridge can reach (every way to the outline crosses a
 * loop: the loops cross each other) leaves the facet, which keeps its
 * outline, and the primitive answers CV_STATUS_ERROR_FAILED. So do the
 * holes left when memory runs out while bridging. */
#include <cfloat>
#include <cmath>

#include "core/pg_services.h"
#include "go_mesh.h"
#include "core/ss_handle.h"
#include "core/ss_flist.h"

using namespace go;

namespace {

constexpr CtNat32 kMarks = GO_EDGE_MARK_FORWARD | GO_EDGE_MARK_BACKWARD;

/* A two-vertex ring kept on the primitive's list of rings to free; null
 * when memory runs out. */
CtVref pair_ring(GoMesh *m, CtVert a, CtVert b) {
  CtVref ra = CvVertexReferenceCreate(a), rb = ra ? CvVertexReferenceCreate(b) : nullptr;
  CtGref keep = rb ? CvGenericReferenceCreate(ra) : nullptr;
  if (!keep) {
    if (rb) CvVertexReferenceDestroy(m->prim, rb, CV_FALSE);
    if (ra) CvVertexReferenceDestroy(m->prim, ra, CV_FALSE);
    return nullptr;
  }
  ra->next = rb;
  rb->next = ra;
  m->rings = ss_gref_splice(m->rings, keep);
  return ra;
}

void link_edge(GoMesh *m, CtEdge e) {
  CtEdge first = first_edge(m);
  e_set_next(m, e, e_next(m, first));
  e_set_next(m, first, e);
}

struct Bridger {
  GoMesh *m;
  CtPoly f;
  int a, b;
};

/* Does some edge of loop l block the segment u-h? */
bool blocks(const Bridger &c, const GoLoop *l, CtVert u, CtVert h) {
  const CtFloat *pu = v_pos(c.m, u), *ph = v_pos(c.m, h);
  const int a = c.a, b = c.b;
  CtFloat da = ph[a] - pu[a], db = ph[b] - pu[b];
  CtFloat len = std::sqrt(da * da + db * db);
  if (len == 0) return false;
  const CtFloat tiny = 1e-6f * len; /* off the bridge's line, for its length */
  CtFloat lo_a = std::fmin(pu[a], ph[a]), hi_a = std::fmax(pu[a], ph[a]);
  CtFloat lo_b = std::fmin(pu[b], ph[b]), hi_b = std::fmax(pu[b], ph[b]);
  const GoLoopNode *n = l->nodes;
  do {
    CtVert s = node_start(c.m, n), e = node_end(c.m, n);
    if (s != u && s != h && e != u && e != h) {
      const CtFloat *ps = v_pos(c.m, s), *pe = v_pos(c.m, e);
      CtFloat ds = (da * (ps[b] - pu[b]) - db * (ps[a] - pu[a])) / len;
      CtFloat de = (da * (pe[b] - pu[b]) - db * (pe[a] - pu[a])) / len;
      if ((ds > tiny && de < -tiny) || (ds < -tiny && de > tiny)) {
        CtFloat t = ds / (ds - de);
        CtFloat xa = ps[a] + (pe[a] - ps[a]) * t, xb = ps[b] + (pe[b] - ps[b]) * t;
        if (xa >= lo_a && xa <= hi_a && xb >= lo_b && xb <= hi_b) return true;
      }
    }
    n = n->next;
  } while (n != l->nodes);
  return false;
}

/* The loop before l in its ring. */
GoLoop *loop_before(GoLoop *l) {
  GoLoop *p = l;
  while (p->next != l) p = p->next;
  return p;
}

GoLoopNode *node_before(GoLoopNode *n) {
  GoLoopNode *p = n;
  while (p->next != n) p = p->next;
  return p;
}

/* Tries to bridge hole h to the outline o; *blocker is the loop to try
 * next when it cannot. Answers 1 when bridged, 0 when not, or a failure. */
CtStatus bridge_one(Bridger &c, GoLoop *o, GoLoop *h, GoLoop **blocker) {
  GoMesh *m = c.m;
  GoLoopNode *best_u = nullptr, *best_h = nullptr;
  CtFloat best = FLT_MAX;
  *blocker = nullptr;
  GoLoopNode *un = o->nodes;
  do {
    CtVert u = node_start(m, un);
    const CtFloat *pu = v_pos(m, u);
    GoLoopNode *hn = h->nodes;
    do {
      CtVert hv = node_start(m, hn);
      const CtFloat *ph = v_pos(m, hv);
      CtFloat da = ph[c.a] - pu[c.a], db = ph[c.b] - pu[c.b];
      CtFloat len = da * da + db * db;
      if (!best_u || len < best) {
        GoLoop *blocking = nullptr;
        if (blocks(c, o, u, hv))
          blocking = o;
        else if (blocks(c, h, u, hv))
          blocking = h;
        else
          for (GoLoop *l = o->next; l != o && !blocking; l = l->next)
            if (l != h && blocks(c, l, u, hv)) blocking = l;
        if (!blocking) {
          best = len;
          best_u = un;
          best_h = hn;
        } else if (!best_u) {
          bool weak = !*blocker || *blocker == o || *blocker == h;
          if (weak && blocking != o && blocking != h)
            *blocker = blocking;
          else if (!*blocker)
            *blocker = blocking;
        }
      }
      hn = hn->next;
    } while (hn != h->nodes);
    un = un->next;
  } while (un != o->nodes);
  if (!best_u) return 0;
  CtVert u = node_start(m, best_u), hv = node_start(m, best_h);
  CtVref ring = pair_ring(m, u, hv);
  CtEdge bridge = ring ? CvEdgeCreate(m->prim) : nullptr;
  GoLoopNode *n5 =
      bridge ? go_loop_node_new(bridge, GO_NODE_FORWARD | GO_NODE_BOTH_WAYS, best_h) : nullptr;
  GoLoopNode *n6 =
      n5 ? go_loop_node_new(bridge, GO_NODE_BACKWARD | GO_NODE_BOTH_WAYS, best_u) : nullptr;
  if (!n6) {
    if (n5) ss_flist_deallocate_own(go_state->loop_node_pool, n5);
    if (bridge) pg_edge_destroy(m->prim, bridge);
    return go_out_of_memory(); /* the ring is freed with the primitive's list */
  }
  set_ptr_at(bridge, m->o.offset[GO_OFF_EDGE_VREFS], ring);
  e_set_flags(m, bridge, CV_EDGE_FLAG_BRIDGING);
  e_set_poly(m, bridge, 0, c.f);
  e_set_poly(m, bridge, 1, c.f);
  link_edge(m, bridge);
  GoLoopNode *u_before = node_before(best_u), *h_before = node_before(best_h);
  u_before->next = n5;
  h_before->next = n6;
  e_set_link(m, u_before->edge, node_side(u_before), bridge);
  e_set_link(m, bridge, 0, best_h->edge);
  e_set_link(m, h_before->edge, node_side(h_before), bridge);
  e_set_link(m, bridge, 1, best_u->edge);
  loop_before(h)->next = h->next;
  h->nodes = nullptr;
  go_loop_release(h);
  return 1;
}

/* Takes e out of the primitive's ring of edges and destroys it. */
void unlink_edge(GoMesh *m, CtEdge e) {
  CtEdge prev = e;
  while (e_next(m, prev) != e) prev = e_next(m, prev);
  CtEdge next = e_next(m, e);
  e_set_next(m, prev, next);
  if (first_edge(m) == e) {
    CtEdge head = next == e ? nullptr : next;
    CtData d;
    CvDataSetGenericPtr(&d, &head);
    pg_prim_set_property(m->prim, CV_PROP_PRIM_EDGES, &d);
  }
  pg_edge_destroy(m->prim, e);
}

/* A hole that cannot be bridged leaves the facet. Its edges keep only the
 * facet on their other side, which the rebuild turns to run them forward
 * (a boundary edge's facet is on its side 0); an edge with a facet on
 * neither side (the hole's region has no facet of its own, or the hole
 * runs it both ways) leaves the primitive. Nothing is allocated. */
void drop_hole(GoMesh *m, GoLoop *h) {
  GoLoopNode *n = h->nodes;
  do {
    CtEdge e = n->edge;
    e_set_poly(m, e, node_side(n), nullptr);
    e_set_link(m, e, node_side(n), nullptr);
    CtNat32 flags = e_flags(m, e) & ~(CV_EDGE_FLAG_INTERNAL | CV_EDGE_FLAG_BRIDGING);
    e_set_flags(m, e, flags | CV_EDGE_FLAG_BOUNDARY);
    n = n->next;
  } while (n != h->nodes);
  n = h->nodes;
  do {
    CtEdge e = n->edge;
    if (e && !e_poly(m, e, 0) && !e_poly(m, e, 1)) {
      for (GoLoopNode *k = n->next; k != h->nodes; k = k->next)
        if (k->edge == e) k->edge = nullptr;
      unlink_edge(m, e);
    }
    n = n->next;
  } while (n != h->nodes);
  loop_before(h)->next = h->next;
  go_loop_release(h);
}

CtStatus bridge_holes(GoMesh *m, CtPoly f) {
  Bridger c{m, f, 0, 0};
  projection(p_plane(m, f), &c.a, &c.b);
  GoLoop *o = p_loops(m, f);
  CtStatus status = 0;
  GoLoop *h = o->next;
  CtNat32 misses = 0;
  while (o->next != o) {
    GoLoop *blocker = nullptr;
    CtStatus r = bridge_one(c, o, h, &blocker);
    if (r & CV_SEVERITY_ERROR) {
      /* Out of memory: the holes left leave the facet as unbridgeable
       * ones do, so that no edge names a facet whose ring it is not in. */
      while (o->next != o) drop_hole(m, o->next);
      return r;
    }
    if (r == 1) {
      misses = 0;
      h = o->next;
      continue;
    }
    CtNat32 loops = 0;
    for (GoLoop *l = o->next; l != o; l = l->next) loops++;
    if (blocker && blocker != o && blocker != h && ++misses <= loops) {
      h = blocker;
      continue;
    }
    /* No way to the outline at all. */
    drop_hole(m, h);
    status = CV_STATUS_ERROR_FAILED;
    misses = 0;
    h = o->next;
  }
  return status;
}

} // namespace

CtStatus go_mesh_finish(GoMesh *m) {
  if (!m->o.contents) return 0; /* never prepared */
  CtStatus status = 0;
  CtPoly first = first_poly(m);
  bool bridged = false;
  CtNat32 polys = 0;
  const CtInt32 flags_at = m->o.offset[GO_OFF_POLY_FLAGS];
  if (first) {
    CtPoly f = first;
    do {
      polys++;
      if (GoLoop *loops = p_loops(m, f)) {
        GoLoop *l = loops;
        do {
          GoLoopNode *n = l->nodes;
          do {
            if (!e_poly(m, n->edge, 1 - node_side(n)))
              e_set_flags(m, n->edge, e_flags(m, n->edge) | CV_EDGE_FLAG_BOUNDARY);
            n = n->next;
          } while (n != l->nodes);
          l = l->next;
        } while (l != loops);
        CtNat32 pf = flags_at >= 0 ? nat_at(f, flags_at) : 0;
        if (loops->next != loops) {
          pf |= 2;
          bridged = true;
          CtStatus s = bridge_holes(m, f);
          if (s) status = status ? status : s;
        } else {
          pf &= ~2u;
        }
        if (flags_at >= 0) set_nat_at(f, flags_at, pf);
      }
      f = p_next(m, f);
    } while (f && f != first);
    /* Every node's start vertex, read while the old references live. */
    f = first;
    do {
      if (GoLoop *loops = p_loops(m, f)) {
        GoLoopNode *n = loops->nodes;
        do n->start = node_start(m, n), n = n->next;
        while (n != loops->nodes);
      }
      f = p_next(m, f);
    } while (f && f != first);
    /* The old references become the stock the new rings are made of. */
    const CtInt32 vrefs_at = m->o.offset[GO_OFF_POLY_VREFS];
    CtVref stock = nullptr;
    auto take = [&](CtVref ring) {
      if (!ring) return;
      CtVref r = ring->next;
      ring->next = nullptr;
      while (r) {
        CtVref next = r->next;
        r->next = stock;
        stock = r;
        r = next;
      }
    };
    f = first;
    do {
      if (p_loops(m, f)) {
        take((CtVref)ptr_at(f, vrefs_at));
        set_ptr_at(f, vrefs_at, nullptr);
      }
      f = p_next(m, f);
    } while (f && f != first);
    if (m->rings) {
      CtGref g = m->rings;
      do take((CtVref)g->item), g = g->next;
      while (g != m->rings);
      CvGenericReferenceDestroy(m->rings, nullptr);
      m->rings = nullptr;
    }
    take(m->spares);
    m->spares = nullptr;
    /* Install the new rings. */
    f = first;
    do {
      if (GoLoop *loops = p_loops(m, f)) {
        CtVref ring_first = nullptr, ring_last = nullptr;
        GoLoopNode *n = loops->nodes;
        do {
          CtVref r = stock;
          if (r)
            stock = r->next;
          else if (!(r = CvVertexReferenceCreate(nullptr)))
            break;
          r->item = n->start;
          if (!(n->flags & GO_NODE_FORWARD) && !e_poly(m, n->edge, 0)) {
            /* The facet is the edge's only one (a hole was dropped): it
             * runs the edge forward from now on. */
            n->flags = (n->flags & ~GO_NODE_BACKWARD) | GO_NODE_FORWARD;
            e_set_poly(m, n->edge, 0, f);
            e_set_poly(m, n->edge, 1, nullptr);
            e_set_link(m, n->edge, 1, nullptr);
          }
          if (ring_last)
            ring_last->next = r;
          else
            ring_first = r;
          ring_last = r;
          if (n->flags & GO_NODE_FORWARD) set_ptr_at(n->edge, m->o.offset[GO_OFF_EDGE_VREFS], r);
          e_set_link(m, n->edge, node_side(n), n->next->edge);
          e_set_flags(m, n->edge, e_flags(m, n->edge) & ~kMarks);
          n = n->next;
        } while (n != loops->nodes);
        if (n != loops->nodes && !status) status = go_out_of_memory();
        if (ring_last) ring_last->next = ring_first;
        set_ptr_at(f, vrefs_at, ring_last);
        set_ptr_at(f, m->o.offset[GO_OFF_POLY_EDGES], loops->nodes->edge);
        GoLoop *l = loops;
        do {
          GoLoop *next = l->next;
          go_loop_release(l);
          l = next;
        } while (l != loops);
        p_set_loops(m, f, nullptr);
        pg_polygon_reset_property(m->prim, f, CV_PROP_POLY_NVERTS);
        pg_polygon_reset_property(m->prim, f, CV_PROP_POLY_AREA);
      }
      f = p_next(m, f);
    } while (f && f != first);
    while (stock) {
      CtVref next = stock->next;
      stock->next = stock;
      CvVertexReferenceDestroy(m->prim, stock, CV_FALSE);
      stock = next;
    }
  }
  CtPrimFlag pflags = CvPrimitiveGetFlags(m->prim);
  pflags = (pflags & ~CV_PRIM_TYPE_MASK) | (polys == 1 ? CV_PRIM_TYPE_POLY : CV_PRIM_TYPE_MESH);
  pflags = bridged ? pflags | 0x20u : pflags & ~0x20u;
  CtData d;
  CvDataSetGenericPtr(&d, &pflags);
  pg_prim_set_property(m->prim, CV_PROP_PRIM_FLAGS, &d);
  pg_prim_reset_property(m->prim, CV_PROP_PRIM_NPOLYS);
  pg_prim_reset_property(m->prim, CV_PROP_PRIM_NVERTS);
  pg_prim_reset_property(m->prim, CV_PROP_PRIM_NEDGES);
  return status;
}
