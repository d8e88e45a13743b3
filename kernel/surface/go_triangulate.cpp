/* go_triangulate.cpp - ear clipping of a closed ring of 2-D segments.
 *
 * Every node stands for the corner at its next node: its triangle is
 * (node, next, next of next). Among the convex corners whose circumscribed
 * circle holds no vertex that could see into the ear, the best-shaped
 * triangle (twice its area over perimeter times circumradius: 1 for an
 * equilateral one) is clipped first, so the result tends towards
 * Delaunay-like triangles. When every convex corner is rejected, the best
 * of them is clipped all the same. All arithmetic is in doubles. */
#include "go_triangulate.h"

#include <cmath>

#include "go_isect.h"
#include "go_vars.h"
#include "core/ss_flist.h"

namespace {

constexpr double kTiny = 1e-10;
constexpr double kNoRadius = 1e20;
constexpr double kConvex = 1.0, kReflex = -1.0, kFlat = 0.0;

struct Node { /* pool 0x160003 */
  Node *next, *prev;
  double u, v;
  CtPointer data;
  double abs_f;
  double quality;
  double cu, cv; /* centre of the circumscribed circle */
  double radius;
  double orientation; /* of the corner at next */
};

struct Vec {
  double u, v;
};
Vec operator-(const Node &a, const Node &b) { return {a.u - b.u, a.v - b.v}; }
double cross(Vec a, Vec b) { return a.u * b.v - a.v * b.u; }
double dot(Vec a, Vec b) { return a.u * b.u + a.v * b.v; }
double length(Vec a) { return std::sqrt(dot(a, a)); }

void set_degenerate(Node *n, double orientation) {
  n->orientation = orientation;
  n->radius = kNoRadius;
  n->quality = 0;
  n->cu = n->cv = 0;
}

void compute(Node *n) {
  const Node &a = *n, &b = *n->next, &c = *n->next->next;
  const double f = cross(b - a, c - a);
  n->abs_f = std::fabs(f);
  if (f == 0) {
    set_degenerate(n, dot(b - a, b - c) > 0 ? kReflex : kFlat);
    return;
  }
  n->orientation = f > 0 ? kConvex : kReflex;
  if (f < 0) return;
  const double da = dot(b - a, c - a), db = dot(b - a, b - c), dc = dot(c - b, c - a);
  const double h = da * db + db * dc + dc * da;
  if (h <= 0) {
    set_degenerate(n, db <= 0 ? kFlat : kReflex);
    return;
  }
  const double wa = da * (db + dc), wb = db * (da + dc), wc = dc * (da + db);
  n->cu = (a.u * wa + b.u * wb + c.u * wc) / (2 * h);
  n->cv = (a.v * wa + b.v * wb + c.v * wc) / (2 * h);
  n->radius = std::sqrt((da + db) * (db + dc) * (dc + da) / h) / 2;
  n->quality = 2 * n->abs_f / ((length(c - a) + length(c - b) + length(b - a)) * n->radius);
}

bool strictly_inside_circle(const Node *ear, const Node *x) {
  const double du = x->u - ear->cu, dv = x->v - ear->cv, r = ear->radius;
  const double d2 = du * du + dv * dv;
  if (d2 >= r * r) return false; /* most vertices: no square root */
  const double d = std::sqrt(d2);
  return d < r && std::fabs(d - r) >= (std::fabs(r) + std::fabs(d) + 1) * kTiny;
}

enum Side { kOn, kLeft, kRight };

Side side(const Node *p, const Node *q, Vec w) {
  const double x = cross(*p - *q, w);
  return std::fabs(x) < kTiny ? kOn : x <= 0 ? kLeft : kRight;
}

/* Whether P1P2 (d = P2 - P1) and P3P4 cross, end points included. */
bool segments_cross(const Node *p1, Vec d, const Node *p3, const Node *p4) {
  const Vec b = *p3 - *p4, c = *p1 - *p3;
  const double lo1u = d.u >= 0 ? p1->u : p1->u + d.u, hi1u = d.u >= 0 ? p1->u + d.u : p1->u;
  const double lo1v = d.v >= 0 ? p1->v : p1->v + d.v, hi1v = d.v >= 0 ? p1->v + d.v : p1->v;
  const double lo2u = b.u > 0 ? p4->u : p3->u, hi2u = b.u > 0 ? p3->u : p4->u;
  const double lo2v = b.v > 0 ? p4->v : p3->v, hi2v = b.v > 0 ? p3->v : p4->v;
  if (hi1u < lo2u || hi2u < lo1u || hi1v < lo2v || hi2v < lo1v) return false;
  const double f = d.v * b.u - d.u * b.v;
  if (std::fabs(f) < kTiny) return false;
  auto within = [f](double x) { return f > 0 ? 0 <= x && x <= f : f <= x && x <= 0; };
  return within(b.v * c.u - b.u * c.v) && within(d.u * c.v - d.v * c.u);
}

/* Whether the diagonal from p to x stays inside the ring. */
bool visible(const Node *p, const Node *x) {
  const Vec d = *x - *p;
  const double len = length(d);
  if (len == 0) return false;
  const Vec w = {d.u / len, d.v / len};
  const bool x_reflex = x->prev->orientation < 0; /* the corner at x */
  for (const Node *s = p->next; s != p->prev; s = s->next) {
    if (s->next == x) {
      const Side ds = side(s, p, w), es = side(x->next, p, w);
      const bool passes =
          (es == kLeft && (ds == kRight || x_reflex)) || (es != kLeft && ds == kRight && x_reflex);
      if (!passes) return false;
      s = s->next; /* the edge after x */
      if (s == p->prev) break;
      continue;
    }
    if (segments_cross(p, d, s, s->next)) return false;
  }
  return true;
}

/* Whether x blocks the ear of node a. */
bool blocks(const Node *a, const Node *x) {
  const Node *b = a->next, *c = b->next;
  int count = 0;
  if (x == a->prev || visible(a, x)) count++;
  if (x == c->next || visible(c, x)) count++;
  if (count == 1 && visible(b, x)) count++;
  return count >= 2;
}

Node *choose_ear(Node *start, CtNat32 reflex_count) {
  Node *best = nullptr, *fallback = nullptr;
  Node *p = start;
  do {
    if (p->orientation > 0) {
      const Node *c = p->next->next;
      bool rejected = false;
      for (const Node *x = c->next; x != p && !rejected; x = x->next)
        if (strictly_inside_circle(p, x)) rejected = reflex_count == 0 || blocks(p, x);
      if (!rejected) {
        if (!best || p->quality > best->quality) best = p;
      } else if (!best && (!fallback || p->quality > fallback->quality)) {
        fallback = p;
      }
    }
    p = p->next;
  } while (p != start);
  return best ? best : fallback;
}

CtNat32 counted(const Node *n) { return n->orientation <= 0 ? 1 : 0; }

void release_ring(Node *start) {
  Node *n = start;
  do {
    Node *next = n->next;
    ss_flist_deallocate_own(go_state->triangle_node_pool, n);
    n = next;
  } while (n != start);
}

void hand_back_rest(Node *start, const GoTriangleSink *sink) {
  if (!sink->remainder) return;
  const Node *n = start;
  do {
    sink->remainder(sink->context, n->data);
    n = n->next;
  } while (n != start);
}

/* The node ring of the segments from first; null when the pool runs out. */
Node *build_ring(CtSegment first, CtNat32 *count) {
  Node *head = nullptr;
  *count = 0;
  CtSegment s = first;
  do {
    auto *n = static_cast<Node *>(ss_flist_allocate_own(go_state->triangle_node_pool));
    if (!n) {
      if (head) release_ring(head);
      return nullptr;
    }
    *n = Node{};
    n->u = s->u;
    n->v = s->v;
    n->data = s->data;
    if (!head) {
      head = n->next = n->prev = n;
    } else {
      n->prev = head->prev;
      n->next = head;
      head->prev->next = n;
      head->prev = n;
    }
    ++*count;
    s = s->next;
  } while (s && s != first);
  return head;
}

} // namespace

