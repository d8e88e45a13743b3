/* fa_qutls.cpp - visiting, emitting, sharing and joining subdivision trees.
 *
 * A leaf's ring V0..V7 holds its corners at even places and the midpoints
 * of its halved sides at odd places (null where a side is whole); the cut
 * patterns below turn each ring into counter-clockwise triangles or quads. */
#include "fa_qutls.h"

#include <initializer_list>

namespace {

// Walks finished cell trees to hand out their leaves, and rewrites vertex data where sides or
// corners coincide. Tree emission stores the caller's callbacks and mode in the file-wide g_emit,
// walks down to the leaves and lets fa_cell_emit build and cut each ring, so an emission started
// inside a callback would replace the outputs of the running one. The sharing passes follow halved
// edges down to their whole pieces, and a null from the caller's share function leaves both
// vertices as they were.
struct EmitState {
  FaTriangleOut tri;
  FaPolygonOut poly;
  FaQuadCell *current;
  CtNat32 mode;
};
EmitState g_emit;

// Lets triangle cuts reach a polygon callback as polygons of three. The array lives on the stack,
// so the callback must not keep its address.
void poly_triangle(CtPointer a, CtPointer b, CtPointer c) {
  CtPointer v[3] = {a, b, c};
  g_emit.poly(3, v);
}

// Places wrap at 8, so a pattern can start from any corner s: with s = 6, s + 4 is V2.
void tri(CtPointer *r, int a, int b, int c) { g_emit.tri(r[a & 7], r[b & 7], r[c & 7]); }

void quad(CtPointer *r, int a, int b, int c, int d) {
  CtPointer v[4] = {r[a & 7], r[b & 7], r[c & 7], r[d & 7]};
  g_emit.poly(4, v);
}

void emit_walk(FaQuadCell *c) {
  if (!c) return;
  if (c->child_count == 0) {
    fa_cell_emit(c, g_emit.mode);
    return;
  }
  for (int k = 0; k < c->child_count; k++) emit_walk(c->child[k]);
}

void set_vertex_data(FaQuadVertex *v, CtPointer data, CtBoolean shared) {
  v->data = data;
  if (shared) v->flags |= FA_QV_SHARED;
}

// Folds the vertices along the side into p, from start to end. An accepted result is stored in p
// as well, so after share(P, V1) gives R the next call is share(R, V2).
void share_pole_edge(FaQuadVertex *p, FaQuadEdge *e, FaShare share) {
  if (e->half[0]) {
    share_pole_edge(p, e->half[0], share);
    share_pole_edge(p, e->half[1], share);
    return;
  }
  CtPointer r = share(p->data, e->end->data);
  if (r) {
    set_vertex_data(e->end, r, CV_TRUE);
    p->data = r;
  }
}

// Maps start vertices only: the end of one piece is the start of the next, so the caller must map
// the side's last end itself.
void map_edge(FaQuadEdge *e, CtNat8 bit, FaSideMap fn) {
  if (e->half[0]) {
    map_edge(e->half[0], bit, fn);
    map_edge(e->half[1], bit, fn);
    return;
  }
  CtPointer r = fn(e->start->data, bit);
  if (r) e->start->data = r;
}

/* Replaces b's vertex at *slot by a's vertex keep, whose data becomes r. */
void merge_corner(FaQuadVertex *keep, FaQuadVertex **slot, FaShare share) {
  if (*slot == keep) return;
  CtPointer r = share ? share(keep->data, (*slot)->data) : nullptr;
  fa_vertex_release(*slot);
  *slot = keep;
  keep->references++;
  if (r) keep->data = r;
}

} // namespace

// fn runs before the child count is read, so children it makes in a leaf are visited too.
void fa_tree_visit(FaQuadCell *cell, void (*fn)(FaQuadCell *cell)) {
  if (!cell) return;
  fn(cell);
  for (int k = 0; k < cell->child_count; k++) fa_tree_visit(cell->child[k], fn);
}

void fa_tree_emit_triangles(FaQuadCell *root, FaTriangleOut t) {
  g_emit.tri = t;
  // Mode 3 sends every cut through tri, so the polygon callback, which is not set here, is not
  // used.
  g_emit.mode = 3;
  if (root) emit_walk(root);
  g_emit.current = nullptr;
}

void fa_tree_emit_polygons(FaQuadCell *root, CtNat32 mode, FaPolygonOut poly) {
  g_emit.poly = poly;
  g_emit.tri = poly_triangle;
  g_emit.mode = mode;
  if (root) emit_walk(root);
  g_emit.current = nullptr;
}

