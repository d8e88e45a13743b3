/* fa_qsubd.cpp - splitting cells of the subdivision tree, balancing the
 * neighbours of a split, matching periodic sides, and the subdivision pass.
 *
 * Every record a split needs is taken before the tree changes: the child
 * cells and the new edges first, the caller's midpoint data last. When a
 * pool runs dry the records already taken go back, the cell stays a leaf
 * (sides halved on the way stay halved, which is a valid leaf) and the
 * pass reports 0x40000006 through fa_qsubd_status. */
#include "fa_quad.h"

namespace {

struct SubdivisionState {
  CtBoolean initialised;
  CtBoolean running;
  CtBoolean forced;
  CtInt32 threshold;
  CtStatus status;
  CtNat32 halvings; /* edges halved so far: a matching round that adds none is done */
};
SubdivisionState g_sub;

constexpr CtNat8 kSideBit[4] = {1, 2, 4, 8};

FaQuadCallbacks *callbacks_of(const FaQuadCell *c) {
  return c->tree ? c->tree->callbacks : nullptr;
}

void set_a(FaQuadEdge *e, FaQuadCell *cell) {
  if (!e) return;
  e->a = cell;
  set_a(e->half[0], cell);
  set_a(e->half[1], cell);
}

void set_b(FaQuadEdge *e, FaQuadCell *cell) {
  if (!e) return;
  e->b = cell;
  set_b(e->half[0], cell);
  set_b(e->half[1], cell);
}

CtBoolean exhausted(void) {
  g_sub.status |= CV_STATUS_ERROR_MEMORY;
  return CV_FALSE;
}

/* Halves e with a midpoint from the callbacks of cell's tree. */
CtBoolean halve(FaQuadEdge *e, const FaQuadCell *cell) {
  if (e->half[0]) return CV_TRUE;
  FaQuadCallbacks *cb = callbacks_of(cell);
  FaQuadVertex *mid = fa_vertex_new(nullptr);
  if (!mid) return exhausted();
  FaQuadEdge *h0 = fa_edge_new(e->start, mid, e->a, e->b);
  FaQuadEdge *h1 = h0 ? fa_edge_new(mid, e->end, e->a, e->b) : nullptr;
  CtPointer data = h1 ? cb->midpoint(e->start->data, e->end->data) : nullptr;
  if (!data) {
    if (h1) fa_edge_free(h1);
    if (h0)
      fa_edge_free(h0);
    else
      fa_vertex_release(mid);
    return exhausted();
  }
  mid->data = data;
  e->half[0] = h0;
  e->half[1] = h1;
  g_sub.halvings++;
  return CV_TRUE;
}

/* Halves the sides in mask; sides halved now that are interior are added
 * to noted when balancing is on. */
CtBoolean halve_sides(FaQuadCell *c, CtNat8 mask, CtNat8 *noted) {
  for (int k = 0; k < 4; k++) {
    if (!(mask & kSideBit[k])) continue;
    FaQuadEdge *e = c->side[k];
    if (!e) continue;
    const CtBoolean was = e->half[0] != nullptr;
    if (!halve(e, c)) return CV_FALSE;
    if (!was && g_sub.threshold >= 0 && e->a && e->b) *noted |= kSideBit[k];
  }
  return CV_TRUE;
}

CtBoolean new_children(FaQuadCell *c, int n, FaQuadCell *out[4]) {
  for (int k = 0; k < n; k++) {
    out[k] = fa_cell_new();
    if (!out[k]) {
      for (int j = 0; j < k; j++) fa_cell_free(out[j]);
      return exhausted();
    }
    out[k]->tree = c->tree;
    out[k]->parent = c;
    out[k]->u_level = c->u_level;
    out[k]->v_level = c->v_level;
  }
  return CV_TRUE;
}

void give_back(FaQuadCell **cells, int n) {
  for (int k = 0; k < n; k++) fa_cell_free(cells[k]);
}

CtBoolean split_u(FaQuadCell *c, CtNat8 *noted) {
  FaQuadCell *k[4];
  if (!new_children(c, 2, k)) return CV_FALSE;
  if (!halve_sides(c, 1 | 4, noted)) {
    give_back(k, 2);
    return CV_FALSE;
  }
  FaQuadEdge *s0 = c->side[0], *s2 = c->side[2];
  FaQuadEdge *middle = fa_edge_new(s0->half[0]->end, s2->half[0]->end, k[0], k[1]);
  if (!middle) {
    give_back(k, 2);
    return exhausted();
  }
  FaQuadCell *l = k[0], *r = k[1];
  l->u_level++;
  r->u_level++;
  set_a(s0->half[0], l);
  set_a(s0->half[1], r);
  l->side[0] = s0->half[0];
  r->side[0] = s0->half[1];
  set_b(s2->half[0], l);
  set_b(s2->half[1], r);
  l->side[2] = s2->half[0];
  r->side[2] = s2->half[1];
  l->side[1] = r->side[3] = middle;
  l->side[3] = c->side[3];
  set_b(l->side[3], l);
  r->side[1] = c->side[1];
  set_a(r->side[1], r);
  c->side[1] = c->side[3] = nullptr;
  c->child[0] = l;
  c->child[1] = r;
  c->child_count = 2;
  c->split = FA_SPLIT_U;
  return CV_TRUE;
}

CtBoolean split_v(FaQuadCell *c, CtNat8 *noted) {
  FaQuadCell *k[4];
  if (!new_children(c, 2, k)) return CV_FALSE;
  if (!halve_sides(c, 2 | 8, noted)) {
    give_back(k, 2);
    return CV_FALSE;
  }
  FaQuadEdge *s1 = c->side[1], *s3 = c->side[3];
  FaQuadCell *bottom = k[0], *top = k[1];
  FaQuadEdge *middle = fa_edge_new(s3->half[0]->end, s1->half[0]->end, top, bottom);
  if (!middle) {
    give_back(k, 2);
    return exhausted();
  }
  bottom->v_level++;
  top->v_level++;
  set_a(s1->half[0], bottom);
  set_a(s1->half[1], top);
  bottom->side[1] = s1->half[0];
  top->side[1] = s1->half[1];
  set_b(s3->half[0], bottom);
  set_b(s3->half[1], top);
  bottom->side[3] = s3->half[0];
  top->side[3] = s3->half[1];
  bottom->side[2] = top->side[0] = middle;
  bottom->side[0] = c->side[0];
  set_a(bottom->side[0], bottom);
  top->side[2] = c->side[2];
  set_b(top->side[2], top);
  c->side[0] = c->side[2] = nullptr;
  c->child[0] = bottom;
  c->child[1] = top;
  c->child_count = 2;
  c->split = FA_SPLIT_V;
  return CV_TRUE;
}

CtBoolean split_both(FaQuadCell *c, CtNat8 *noted) {
  FaQuadCell *k[4];
  if (!new_children(c, 4, k)) return CV_FALSE;
  if (!halve_sides(c, 15, noted)) {
    give_back(k, 4);
    return CV_FALSE;
  }
  FaQuadVertex *mid[4];
  for (int i = 0; i < 4; i++) mid[i] = c->side[i]->half[0]->end;
  FaQuadVertex *centre = fa_vertex_new(nullptr);
  FaQuadEdge *e[4] = {};
  if (centre) {
    e[0] = fa_edge_new(mid[0], centre, k[0], k[1]);
    e[1] = e[0] ? fa_edge_new(centre, mid[1], k[2], k[1]) : nullptr;
    e[2] = e[1] ? fa_edge_new(centre, mid[2], k[3], k[2]) : nullptr;
    e[3] = e[2] ? fa_edge_new(mid[3], centre, k[3], k[0]) : nullptr;
  }
  FaQuadCallbacks *cb = callbacks_of(c);
  CtPointer data = e[3] ? cb->midpoint(mid[0]->data, mid[2]->data) : nullptr;
  if (!data) {
    for (FaQuadEdge *x : e)
      if (x) fa_edge_free(x);
    if (centre && !e[0]) fa_vertex_release(centre);
    give_back(k, 4);
    return exhausted();
  }
  centre->data = data;
  for (int i = 0; i < 4; i++) {
    k[i]->u_level++;
    k[i]->v_level++;
    k[i]->side[(i + 1) % 4] = e[i];
    k[i]->side[(i + 2) % 4] = e[(i + 3) % 4];
  }
  FaQuadEdge *s[4] = {c->side[0], c->side[1], c->side[2], c->side[3]};
  set_a(s[0]->half[0], k[0]);
  set_a(s[0]->half[1], k[1]);
  k[0]->side[0] = s[0]->half[0];
  k[1]->side[0] = s[0]->half[1];
  set_a(s[1]->half[0], k[1]);
  set_a(s[1]->half[1], k[2]);
  k[1]->side[1] = s[1]->half[0];
  k[2]->side[1] = s[1]->half[1];
  set_b(s[2]->half[0], k[3]);
  set_b(s[2]->half[1], k[2]);
  k[3]->side[2] = s[2]->half[0];
  k[2]->side[2] = s[2]->half[1];
  set_b(s[3]->half[0], k[0]);
  set_b(s[3]->half[1], k[3]);
  k[0]->side[3] = s[3]->half[0];
  k[3]->side[3] = s[3]->half[1];
  for (int i = 0; i < 4; i++) c->child[i] = k[i];
  c->child_count = 4;
  c->split = FA_SPLIT_BOTH;
  return CV_TRUE;
}

void balance(FaQuadCell *c, CtNat8 noted);

CtBoolean two_way(FaQuadCell *c, CtBoolean in_u, CtNat8 *noted) {
  return in_u ? split_u(c, noted) : split_v(c, noted);
}

/* A split by a normalised code; balances what it halved. */
CtBoolean split(FaQuadCell *c, CtNat8 code) {
  CtNat8 first = 0, second = 0;
  switch (code) {
  case FA_SPLIT_U:
  case FA_SPLIT_V:
  case FA_SPLIT_BOTH: {
    CtBoolean ok =
        code == FA_SPLIT_BOTH ? split_both(c, &first) : two_way(c, code == FA_SPLIT_U, &first);
    balance(c, first);
    return ok;
  }
  default: break;
  }
  /* Three-way: the first split, then one half split again. */
  const CtBoolean first_in_u = code == FA_SPLIT_U_RIGHT_V || code == FA_SPLIT_U_LEFT_V;
  if (!two_way(c, first_in_u, &first)) {
    balance(c, first);
    return CV_FALSE;
  }
  const int again = (code == FA_SPLIT_V_BOTTOM_U || code == FA_SPLIT_U_LEFT_V) ? 0 : 1;
  FaQuadCell *half = c->child[again], *other = c->child[1 - again];
  if (!two_way(half, !first_in_u, &second)) {
    balance(c, first);
    balance(half, second);
    return CV_FALSE;
  }
  FaQuadCell *g0 = half->child[0], *g1 = half->child[1];
  g0->parent = g1->parent = c;
  switch (code) {
  case FA_SPLIT_V_BOTTOM_U: c->child[0] = g0, c->child[1] = g1, c->child[2] = other; break;
  case FA_SPLIT_U_RIGHT_V: c->child[0] = other, c->child[1] = g0, c->child[2] = g1; break;
  case FA_SPLIT_V_TOP_U: c->child[0] = other, c->child[1] = g1, c->child[2] = g0; break;
  default: c->child[0] = g0, c->child[1] = other, c->child[2] = g1; break;
  }
  c->child[3] = half;
  half->child[0] = half->child[1] = nullptr;
  half->child_count = 0;
  half->split = FA_SPLIT_DISCARDED;
  c->child_count = 3;
  c->split = code;
  balance(c, first);
  balance(half, second);
  return CV_TRUE;
}

void balance(FaQuadCell *c, CtNat8 noted) {
  for (int i = 0; i < 4; i++) {
    if (!(noted & kSideBit[i])) continue;
    FaQuadEdge *e = c->side[i];
    if (!e) continue;
    FaQuadCell *n = i < 2 ? e->b : e->a;
    if (!n || n == c || n->split == FA_SPLIT_DISCARDED || n->child_count) continue;
    const int facing = (i + 2) % 4;
    const CtInt32 d = fa_edge_depth(e, n->side[facing]);
    if (d >= g_sub.threshold) fa_cell_decide(n, n->parent, facing);
  }
}

CtNat8 normalise(const FaQuadCell *c, CtNat8 code) {
  int p = 0;
  while (p < 4 && !(code & kSideBit[p])) p++;
  if (p == 4) return FA_SPLIT_LEAF;
  if (fa_tree_get_mode(c) == 0) return code | kSideBit[(p + 2) % 4];
  if (p == 0 && (code & 8)) p = 3;
  const int b = (p + 1) % 4, o = (p + 2) % 4, f = (p + 3) % 4;
  auto interior = [c](int s) { return !fa_cell_side_open(c, s); };
  if (code & kSideBit[b]) {
    if (interior(o)) return code | kSideBit[o];
    if (interior(f)) return code | kSideBit[f];
  } else {
    if (interior(o)) return code | kSideBit[o];
    if (interior(f) && interior(b)) return code | kSideBit[f] | kSideBit[b];
  }
  return code | kSideBit[o];
}

CtBoolean is_shape(CtNat8 code) {
  switch (code) {
  case FA_SPLIT_U:
  case FA_SPLIT_V:
  case FA_SPLIT_BOTH:
  case FA_SPLIT_V_BOTTOM_U:
  case FA_SPLIT_U_RIGHT_V:
  case FA_SPLIT_V_TOP_U:
  case FA_SPLIT_U_LEFT_V: return CV_TRUE;
  default: return CV_FALSE;
  }
}

CtInt32 height(const FaQuadEdge *e) {
  if (!e->half[0]) return 0;
  CtInt32 a = height(e->half[0]), b = height(e->half[1]);
  return 1 + (a > b ? a : b);
}

/* The side of c whose edge holds e, with e's depth in it; -1 when none. */
int side_holding(const FaQuadCell *c, const FaQuadEdge *e, CtInt32 *depth) {
  for (int k = 0; k < 4; k++)
    if ((*depth = fa_edge_depth(e, c->side[k])) >= 0) return k;
  return -1;
}

/* Gives the undivided edge e, whose partner across a seam has deep levels
 * of halves, a midpoint its leaf emits. A leaf emits only the first
 * midpoint of each side: e is halved when it is its leaf's own side edge
 * and deep is within the balance threshold; otherwise (e a half of the
 * leaf's side, or deep too deep) the leaf is split across the side, until
 * e is halved or is a child's own side. Without balancing e is halved. */
CtBoolean refine_shallow(FaQuadEdge *e, CtInt32 deep) {
  for (;;) {
    FaQuadCell *owner = e->b ? e->b : e->a;
    if (!owner) return CV_TRUE;
    if (e->half[0]) return CV_TRUE;
    CtInt32 d;
    const int k = side_holding(owner, e, &d);
    if (g_sub.threshold < 0 || k < 0 || owner->child_count || (d == 0 && deep <= g_sub.threshold))
      return halve(e, owner);
    const CtNat8 code = (k == 0 || k == 2) ? FA_SPLIT_U : FA_SPLIT_V;
    if (!split(owner, code)) return CV_FALSE;
    FaQuadCallbacks *cb = callbacks_of(owner);
    if (cb && cb->after_split) {
      const CtBoolean was_forced = g_sub.forced;
      g_sub.forced = CV_TRUE;
      cb->after_split(owner, owner->child, code);
      g_sub.forced = was_forced;
    }
  }
}

/* Walks two side edges in step until both have the same halves. */
CtBoolean match_edges(FaQuadEdge *x, FaQuadEdge *y) {
  if (!x || !y) return CV_TRUE;
  const bool hx = x->half[0] != nullptr, hy = y->half[0] != nullptr;
  if (hx != hy) {
    FaQuadEdge *deep = hx ? x : y, *shallow = hx ? y : x;
    if (!refine_shallow(shallow, height(deep))) return CV_FALSE;
  } else if (!hx) {
    return CV_TRUE;
  }
  return match_edges(x->half[0], y->half[0]) && match_edges(x->half[1], y->half[1]);
}

void refine(FaQuadCell *c, FaQuadCell *parent, CtInt32 k) {
  if (!c->child_count) {
    if (c->split == FA_SPLIT_DISCARDED) return;
    if (!fa_cell_decide(c, parent, -1)) return;
    k++;
    if (k == 0) return;
  }
  for (int i = 0; i < c->child_count; i++)
    if (c->child[i]) refine(c->child[i], c, k);
}

} // namespace