CtStatus go_triangulate_pool_initialise(void) {
  if (go_state->triangle_node_pool) return CV_STATUS_ERROR_ARGUMENT;
  go_state->triangle_node_pool = CvFreeListCreate(CV_MODULE_GEOPS << 16 | 3, sizeof(Node));
  return go_state->triangle_node_pool ? 0 : CV_STATUS_ERROR_MEMORY;
}

CtStatus go_triangulate_pool_terminate(void) {
  if (!go_state->triangle_node_pool) return CV_STATUS_ERROR_ARGUMENT;
  CvFreeListDestroy(go_state->triangle_node_pool);
  go_state->triangle_node_pool = nullptr;
  return 0;
}

void go_triangulate_pool_purge(void) {
  if (go_state->triangle_node_pool) CvFreeListPurge(go_state->triangle_node_pool);
}

CtStatus go_triangulate_ring(CtSegment first, const GoTriangleSink *sink) {
  if (!first) return 0;
  CtNat32 n = 0;
  Node *ring = build_ring(first, &n);
  if (!ring) return CV_STATUS_ERROR_MEMORY;
  if (n < 3) {
    hand_back_rest(ring, sink);
    release_ring(ring);
    return n ? CV_STATUS_WARNING_FAILED : 0;
  }
  CtNat32 reflex_count = 0;
  Node *p = ring;
  do {
    compute(p);
    reflex_count += counted(p);
    p = p->next;
  } while (p != ring);

  Node *last = ring;
  while (n > 3) {
    Node *a = choose_ear(last, reflex_count);
    if (!a) {
      hand_back_rest(last, sink);
      release_ring(last);
      return CV_STATUS_WARNING_FAILED;
    }
    Node *b = a->next, *c = b->next;
    sink->triangle(sink->context, a->data, b->data, c->data);
    a->next = c;
    c->prev = a;
    last = a;
    const CtNat32 b_counted = counted(b);
    ss_flist_deallocate_own(go_state->triangle_node_pool, b);
    if (n-- == 4) break;
    /* The corners at a and c changed: the nodes before a and a itself. */
    reflex_count -= b_counted + counted(a->prev) + counted(a);
    compute(a->prev);
    compute(a);
    reflex_count += counted(a->prev) + counted(a);
  }
  compute(last);
  CtStatus status = 0;
  if (last->orientation > 0) {
    sink->triangle(sink->context, last->data, last->next->data, last->next->next->data);
  } else {
    hand_back_rest(last, sink);
    status = CV_STATUS_WARNING_FAILED;
  }
  release_ring(last);
  return status;
}

namespace {

void call_back(void *context, CtPointer a, CtPointer b, CtPointer c) {
  (*reinterpret_cast<CtSegmentTriangleFunc *>(context))(a, b, c);
}

} // namespace

CtStatus CvSegmentLoopTriangulate(CtSegmentLoop loop, CtSegmentTriangleFunc callback) {
  if (!go_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  if (!loop || !callback) return 0;
  GoTriangleSink sink = {call_back, nullptr, &callback};
  const CtStatus status = go_triangulate_ring(loop->first, &sink);
  /* A ring that could not be cut to the end keeps what was emitted. */
  return status == CV_STATUS_ERROR_MEMORY ? go_out_of_memory() : 0;
}