FaQuadCell *fa_emit_current_cell(void) { return g_emit.current; }

// Needs the outputs in g_emit to be set beforehand. The cuts allow for one midpoint per side, so a
// neighbour may be at most one level finer.
void fa_cell_emit(FaQuadCell *cell, CtNat32 mode) {
  g_emit.current = cell;
  CtPointer ring[8];
  int n = 0, mids = 0, mask = 0;
  for (int j = 0; j < 4; j++) {
    const FaQuadEdge *e = fa_cell_side_carrier(cell, j);
    // Sides 0 and 1 run counter-clockwise and sides 2 and 3 against it, so corner j is the start
    // of its side for the first two and the end for the others.
    ring[n++] = (j < 2) ? e->start->data : e->end->data;
    if (e->half[0]) {
      ring[n++] = e->half[0]->end->data;
      mids++;
      mask |= 1 << j;
    } else if (mode > 2) {
      ring[n++] = nullptr;
    }
  }
  // These modes put no nulls in the ring, so n is 4 plus the midpoints: 5 for a leaf with one
  // halved side.
  if (mode <= 2) {
    g_emit.poly(n, ring);
    return;
  }
  const bool quads = mode == 4;
  CtPointer *r = ring;
  switch (mids) {
  case 0:
    if (quads) {
      quad(r, 0, 2, 4, 6);
    } else {
      tri(r, 0, 2, 4);
      tri(r, 0, 4, 6);
    }
    return;
  case 1: {
    // s is the corner where the halved side begins. With only side 2 halved the mask is 4 and s is
    // 4, giving triangles 4-5-2, 5-6-0 and 5-0-2.
    int s = 0;
    while (!(mask & (1 << (s / 2)))) s += 2;
    tri(r, s, s + 1, s + 6);
    tri(r, s + 1, s + 2, s + 4);
    tri(r, s + 1, s + 4, s + 6);
    return;
  }
  case 2:
    if (mask == 5) { /* V1 and V5 */
      if (quads) {
        quad(r, 0, 1, 5, 6);
        quad(r, 1, 2, 4, 5);
      } else {
        tri(r, 0, 1, 6);
        tri(r, 1, 5, 6);
        tri(r, 1, 2, 5);
        tri(r, 2, 4, 5);
      }
    } else if (mask == 10) { /* V3 and V7 */
      if (quads) {
        quad(r, 0, 2, 3, 7);
        quad(r, 7, 3, 4, 6);
      } else {
        tri(r, 2, 3, 0);
        tri(r, 3, 7, 0);
        tri(r, 3, 4, 7);
        tri(r, 4, 6, 7);
      }
    } else {
      /* Adjacent: V(s+1) and V(s+3). */
      const int s = mask == 3 ? 0 : mask == 6 ? 2 : mask == 12 ? 4 : 6;
      // Sides 2 and 3 halved give mask 12 and s = 4: triangles 4-5-2, 5-6-7, 5-7-2 and 7-0-2.
      tri(r, s, s + 1, s + 6);
      tri(r, s + 1, s + 2, s + 3);
      tri(r, s + 1, s + 3, s + 6);
      tri(r, s + 3, s + 4, s + 6);
    }
    return;
  case 3: {
    // Here s marks the one whole side. With side 1 whole the mask is 13 and s is 2: quad 2-4-5-1,
    // then triangles 5-6-7, 5-7-1 and 7-0-1.
    int s = 0;
    while (mask & (1 << (s / 2))) s += 2;
    if (quads) {
      quad(r, s, s + 2, s + 3, s + 7);
    } else {
      tri(r, s, s + 2, s + 7);
      tri(r, s + 2, s + 3, s + 7);
    }
    tri(r, s + 3, s + 4, s + 5);
    tri(r, s + 3, s + 5, s + 7);
    tri(r, s + 5, s + 6, s + 7);
    return;
  }
  default:
    tri(r, 0, 1, 7);
    tri(r, 1, 2, 3);
    tri(r, 4, 5, 3);
    tri(r, 5, 6, 7);
    tri(r, 1, 3, 7);
    tri(r, 5, 7, 3);
    return;
  }
}

