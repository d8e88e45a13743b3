/* hl_cross.cpp - where candidate edges pass behind silhouettes, and the
 * segments between those places.
 *
 * Visibility along an edge can change only where the edge passes behind a
 * silhouette (an edge between a polygon facing the eye and one facing
 * away, or an open boundary). The screen is halved recursively, along y
 * and x in turn, until a cell holds few edges; in each such cell every
 * pair of edges that can meet there (hl_cell_pairs.cpp, when it holds
 * many) is intersected and the farther edge gets the crossing's
 * parameter in its sorted split list. Edges lying on one another (the
 * same screen ends) go down the search as one, as halving the screen
 * cannot tell them apart: polygons stacked in one place would otherwise
 * carry every one of their edges to the search's last level. A leaf takes
 * each such group's members back, in list order. Each run between two
 * split parameters then becomes one segment, classed by its midpoint
 * alone. */
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "hl_cell_pairs.h"
#include "hl_sort_key.h"
#include "hl_vars.h"

namespace {

constexpr CtFloat kEps = kHlCrossEps;
/* A cell with more views than this has its pairs found by hl_cell_pairs. */
constexpr size_t kFewViews = 12;

using Cell = HlCell;
using EdgeView = HlEdgeView;

/* The candidate edges by what they lie on: group g's members are
 * members[first[g]] up to members[first[g + 1]], in list order, and each
 * member's edge data names g. */
struct Groups {
  std::vector<const HlEdgeNode *> members;
  std::vector<uint32_t> first;
};

/* A candidate edge's place in the list and the bits of its screen ends
 * and line. */
using Keyed = HlSortKey<7>;

thread_local Groups groups;

/* Whether the line of d meets the rectangle: its values at the four
 * corners are not all of one strict sign. */
bool line_meets(const HlEdgeData *d, const Cell &c) {
  int above = 0, below = 0;
  for (int k = 0; k < 4; k++) {
    const CtFloat v = d->a * ((k & 1) ? c.x1 : c.x0) + d->b * ((k & 2) ? c.y1 : c.y0) + d->c;
    above += v > kEps;
    below += v < -kEps;
  }
  return above < 4 && below < 4;
}

/* Inserts t in the sorted split list unless it lies at the start or next
 * to a parameter already there. */
CtStatus split(HlEdgeData *d, CtFloat t) {
  if (hl_split_changes_nothing(t)) return 0;
  HlSplit **at = &d->splits;
  for (HlSplit *p = d->splits; p; p = p->next) {
    if (fabsf(p->t - t) < (fabsf(t) + fabsf(p->t) + 1) * kEps) return 0;
    if (p->t < t) at = &p->next;
  }
  HlSplit *n = (HlSplit *)hl_alloc(HL_POOL_SPLIT);
  if (!n) return CV_STATUS_WARNING_MEMORY;
  *n = {t, *at};
  *at = n;
  return 0;
}

/* A pair of a cell's edges: the edge behind a silhouette is split where
 * the silhouette crosses it. */
CtStatus cross_pair(const Cell &cell, const EdgeView &e1, const EdgeView &e2, CtDouble tol) {
  if (e1.shares_polygon(e2)) return 0;
  if (!e1.silhouette() && !e2.silhouette()) return 0;
  CtFloat t1, t2;
  if (!hl_edges_meet(e1, e2, cell, &t1, &t2)) return 0;
  const CtFloat z1 = e1.a.z + t1 * (e1.b.z - e1.a.z);
  const CtFloat z2 = e2.a.z + t2 * (e2.b.z - e2.a.z);
  if (e2.silhouette() && z2 < z1 + tol)
    if (CtStatus st = split(e1.d, t1)) return st;
  if (e1.silhouette() && z1 < z2 + tol)
    if (CtStatus st = split(e2.d, t2)) return st;
  return 0;
}

/* The pairs of a cell's edges, in list order: every pair of a few edges,
 * those that may change a split list of many. */
CtStatus leaf(const Cell &cell, const HlEdgeNode *edges) {
  const CtDouble tol = hl_state->depth_tol;
  /* Each edge is read once, not once per pair: the views of the cell's
   * edges that can take part, in buffers kept between leaves. */
  static thread_local std::vector<EdgeView> views;
  static thread_local std::vector<uint64_t> pairs;
  views.clear();
  for (const HlEdgeNode *n = edges; n; n = n->next) {
    const HlEdgeData *d = hl_edge_data(hl_offsets(n->prim), n->edge);
    if (!d) continue;
    const uint32_t g = (uint32_t)d->group;
    for (uint32_t k = groups.first[g]; k < groups.first[g + 1]; k++) {
      const EdgeView e(groups.members[k]);
      if (e.d && !(e.flags & CV_EDGE_FLAG_HIDDEN)) views.push_back(e);
    }
  }
  const size_t count = views.size();
  if (count <= kFewViews) {
    for (size_t i = 0; i < count; i++)
      for (size_t j = i + 1; j < count; j++)
        if (CtStatus st = cross_pair(cell, views[i], views[j], tol)) return st;
    return 0;
  }
  hl_cell_pairs(views, cell, &pairs);
  for (uint64_t p : pairs)
    if (CtStatus st = cross_pair(cell, views[p >> 32], views[p & 0xffffffffu], tol)) return st;
  return 0;
}

CtStatus search(const Cell &cell, CtInt32 level, const HlEdgeNode *edges, CtNat32 count) {
  if (CtStatus st = hl_interrupted()) return st;
  if (*hl_state->status_word & CV_STATUS_INTERRUPTED) return CV_STATUS_INTERRUPTED;
  if (count < hl_state->max_edges || level - 1 <= 0) return leaf(cell, edges);
  const CtInt32 next = level - 1;
  const bool along_y = next & 1;
  Cell lower = cell, upper = cell;
  const CtFloat mid = along_y ? (cell.y0 + cell.y1) / 2 : (cell.x0 + cell.x1) / 2;
  if (along_y)
    lower.y1 = upper.y0 = mid;
  else
    lower.x1 = upper.x0 = mid;
  HlEdgeNode *halves[2] = {nullptr, nullptr};
  CtNat32 counts[2] = {0, 0};
  CtStatus st = 0;
  auto put = [&](int half, const HlEdgeNode *n) {
    HlEdgeNode *copy = (HlEdgeNode *)hl_alloc(HL_POOL_EDGE_NODE);
    if (!copy) {
      st = CV_STATUS_WARNING_MEMORY;
      return;
    }
    *copy = {halves[half], n->prim, n->edge};
    halves[half] = copy;
    counts[half]++;
  };
  for (const HlEdgeNode *n = edges; n && !st; n = n->next) {
    const EdgeView e(n);
    if (!e.d) continue;
    const CtFloat lo = along_y ? fminf(e.a.y, e.b.y) : fminf(e.a.x, e.b.x);
    const CtFloat hi = along_y ? fmaxf(e.a.y, e.b.y) : fmaxf(e.a.x, e.b.x);
    if (lo >= mid) {
      put(1, n);
    } else if (hi <= mid) {
      put(0, n);
    } else {
      if (line_meets(e.d, lower)) put(0, n);
      if (!st && line_meets(e.d, upper)) put(1, n);
    }
  }
  if (!st) st = search(lower, next, halves[0], counts[0]);
  if (!st) st = search(upper, next, halves[1], counts[1]);
  hl_free_edge_nodes(halves[0]);
  hl_free_edge_nodes(halves[1]);
  return st;
}

} // namespace