CtStatus fa_qsubd_init(void) {
  if (g_sub.initialised) return CV_STATUS_ERROR_ARGUMENT;
  g_sub = SubdivisionState{CV_TRUE, CV_FALSE, CV_FALSE, -1, 0, 0};
  return 0;
}

CtStatus fa_qsubd_reset(void) { return g_sub.initialised ? 0 : CV_STATUS_ERROR_ARGUMENT; }

CtStatus fa_qsubd_term(void) {
  const CtBoolean was = g_sub.initialised;
  g_sub.initialised = CV_FALSE;
  return was ? 0 : CV_STATUS_ERROR_ARGUMENT;
}

CtBoolean fa_tree_in_forced_split(void) { return g_sub.forced; }
CtStatus fa_qsubd_status(void) { return g_sub.status; }
void fa_qsubd_set_threshold(CtInt32 threshold) { g_sub.threshold = threshold; }

CtBoolean fa_cell_decide(FaQuadCell *cell, FaQuadCell *parent, CtInt32 side) {
  FaQuadCallbacks *cb = cell ? callbacks_of(cell) : nullptr;
  if (!cb || !cb->decide || !cb->midpoint) return CV_FALSE;
  const CtBoolean was_forced = g_sub.forced;
  g_sub.forced = side >= 0;
  CtNat8 code = cb->decide(cell, parent);
  if (side >= 0 && code != 0) code |= 0x10 | kSideBit[side];
  g_sub.forced = was_forced;
  if (code & 0x10) {
    if (code == FA_SPLIT_LEAF) {
      cell->child_count = 0;
      cell->split = FA_SPLIT_LEAF;
      return CV_FALSE;
    }
    const CtNat8 shape = is_shape(code) ? code : normalise(cell, code);
    if (!split(cell, shape)) return CV_FALSE;
    if (cb->after_split) {
      g_sub.forced = side >= 0;
      cb->after_split(cell, cell->child, shape);
      g_sub.forced = was_forced;
    }
    return CV_TRUE;
  }
  if (code) {
    CtNat8 noted = 0;
    cell->split = code;
    const CtBoolean ok = halve_sides(cell, code & 15, &noted);
    balance(cell, noted);
    return ok;
  }
  cell->child_count = 0;
  cell->split = FA_SPLIT_DISCARDED;
  return CV_FALSE;
}

