/* go_cut.cpp - cutting intersection segments into a facet: a vertex at
 * each end (an existing one, one splitting an edge, or a new one inside
 * the facet), a cut edge linked between the facet's boundary edges at both
 * ends, the loops re-formed along the cut, and at the end the facet split
 * into one facet per outer region with its holes.
 *
 * At a vertex the facet's boundary passes as pairs of an arriving and a
 * leaving node; the cut leaves the vertex inside the wedge that turns, with
 * the facet's normal, from the leaving node to the arriving one. */
#include <cmath>
#include <initializer_list>

#include "core/pg_services.h"
#include "core/mm_alloc.h"
#include "core/ss_handle.h"
#include "core/ss_diagn.h"
#include "go_mesh.h"
#include "go_msgs.h"
#include "core/ss_flist.h"

using namespace go;

namespace {

constexpr CtFloat kTwoPi = 6.2831853f;
/* The least angle between a cut and an edge at its end that the wedges
 * of single precision angles tell apart. */
constexpr CtFloat kLeastAngle = 2e-4f;
/* How often one cut may be split where it runs along edges. */
constexpr int kMostSplits = 16;

struct Cutter {
  GoMesh *m;
  CtPoly f;
  const CtFloat *plane;
  int a, b;
  CtFloat turn;  /* 1 when the projection turns with the normal, else -1 */
  CtFloat tol;   /* vertices closer than this are one */
  CtPoly *spare; /* polygons made before cutting, for the regions */
  CtNat32 spare_count, spares;
  CtNat32 extra; /* polygons made for regions beyond the spares */
};

inline CtFloat dist2(const CtFloat *p, const CtFloat *q) {
  CtFloat dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  return dx * dx + dy * dy + dz * dz;
}

void link_vertex(GoMesh *m, CtVert v) {
  CtInt32 no = m->o.offset[GO_OFF_VERT_NEXT];
  CtVert first = first_vert(m);
  if (!first) {
    set_ptr_at(v, no, v);
    CtData d;
    CvDataSetGenericPtr(&d, &v);
    pg_prim_set_property(m->prim, CV_PROP_PRIM_VERTS, &d);
    return;
  }
  set_ptr_at(v, no, ptr_at(first, no));
  set_ptr_at(first, no, v);
}

void link_edge(GoMesh *m, CtEdge e) {
  CtEdge first = first_edge(m);
  if (!first) {
    e_set_next(m, e, e);
    CtData d;
    CvDataSetGenericPtr(&d, &e);
    pg_prim_set_property(m->prim, CV_PROP_PRIM_EDGES, &d);
    return;
  }
  e_set_next(m, e, e_next(m, first));
  e_set_next(m, first, e);
}

/* A new vertex has no merge target of its own. */
void clear_convert(GoMesh *m, CtVert v) {
  CtInt32 o = CvContentsFindOffset(CvPrimitiveGetContents(m->prim), CV_PROP_VERT_CONVERT);
  if (o >= 0) set_ptr_at(v, o, nullptr);
}

/* The node of facet p's loops that uses e on side, and the node before it. */
GoLoopNode *find_node(const GoMesh *m, CtPoly p, CtEdge e, int side, GoLoopNode **before) {
  GoLoop *first = p_loops(m, p);
  if (!first) return nullptr;
  GoLoop *l = first;
  do {
    GoLoopNode *prev = l->nodes;
    if (prev) {
      do {
        GoLoopNode *n = prev->next;
        if (n->edge == e && node_side(n) == side) {
          *before = prev;
          return n;
        }
        prev = n;
      } while (prev != l->nodes);
    }
    l = l->next;
  } while (l != first);
  return nullptr;
}

/* Splits e at v: e keeps the part up to v, a new edge takes the rest. */
CtStatus split_edge(GoMesh *m, CtEdge e, CtVert v) {
  CtVref r = e_vref(m, e);
  CtVref rv = CvVertexReferenceCreate(v);
  /* A spare reference, so that the rings can be rebuilt at finish from
   * the references given back without making new ones. */
  CtVref spare = rv ? CvVertexReferenceCreate(nullptr) : nullptr;
  CtEdge e2 = spare ? CvEdgeCreate(m->prim) : nullptr;
  GoLoopNode *n0 = e2 ? go_loop_node_new(e2, 0, nullptr) : nullptr;
  GoLoopNode *n1 = n0 ? go_loop_node_new(e2, 0, nullptr) : nullptr;
  if (!n1) {
    if (n0) ss_flist_deallocate_own(go_state->loop_node_pool, n0);
    if (e2) pg_edge_destroy(m->prim, e2);
    if (spare) CvVertexReferenceDestroy(m->prim, spare, CV_FALSE);
    if (rv) CvVertexReferenceDestroy(m->prim, rv, CV_FALSE);
    return go_out_of_memory();
  }
  m->spares = CvVertexReferenceAppend(m->spares, spare);
  rv->next = r->next;
  r->next = rv;
  set_ptr_at(e2, m->o.offset[GO_OFF_EDGE_VREFS], rv);
  e_set_flags(m, e2, e_flags(m, e) & ~(GO_EDGE_MARK_FORWARD | GO_EDGE_MARK_BACKWARD));
  e_set_poly(m, e2, 0, e_poly(m, e, 0));
  e_set_poly(m, e2, 1, e_poly(m, e, 1));
  link_edge(m, e2);
  /* Forward: e then e2. Backward: e2 then e. */
  e_set_link(m, e2, 0, e_link(m, e, 0));
  e_set_link(m, e, 0, e2);
  e_set_link(m, e2, 1, e);
  GoLoopNode *before = nullptr;
  if (CtPoly p0 = e_poly(m, e, 0)) {
    if (GoLoopNode *n = find_node(m, p0, e, 0, &before)) {
      n0->flags = GO_NODE_FORWARD | (n->flags & GO_NODE_BOTH_WAYS);
      n0->next = n->next;
      n->next = n0;
      n0 = nullptr;
    }
  }
  if (CtPoly p1 = e_poly(m, e, 1)) {
    if (GoLoopNode *n = find_node(m, p1, e, 1, &before)) {
      n1->flags = GO_NODE_BACKWARD | (n->flags & GO_NODE_BOTH_WAYS);
      n1->next = n;
      before->next = n1;
      e_set_link(m, before->edge, node_side(before), e2);
      n1 = nullptr;
    }
  }
  if (n0) ss_flist_deallocate_own(go_state->loop_node_pool, n0);
  if (n1) ss_flist_deallocate_own(go_state->loop_node_pool, n1);
  return 0;
}

/* The vertex at a segment end: given, the other end or a vertex of the
 * facet within the tolerance, one splitting an edge, or new inside the
 * facet. */
CtStatus end_vertex(Cutter &c, const GoSegPoint *s, bool second, CtVert other, CtVert *out) {
  GoMesh *m = c.m;
  *out = second ? s->vert_q : s->vert_p;
  if (*out) return 0;
  const CtFloat pos[3] = {s->x, s->y, s->z};
  const CtEdge hint = second ? s->edge_q : s->edge_p;
  CtFloat best = c.tol * c.tol, on_best = best;
  CtEdge on = nullptr;
  /* The segment's other end, new inside the facet, is not on its loops
   * yet: a segment shorter than the tolerance ends where it starts. */
  if (other && dist2(pos, v_pos(m, other)) <= best) {
    *out = other;
    return 0;
  }
  GoLoop *first = p_loops(m, c.f);
  if (first) {
    GoLoop *l = first;
    do {
      GoLoopNode *n = l->nodes;
      do {
        CtVert sv = node_start(m, n);
        CtFloat d = dist2(pos, v_pos(m, sv));
        if (d <= best) best = d, *out = sv;
        if (hint) {
          const CtFloat *A = v_pos(m, e_vert(m, n->edge, 0)), *B = v_pos(m, e_vert(m, n->edge, 1));
          CtFloat ab[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
          CtFloat len2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
          CtFloat t =
              len2 > 0
                  ? ((pos[0] - A[0]) * ab[0] + (pos[1] - A[1]) * ab[1] + (pos[2] - A[2]) * ab[2]) /
                        len2
                  : 0;
          if (t > 0 && t < 1) {
            CtFloat foot[3] = {A[0] + t * ab[0], A[1] + t * ab[1], A[2] + t * ab[2]};
            CtFloat dd = dist2(pos, foot);
            if (dd <= on_best) on_best = dd, on = n->edge;
          }
        }
        n = n->next;
      } while (n != l->nodes);
      l = l->next;
    } while (l != first);
  }
  if (*out) return 0;
  CtVert v = CvVertexCreate(m->prim);
  if (!v) return go_out_of_memory();
  if (on) {
    CtVert ends[2] = {e_vert(m, on, 0), e_vert(m, on, 1)};
    CtFloat la = std::sqrt(dist2(v_pos(m, ends[0]), pos));
    CtFloat lb = std::sqrt(dist2(v_pos(m, ends[1]), pos));
    CtFloat w[2] = {lb / (la + lb), 0};
    w[1] = 1.0f - w[0];
    pg_vertex_interpolate(m->prim, nullptr, 2, ends, w, v);
  } else {
    CtEdge e = (CtEdge)ptr_at(c.f, m->o.offset[GO_OFF_POLY_EDGES]);
    if (e) pg_vertex_assign(m->prim, v, e_vert(m, e, 0));
    memcpy(v_pos(m, v), pos, sizeof pos);
    CtInt32 no = CvContentsFindOffset(CvPrimitiveGetContents(m->prim), CV_PROP_VERT_NORMAL);
    if (no >= 0) memcpy(reinterpret_cast<unsigned char *>(v) + no, c.plane, 3 * sizeof(CtFloat));
  }
  clear_convert(m, v);
  link_vertex(m, v);
  *out = v;
  return on ? split_edge(m, on, v) : 0;
}

inline CtFloat wrap(CtFloat x) { /* to [0, 2 pi) */
  while (x < 0) x += kTwoPi;
  while (x >= kTwoPi) x -= kTwoPi;
  return x;
}

inline CtFloat angle_of(const Cutter &c, CtVert from, CtVert to) {
  const CtFloat *p = v_pos(c.m, from), *q = v_pos(c.m, to);
  return std::atan2(q[c.b] - p[c.b], q[c.a] - p[c.a]);
}

/* The arriving and leaving nodes at v between which direction dir lies;
 * both null when the facet's boundary does not pass v. *near is the other
 * end of an edge at v within the minimum angle of dir; false when dir runs
 * along an edge closer than single precision tells the wedges apart. */
bool find_pass(const Cutter &c, CtVert v, CtFloat dir, GoLoopNode **in, GoLoopNode **out,
               CtVert *near) {
  *in = *out = nullptr;
  *near = nullptr;
  GoLoop *first = p_loops(c.m, c.f);
  if (!first) return true;
  const CtFloat min_angle = go_state->min_angle;
  GoLoop *l = first;
  do {
    GoLoopNode *n = l->nodes;
    do {
      if (node_end(c.m, n) == v) {
        GoLoopNode *o = n->next;
        CtFloat leave = angle_of(c, v, node_end(c.m, o));
        CtFloat back = angle_of(c, v, node_start(c.m, n));
        for (int k = 0; k < 2; k++) {
          CtFloat rel = wrap((k ? back : leave) - dir);
          if (rel > kTwoPi / 2) rel -= kTwoPi;
          if (std::fabs(rel) < min_angle) *near = k ? node_start(c.m, n) : node_end(c.m, o);
          if (std::fabs(rel) < kLeastAngle) return false;
        }
        CtFloat span = wrap(c.turn * (back - leave));
        if (span == 0) span = kTwoPi;
        CtFloat at = wrap(c.turn * (dir - leave));
        if (!*in && at > 0 && at < span) *in = n, *out = o;
      }
      n = n->next;
    } while (n != l->nodes);
    l = l->next;
  } while (l != first);
  return true;
}

void warn_short(void) {
  ss_diag_begin(CV_SEVERITY_WARNING, GO_MSG_CUT_TOO_SHORT, CV_MODULE_GEOPS);
  ss_diag_post();
}

/* Walks the facet's boundary from edge start on one side, marking each
 * edge for the side used, into a new loop. */
CtStatus walk(const Cutter &c, CtEdge start, bool forward, GoLoop **out) {
  GoMesh *m = c.m;
  GoLoop *l = go_loop_new(GO_LOOP_NEW);
  if (!l) return go_out_of_memory();
  GoLoopNode *last = nullptr;
  CtEdge e = start;
  bool fw = forward;
  CtNat32 guard = 0;
  do {
    if (++guard > (1u << 22) || !e) {
      go_loop_release(l);
      return CV_STATUS_ERROR_FAILED;
    }
    e_set_flags(m, e, e_flags(m, e) | (fw ? GO_EDGE_MARK_FORWARD : GO_EDGE_MARK_BACKWARD));
    if (!go_loop_append(l, &last, e, fw ? GO_NODE_FORWARD : GO_NODE_BACKWARD)) {
      go_loop_release(l);
      return go_out_of_memory();
    }
    CtVert end = e_vert(m, e, fw ? 1 : 0);
    CtEdge next = e_link(m, e, fw ? 0 : 1);
    if (!next) {
      go_loop_release(l);
      return CV_STATUS_ERROR_FAILED;
    }
    bool f0 = e_poly(m, next, 0) == c.f, f1 = e_poly(m, next, 1) == c.f;
    fw = f0 && f1 ? e_vert(m, next, 0) == end : f0;
    e = next;
  } while (!(e == start && fw == forward));
  /* Edges used both ways within the loop. */
  GoLoopNode *n = l->nodes;
  do {
    for (GoLoopNode *k = n->next; k != n; k = k->next)
      if (k->edge == n->edge) {
        n->flags |= GO_NODE_BOTH_WAYS;
        break;
      }
    n = n->next;
  } while (n != l->nodes);
  *out = l;
  return 0;
}

void clear_marks(const GoMesh *m, GoLoop *l) {
  GoLoopNode *n = l->nodes;
  do {
    e_set_flags(m, n->edge, e_flags(m, n->edge) & ~(GO_EDGE_MARK_FORWARD | GO_EDGE_MARK_BACKWARD));
    n = n->next;
  } while (n != l->nodes);
}

/* Replaces the loops the walks went through by the new ones. */
void reform(const Cutter &c, GoLoop *a, GoLoop *b) {
  GoMesh *m = c.m;
  GoLoop *first = p_loops(m, c.f), *kept = nullptr;
  if (first) {
    GoLoop *l = first;
    do {
      GoLoop *next = l->next;
      GoLoopNode *n = l->nodes;
      CtNat32 mark = node_side(n) == 0 ? GO_EDGE_MARK_FORWARD : GO_EDGE_MARK_BACKWARD;
      if (e_flags(m, n->edge) & mark)
        go_loop_release(l);
      else
        go_loop_join(&kept, l);
      l = next;
    } while (l != first);
  }
  go_loop_join(&kept, a);
  if (b) go_loop_join(&kept, b);
  p_set_loops(m, c.f, kept);
  clear_marks(m, a);
  if (b) clear_marks(m, b);
}

/* Whether r lies on the segment p q, within the tolerance of its line and
 * strictly between its ends. */
bool on_segment(const Cutter &c, CtVert r, CtVert p, CtVert q) {
  const CtFloat *a = v_pos(c.m, p), *b = v_pos(c.m, q), *x = v_pos(c.m, r);
  CtFloat ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  CtFloat ax[3] = {x[0] - a[0], x[1] - a[1], x[2] - a[2]};
  CtFloat len2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
  if (!(len2 > 0)) return false;
  CtFloat t = (ab[0] * ax[0] + ab[1] * ax[1] + ab[2] * ax[2]) / len2;
  if (!(t > 0 && t < 1)) return false;
  CtFloat foot[3] = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
  return dist2(x, foot) <= c.tol * c.tol;
}

/* The edge of the facet's loops from p to q or back, if any. */
CtEdge joining_edge(const Cutter &c, CtVert p, CtVert q) {
  GoLoop *first = p_loops(c.m, c.f), *l = first;
  if (l) do {
      GoLoopNode *n = l->nodes;
      do {
        CtVert a = e_vert(c.m, n->edge, 0), b = e_vert(c.m, n->edge, 1);
        if ((a == p && b == q) || (a == q && b == p)) return n->edge;
        n = n->next;
      } while (n != l->nodes);
      l = l->next;
    } while (l != first);
  return nullptr;
}

/* Cuts [p, q] into the facet; *cut tells whether it was. */
CtStatus cut_one(Cutter &c, CtVert p, CtVert q, bool *cut, int depth) {
  GoMesh *m = c.m;
  const CtFloat *pp = v_pos(m, p), *pq = v_pos(m, q);
  CtFloat da = pq[c.a] - pp[c.a], db = pq[c.b] - pp[c.b];
  if (p == q || (da == 0 && db == 0)) {
    warn_short();
    return 0;
  }
  if (CtEdge along = joining_edge(c, p, q)) {
    /* The seam runs along an edge the facet has: that edge is the cut. */
    e_set_flags(m, along, e_flags(m, along) | GO_EDGE_FLAG_CUT);
    return 0;
  }
  GoLoopNode *in_p, *out_p, *in_q, *out_q;
  CtVert near_p, near_q;
  bool pass_p = find_pass(c, p, std::atan2(db, da), &in_p, &out_p, &near_p);
  bool pass_q = find_pass(c, q, std::atan2(-db, -da), &in_q, &out_q, &near_q);
  /* Where an edge at an end runs along the cut and ends on it, the cut
   * follows the edge and goes on from its end. */
  for (CtVert r : {near_p, near_q})
    if (r && depth < kMostSplits && r != p && r != q && on_segment(c, r, p, q)) {
      CtStatus status = cut_one(c, p, r, cut, depth + 1);
      return status ? status : cut_one(c, r, q, cut, depth + 1);
    }
  if (!pass_p || !pass_q) return 0; /* along an edge that ends beyond it */
  CtVref rp = CvVertexReferenceCreate(p), rq = rp ? CvVertexReferenceCreate(q) : nullptr;
  CtGref keep = rq ? CvGenericReferenceCreate(rp) : nullptr;
  CtEdge ce = keep ? CvEdgeCreate(m->prim) : nullptr;
  if (!ce) {
    if (keep) CvGenericReferenceDestroy(keep, nullptr);
    if (rq) CvVertexReferenceDestroy(m->prim, rq, CV_FALSE);
    if (rp) CvVertexReferenceDestroy(m->prim, rp, CV_FALSE);
    return go_out_of_memory();
  }
  rp->next = rq;
  rq->next = rp;
  m->rings = ss_gref_splice(m->rings, keep);
  set_ptr_at(ce, m->o.offset[GO_OFF_EDGE_VREFS], rp);
  e_set_flags(m, ce, GO_EDGE_CUT_FLAGS);
  e_set_poly(m, ce, 0, c.f);
  e_set_poly(m, ce, 1, c.f);
  link_edge(m, ce);
  if (in_p) {
    e_set_link(m, in_p->edge, node_side(in_p), ce);
    e_set_link(m, ce, 1, out_p->edge);
  } else {
    e_set_link(m, ce, 1, ce);
  }
  if (in_q) {
    e_set_link(m, in_q->edge, node_side(in_q), ce);
    e_set_link(m, ce, 0, out_q->edge);
  } else {
    e_set_link(m, ce, 0, ce);
  }
  GoLoop *a = nullptr, *b = nullptr;
  CtStatus status = walk(c, ce, true, &a);
  if (!status && !(e_flags(m, ce) & GO_EDGE_MARK_BACKWARD)) status = walk(c, ce, false, &b);
  if (status) {
    /* Take the cut out again: the facet stays as it was. */
    if (a) {
      clear_marks(m, a);
      go_loop_release(a);
    }
    if (in_p) e_set_link(m, in_p->edge, node_side(in_p), out_p->edge);
    if (in_q) e_set_link(m, in_q->edge, node_side(in_q), out_q->edge);
    CtEdge head = first_edge(m);
    if (head == ce) {
      CtEdge e = ce;
      while (e_next(m, e) != ce) e = e_next(m, e);
      e_set_next(m, e, e_next(m, ce));
      CtEdge next = e_next(m, ce) == ce ? nullptr : e_next(m, ce);
      CtData d;
      CvDataSetGenericPtr(&d, &next);
      pg_prim_set_property(m->prim, CV_PROP_PRIM_EDGES, &d);
    } else {
      e_set_next(m, head, e_next(m, ce));
    }
    pg_edge_destroy(m->prim, ce);
    return status;
  }
  reform(c, a, b);
  *cut = true;
  return 0;
}

bool has_outline_edge(const GoMesh *m, const GoLoop *l) {
  const GoLoopNode *n = l->nodes;
  do {
    if (e_flags(m, n->edge) & (CV_EDGE_FLAG_BOUNDARY | CV_EDGE_FLAG_INTERNAL)) return true;
    n = n->next;
  } while (n != l->nodes);
  return false;
}

/* The module's scratch array of loops holds at least n. */
bool scratch_reserve(CtNat32 n) {
  if (n <= go_state->loop_scratch_capacity) return true;
  CtNat32 capacity = n + 16;
  auto *grown =
      static_cast<GoLoop **>(mm_realloc(go_state->loop_scratch, capacity * sizeof(GoLoop *)));
  if (!grown) return false;
  go_state->loop_scratch = grown;
  go_state->loop_scratch_capacity = capacity;
  return true;
}

/* Gives each hole to an outer loop and splits the facet into one facet per
 * outer loop. */
CtStatus group_and_split(Cutter &c) {
  GoMesh *m = c.m;
  GoLoop *first = p_loops(m, c.f);
  CtNat32 n = 0;
  GoLoop *l = first;
  do n++, l = l->next;
  while (l != first);
  if (n == 1) return first->kind == GO_LOOP_OWN ? 0 : CV_STATUS_ERROR_FAILED;
  if (!scratch_reserve(2 * n)) return go_out_of_memory();
  GoLoop **loops = go_state->loop_scratch, **owner = go_state->loop_scratch + n;
  l = first;
  for (CtNat32 k = 0; k < n; k++, l = l->next) loops[k] = l, owner[k] = nullptr;
  CtNat32 outers = 0;
  for (CtNat32 k = 0; k < n; k++)
    if (loops[k]->kind != GO_LOOP_HOLE) outers++;
  if (outers == 0) return CV_STATUS_ERROR_FAILED;
  for (CtNat32 k = 0; k < n; k++) {
    if (loops[k]->kind != GO_LOOP_HOLE) continue;
    CtVert v = node_start(m, loops[k]->nodes);
    for (CtNat8 kind : {(CtNat8)GO_LOOP_OUTER, (CtNat8)GO_LOOP_OWN}) {
      for (CtNat32 j = 0; j < n && !owner[k]; j++)
        if (loops[j]->kind == kind && go_loop_contains(m, loops[j], v, c.a, c.b))
          owner[k] = loops[j];
    }
    if (!owner[k])
      for (CtNat32 j = 0; j < n && !owner[k]; j++)
        if (loops[j]->kind != GO_LOOP_HOLE) owner[k] = loops[j];
  }
  CtPoly after = c.f;
  bool kept = false;
  for (CtNat32 j = 0; j < n; j++) {
    GoLoop *o = loops[j];
    if (o->kind == GO_LOOP_HOLE) continue;
    GoLoop *ring = nullptr;
    o->next = o;
    go_loop_join(&ring, o);
    bool holes = false;
    for (CtNat32 k = 0; k < n; k++)
      if (owner[k] == o) {
        go_loop_join(&ring, loops[k]);
        holes = true;
      }
    if (!kept) {
      p_set_loops(m, c.f, ring);
      kept = true;
      continue;
    }
    CtPoly p = nullptr;
    if (c.spares < c.spare_count)
      p = c.spare[c.spares++];
    else if ((p = CvPolygonCreate(m->prim))) /* a region beyond what the cuts foretold */
      c.extra++;
    if (!p) {
      /* The facet keeps this region and every later one rather than lose them. */
      GoLoop *own = p_loops(m, c.f);
      for (CtNat32 k = j; k < n; k++) {
        if (loops[k]->kind == GO_LOOP_HOLE) continue;
        go_loop_join(&own, loops[k]);
        for (CtNat32 h = 0; h < n; h++)
          if (owner[h] == loops[k]) go_loop_join(&own, loops[h]);
      }
      return go_out_of_memory();
    }
    CtInt32 np = m->o.offset[GO_OFF_POLY_NEXT];
    set_ptr_at(p, np, ptr_at(after, np));
    set_ptr_at(after, np, p);
    after = p;
    memcpy(reinterpret_cast<unsigned char *>(p) + m->o.offset[GO_OFF_POLY_PLANE], c.plane,
           4 * sizeof(CtFloat));
    set_ptr_at(p, m->o.offset[GO_OFF_POLY_EDGES], o->nodes->edge);
    if (m->o.offset[GO_OFF_POLY_FLAGS] >= 0)
      set_nat_at(p, m->o.offset[GO_OFF_POLY_FLAGS], holes ? 2u : 0u);
    p_set_loops(m, p, ring);
    GoLoop *r = ring;
    do {
      r->kind = GO_LOOP_OWN;
      GoLoopNode *k = r->nodes;
      do e_set_poly(m, k->edge, node_side(k), p), k = k->next;
      while (k != r->nodes);
      r = r->next;
    } while (r != ring);
    r = ring;
    do {
      GoLoopNode *k = r->nodes;
      do {
        if (e_poly(m, k->edge, 1 - node_side(k)) == c.f)
          e_set_flags(m, k->edge,
                      (e_flags(m, k->edge) & ~CV_EDGE_FLAG_BRIDGING) | CV_EDGE_FLAG_INTERNAL);
        k = k->next;
      } while (k != r->nodes);
      r = r->next;
    } while (r != ring);
  }
  return 0;
}

} // namespace

namespace {

/* Cuts and regroups, with the spare polygons already made. */
CtStatus cut_all(Cutter &c, const GoSegPoint *segments, bool second) {
  GoMesh *m = c.m;
  bool any = false;
  for (const GoSegPoint *s = segments; s && s->next; s = s->next) {
    if (s->state != GO_STATE_INSIDE) continue;
    CtVert p, q;
    CtStatus status = end_vertex(c, s, second, nullptr, &p);
    if (!status) status = end_vertex(c, s->next, second, p, &q);
    if (!status) status = cut_one(c, p, q, &any, 0);
    if (status) return status;
  }
  if (!any) return 0;
  GoLoop *first = p_loops(m, c.f), *l = first;
  do {
    if (l->kind == GO_LOOP_NEW)
      l->kind = has_outline_edge(m, l)            ? GO_LOOP_OWN
                : go_loop_is_outer(m, l, c.plane) ? GO_LOOP_OUTER
                                                  : GO_LOOP_HOLE;
    l = l->next;
  } while (l != first);
  return group_and_split(c);
}

} // namespace

CtStatus go_mesh_cut(GoMesh *m, CtPoly f, const GoSegPoint *segments, CtBoolean second) {
  GoLoop *first = p_loops(m, f);
  if (!first) return 0;
  Cutter c{m, f, p_plane(m, f), 0, 0, 1, go_state->local_epsilon, nullptr, 0, 0, 0};
  projection(c.plane, &c.a, &c.b);
  c.turn = c.plane[3 - c.a - c.b] < 0 ? -1.0f : 1.0f;
  /* Each cut adds at most one loop, and so at most one region: make the
   * scratch room and the polygons for them now, so that splitting cannot
   * run out of memory half way. */
  CtNat32 cuts = 0, loops = 0;
  for (const GoSegPoint *s = segments; s && s->next; s = s->next)
    if (s->state == GO_STATE_INSIDE) cuts++;
  GoLoop *l = first;
  do loops++, l = l->next;
  while (l != first);
  if (!scratch_reserve(2 * (loops + 2 * cuts)) ||
      !(c.spare = static_cast<CtPoly *>(mm_alloc((cuts + 1) * sizeof(CtPoly)))))
    return go_out_of_memory();
  CtStatus status = 0;
  for (; c.spare_count < cuts; c.spare_count++) {
    CtPoly p = CvPolygonCreate(m->prim);
    if (!p) {
      status = go_out_of_memory();
      break;
    }
    c.spare[c.spare_count] = p;
  }
  if (!status) status = cut_all(c, segments, second);
  m->facets += c.spares + c.extra;
  for (CtNat32 k = c.spares; k < c.spare_count; k++) pg_polygon_destroy(m->prim, c.spare[k]);
  mm_free(c.spare);
  return status;
}