namespace {

/* Groups the candidate edges; answers the number of groups, and in *leads
 * the first member of each, in list order (the candidate list itself when
 * every group has one member). */
CtStatus group_edges(HlEdgeNode **leads, CtNat32 *count) {
  HlState *s = hl_state;
  static thread_local std::vector<Keyed> keyed;
  static thread_local std::vector<const HlEdgeNode *> nodes;
  keyed.clear();
  nodes.clear();
  for (const HlEdgeNode *n = s->edges; n; n = n->next) {
    const EdgeView e(n);
    const HlEdgeData zero = {0, 0, 0, nullptr, 0, 0};
    const HlEdgeData &d = e.d ? *e.d : zero;
    const CtFloat f[7] = {e.a.x, e.a.y, e.b.x, e.b.y, d.a, d.b, d.c};
    Keyed k;
    memcpy(k.key, f, sizeof f);
    k.index = (uint32_t)nodes.size();
    keyed.push_back(k);
    nodes.push_back(n);
  }
  std::sort(keyed.begin(), keyed.end());
  groups.members.clear();
  groups.first.clear();
  static thread_local std::vector<uint32_t> group_of;
  group_of.resize(keyed.size());
  for (size_t k = 0; k < keyed.size(); k++) {
    if (k == 0 || !keyed[k].same_key(keyed[k - 1])) groups.first.push_back((uint32_t)k);
    group_of[keyed[k].index] = (uint32_t)groups.first.size() - 1;
    groups.members.push_back(nodes[keyed[k].index]);
  }
  groups.first.push_back((uint32_t)keyed.size());
  const CtNat32 n_groups = (CtNat32)groups.first.size() - 1;
  for (size_t i = 0; i < nodes.size(); i++) {
    const EdgeView e(nodes[i]);
    if (e.d) e.d->group = (CtInt32)group_of[i];
  }
  *count = n_groups;
  if (n_groups == (CtNat32)nodes.size()) {
    *leads = s->edges;
    return 0;
  }
  /* The first member of each group, in list order: the members come in
   * list order, so a node leads its group when it is the group's first. */
  HlEdgeNode *head = nullptr, **tail = &head;
  for (size_t i = 0; i < nodes.size(); i++) {
    if (groups.members[groups.first[group_of[i]]] != nodes[i]) continue;
    HlEdgeNode *lead = (HlEdgeNode *)hl_alloc(HL_POOL_EDGE_NODE);
    if (!lead) {
      hl_free_edge_nodes(head);
      return CV_STATUS_WARNING_MEMORY;
    }
    *lead = {nullptr, nodes[i]->prim, nodes[i]->edge};
    *tail = lead;
    tail = &lead->next;
  }
  *leads = head;
  return 0;
}

} // namespace