void fa_cell_match_neighbours(FaQuadCell *cell, FaQuadCell *below, FaQuadCell *right,
                              FaQuadCell *above, FaQuadCell *left) {
  FaQuadCallbacks *cb = callbacks_of(cell);
  if (!cell || !cb || !cb->decide || !cb->midpoint) return;
  FaQuadCell *n[4] = {below, right, above, left};
  for (int i = 0; i < 4; i++)
    if (n[i]) match_edges(fa_cell_side_carrier(cell, i), fa_cell_side_carrier(n[i], (i + 2) % 4));
}

namespace {

/* A pass: the callbacks given stand in for the tree's own while refine
 * runs over the root (cells null) or over the n cells listed. */
CtBoolean run_pass(FaQuadCell *root, FaQuadCell *const *cells, CtInt32 n, CtInt32 balance_mode,
                   CtInt32 budget, FaQuadDecide decide, FaQuadMidpoint midpoint,
                   FaQuadAfterSplit after_split) {
  if (!root || !root->tree || g_sub.running) return CV_FALSE;
  FaQuadTree *tree = root->tree;
  g_sub.running = CV_TRUE;
  g_sub.status = 0;
  tree->state = 1;
  g_sub.threshold = balance_mode < 0 ? -1 : balance_mode == 0 ? 0 : 1;
  FaQuadCallbacks temporary = {nullptr, nullptr, nullptr};
  FaQuadCallbacks *held = tree->callbacks;
  FaQuadCallbacks saved = held ? *held : temporary;
  FaQuadCallbacks *record = held ? held : &temporary;
  if (decide) record->decide = decide;
  if (midpoint) record->midpoint = midpoint;
  if (after_split) record->after_split = after_split;
  tree->callbacks = record;
  auto restore = [&]() {
    if (held) *held = saved;
    tree->callbacks = held;
    g_sub.running = CV_FALSE;
  };
  if (!record->decide || !record->midpoint) {
    restore();
    tree->state = 0;
    return CV_FALSE;
  }
  const CtInt32 depth = budget == 0 ? 255 : budget;
  if (!cells)
    refine(root, nullptr, depth);
  else
    for (CtInt32 i = 0; i < n && !g_sub.status; i++) refine(cells[i], cells[i]->parent, depth);
  /* Matching one seam splits cells, and the splits of their neighbours
   * may halve edges of either seam that were matched already: the seams
   * are matched again until a round halves nothing. No split goes deeper
   * than the deepest edge met, so the rounds end. */
  for (CtNat32 before = ~g_sub.halvings; before != g_sub.halvings && !g_sub.status;) {
    before = g_sub.halvings;
    if (tree->closed & FA_Q_CLOSED_U)
      match_edges(fa_cell_side_carrier(root, 3), fa_cell_side_carrier(root, 1));
    if (tree->closed & FA_Q_CLOSED_V)
      match_edges(fa_cell_side_carrier(root, 0), fa_cell_side_carrier(root, 2));
  }
  restore();
  tree->state = root->child_count ? 2 : 0;
  return CV_TRUE;
}

} // namespace

CtBoolean fa_tree_subdivide(FaQuadCell *root, CtInt32 balance_mode, CtInt32 budget,
                            FaQuadDecide decide, FaQuadMidpoint midpoint,
                            FaQuadAfterSplit after_split) {
  return run_pass(root, nullptr, 0, balance_mode, budget, decide, midpoint, after_split);
}

CtBoolean fa_tree_refine_cells(FaQuadCell *root, FaQuadCell *const *cells, CtInt32 n,
                               CtInt32 balance_mode, FaQuadDecide decide, FaQuadMidpoint midpoint,
                               FaQuadAfterSplit after_split) {
  return run_pass(root, cells, n, balance_mode, 0, decide, midpoint, after_split);
}