void fa_tree_map_side_vertices(FaQuadCell *root, CtNat8 sides, FaSideMap fn) {
  if (!root || !fn) return;
  for (int i = 0; i < 4; i++) {
    const CtNat8 bit = static_cast<CtNat8>(1 << i);
    if (!(sides & bit)) continue;
    FaQuadEdge *e = fa_cell_side_carrier(root, i);
    if (!e) continue;
    // A corner where two chosen sides meet is passed to fn once for each side, with that side's
    // bit.
    map_edge(e, bit, fn);
    CtPointer r = fn(e->end->data, bit);
    if (r) e->end->data = r;
  }
}

CtBoolean fa_edges_share(FaQuadEdge *a, FaQuadEdge *b, FaShare share) {
  if (!a || !b) return CV_FALSE;
  const bool ha = a->half[0] != nullptr, hb = b->half[0] != nullptr;
  // Both edges must be halved alike to pair their points. A mismatch deeper down stops the walk,
  // but vertices already shared stay shared.
  if (ha != hb) return CV_FALSE;
  if (ha)
    return fa_edges_share(a->half[0], b->half[0], share) &&
           fa_edges_share(a->half[1], b->half[1], share);
  CtPointer r = share(a->start->data, b->start->data);
  if (r) {
    set_vertex_data(b->start, r, CV_TRUE);
    a->start->data = r;
  }
  return CV_TRUE;
}

void fa_tree_share_seams(FaQuadCell *root, FaShare share) {
  if (!fa_cell_is_root(root) || !share) return;
  const CtNat8 closed = root->tree->closed;
  const int pairs[2][2] = {{3, 1}, {0, 2}};
  const CtNat8 bits[2] = {FA_Q_CLOSED_U, FA_Q_CLOSED_V};
  for (int k = 0; k < 2; k++) {
    if (!(closed & bits[k])) continue;
    FaQuadEdge *a = fa_cell_side_carrier(root, pairs[k][0]);
    FaQuadEdge *b = fa_cell_side_carrier(root, pairs[k][1]);
    if (!fa_edges_share(a, b, share)) return;
    // fa_edges_share pairs start vertices only, so the last end of the seam is paired here.
    CtPointer r = share(a->end->data, b->end->data);
    if (r) {
      set_vertex_data(b->end, r, CV_TRUE);
      a->end->data = r;
    }
  }
}

void fa_tree_share_poles(FaQuadCell *root, CtNat8 sides, FaShare share) {
  if (!root || !share) return;
  for (int i = 0; i < 4; i++) {
    if (!(sides & (1 << i))) continue;
    FaQuadEdge *e = fa_cell_side_carrier(root, i);
    if (e) share_pole_edge(e->start, e, share);
  }
}

CtBoolean fa_cells_join(FaQuadCell *a, FaQuadCell *b, CtInt32 direction, FaShare share) {
  if (!a || !b || (fa_cell_is_root(a) && fa_cell_is_root(b)) || a->child_count || b->child_count)
    return CV_FALSE;
  for (FaQuadCell *c : {a, b}) {
    // Passing this test also means the tree pointer is not null, which the reads of closed below
    // rely on.
    FaQuadCallbacks *cb = c->tree ? c->tree->callbacks : nullptr;
    if (!cb || !cb->decide || !cb->midpoint) return CV_FALSE;
  }
  if (direction == 1) {
    if ((a->tree->closed | b->tree->closed) & FA_Q_CLOSED_U) return CV_FALSE;
    a->side[1]->b = b;
    // The old left edge of b is given back before its slot is overwritten. Both cells then hold
    // one edge, so halves made on it show from either side.
    fa_cell_release_side(3, b, nullptr);
    b->side[3] = a->side[1];
    merge_corner(a->side[0]->end, &b->side[0]->start, share);
    merge_corner(a->side[2]->start, &b->side[2]->end, share);
  } else if (direction == 2) {
    if ((a->tree->closed | b->tree->closed) & FA_Q_CLOSED_V) return CV_FALSE;
    a->side[2]->b = b;
    fa_cell_release_side(0, b, nullptr);
    b->side[0] = a->side[2];
    merge_corner(a->side[1]->end, &b->side[1]->start, share);
    merge_corner(a->side[3]->start, &b->side[3]->end, share);
  } else {
    return CV_FALSE;
  }
  a->tree->joined |= static_cast<CtNat8>(direction == 1 ? FA_Q_CLOSED_U : FA_Q_CLOSED_V);
  b->tree->joined |= static_cast<CtNat8>(direction == 1 ? FA_Q_CLOSED_U : FA_Q_CLOSED_V);
  return CV_TRUE;
}

CtBoolean fa_cell_join_self(FaQuadCell *a, CtInt32 direction, FaShare share) {
  return fa_cells_join(a, a, direction, share);
}