CtStatus hl_crossings(void) {
  HlState *s = hl_state;
  const CtFloat *box = s->clip_box;
  const Cell root = {box[0], box[1], box[2], box[3]};
  HlEdgeNode *leads = nullptr;
  CtNat32 count = 0;
  if (CtStatus st = group_edges(&leads, &count)) return st;
  const CtStatus st = search(root, (CtInt32)s->max_depth, leads, count);
  if (leads != s->edges) hl_free_edge_nodes(leads);
  return st;
}

CtStatus hl_segments(void) {
  HlState *s = hl_state;
  for (HlEdgeNode *n = s->edges; n; n = n->next) {
    const HlOffsets *o = hl_offsets(n->prim);
    HlEdgeData *d = hl_edge_data(o, n->edge);
    CtHPoint a, b;
    if (!d || !hl_edge_ends(o, n->edge, &a, &b)) continue;
    for (HlSplit *p = d->splits; p && p->next; p = p->next) {
      HlSegment *seg = (HlSegment *)hl_alloc(HL_POOL_SEGMENT);
      HlSegNode *node = seg ? (HlSegNode *)hl_alloc(HL_POOL_SEG_NODE) : nullptr;
      if (!node) {
        hl_free(HL_POOL_SEGMENT, seg);
        return CV_STATUS_WARNING_MEMORY;
      }
      const CtFloat t = (p->t + p->next->t) / 2;
      seg->mid = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z),
                  a.w + t * (b.w - a.w)};
      seg->prim = n->prim;
      seg->edge = n->edge;
      seg->t0 = p->t;
      seg->t1 = p->next->t;
      *node = {s->segments, seg};
      s->segments = node;
      s->segment_count++;
    }
    hl_free_splits(d->splits);
    d->splits = nullptr;
  }
  return 0;
}
