/* fa_quad.cpp - the subdivision tree's records: their pools, construction,
 * accessors and release.
 *
 * A tree is released by collecting every edge its cells reach (sides and
 * the halves below them) once, then giving back each edge that no cell of
 * another tree still names, and each vertex once no edge names it. */
#include "fa_quad.h"
#include "core/ss_flist.h"

#include <vector>

namespace {

struct QuadPools {
  /* Holder rule: the kernel's own. */
  CtFreeList vertex, edge, cell, tree;
  // Copied into each new tree, and the answer fa_tree_get_mode gives for a cell without a tree.
  CtNat32 default_mode;
  CtNat32 trees; /* trees alive */
};
QuadPools g_pools;

/* What a tree's release collects, kept between releases so that a large
 * tree does not grow its lists anew each time. */
struct ReleaseScratch {
  std::vector<FaQuadCell *> cells;
  std::vector<FaQuadEdge *> edges;
};
// One pair of lists serves every release, so a release callback must not destroy another tree:
// that would clear the lists while they are being walked.
ReleaseScratch g_scratch;

// Marks an edge as already collected. Outside a release an edge's count is 0 or 1, so the mark
// cannot be mistaken for one.
constexpr CtNat16 kMark = 0xfffe;

// An edge between two cells is reached from both, and the mark lets it into the list once. Each
// edge is pushed before its halves; fa_tree_destroy relies on that order.
void collect(FaQuadEdge *e, std::vector<FaQuadEdge *> &out) {
  if (!e || e->references == kMark) return;
  e->references = kMark;
  out.push_back(e);
  collect(e->half[0], out);
  collect(e->half[1], out);
}

void collect_cells(FaQuadCell *c, std::vector<FaQuadCell *> &cells,
                   std::vector<FaQuadEdge *> &edges) {
  if (!c) return;
  cells.push_back(c);
  for (FaQuadEdge *e : c->side) collect(e, edges);
  // Goes over all four slots, not child_count: a three-way split counts 3 children but parks the
  // discarded half cell in slot 3, and that cell must be freed too.
  for (FaQuadCell *k : c->child) collect_cells(k, cells, edges);
}

// A vertex counts the edges that name it. The last one to let go, or a caller holding a vertex
// that no edge took up (count 0), frees the record. Data flagged FA_QV_SHARED is never passed to
// release.
void vertex_drop(FaQuadVertex *v, FaReleaseData release) {
  if (!v || v->references == FA_Q_RELEASED) return;
  if (v->references > 1) {
    v->references--;
    return;
  }
  if (release && v->data && !(v->flags & FA_QV_SHARED)) release(v->data);
  v->references = FA_Q_RELEASED;
  ss_flist_deallocate_own(g_pools.vertex, v);
}

void edge_give_back(FaQuadEdge *e, FaReleaseData release) {
  vertex_drop(e->start, release);
  vertex_drop(e->end, release);
  ss_flist_deallocate_own(g_pools.edge, e);
}

/* Frees an edge subtree that no cell names any more. */
void edge_tree_free(FaQuadEdge *e, FaReleaseData release) {
  // Halves go before the edge that holds them, since their pointers are read from its record.
  if (!e) return;
  edge_tree_free(e->half[0], release);
  edge_tree_free(e->half[1], release);
  edge_give_back(e, release);
}

} // namespace

// Refuses to start again while the cell pool exists; fa_quad_term has to run in between.
CtStatus fa_quad_init(void) {
  if (g_pools.cell) return CV_STATUS_ERROR_ARGUMENT;
  g_pools.vertex = CvFreeListCreate(0xd0021, sizeof(FaQuadVertex));
  g_pools.edge = CvFreeListCreate(0xd0022, sizeof(FaQuadEdge));
  g_pools.cell = CvFreeListCreate(0xd0023, sizeof(FaQuadCell));
  g_pools.tree = CvFreeListCreate(0xd0024, sizeof(FaQuadTree));
  g_pools.default_mode = 0;
  if (!g_pools.vertex || !g_pools.edge || !g_pools.cell || !g_pools.tree) {
    fa_quad_term();
    return CV_STATUS_ERROR_MEMORY;
  }
  return 0;
}

CtStatus fa_quad_reset(void) {
  if (!g_pools.cell) return CV_STATUS_ERROR_ARGUMENT;
  return CvFreeListPurge(g_pools.vertex) | CvFreeListPurge(g_pools.edge) |
         CvFreeListPurge(g_pools.cell) | CvFreeListPurge(g_pools.tree);
}

CtStatus fa_quad_term(void) {
  if (!g_pools.cell && !g_pools.vertex) return CV_STATUS_ERROR_ARGUMENT;
  CtStatus s = CvFreeListDestroy(g_pools.vertex) | CvFreeListDestroy(g_pools.edge) |
               CvFreeListDestroy(g_pools.cell) | CvFreeListDestroy(g_pools.tree);
  // Null pools make the constructors for cells, vertices and edges return null, and let
  // fa_quad_init run again.
  g_pools = QuadPools{};
  // Replacing the lists gives back their storage, which clearing them would keep.
  g_scratch = ReleaseScratch{};
  return s;
}

FaQuadCell *fa_cell_new(void) {
  auto *c = static_cast<FaQuadCell *>(g_pools.cell ? ss_flist_allocate_own(g_pools.cell) : nullptr);
  if (!c) return nullptr;
  *c = FaQuadCell{};
  c->split = FA_SPLIT_LEAF;
  return c;
}

// The count starts at 0 and grows only as fa_edge_new attaches edges, so a vertex not yet used
// must go back through fa_vertex_release.
FaQuadVertex *fa_vertex_new(CtPointer data) {
  auto *v =
      static_cast<FaQuadVertex *>(g_pools.vertex ? ss_flist_allocate_own(g_pools.vertex) : nullptr);
  if (!v) return nullptr;
  *v = FaQuadVertex{data, 0, 0};
  return v;
}

// Names the cells a and b on the edge but does not set their side pointers; the caller does that.
// Both end vertices gain a reference.
FaQuadEdge *fa_edge_new(FaQuadVertex *start, FaQuadVertex *end, FaQuadCell *a, FaQuadCell *b) {
  auto *e = static_cast<FaQuadEdge *>(g_pools.edge ? ss_flist_allocate_own(g_pools.edge) : nullptr);
  if (!e) return nullptr;
  *e = FaQuadEdge{a, b, start, end, {nullptr, nullptr}, 0};
  if (start) start->references++;
  if (end) end->references++;
  return e;
}

// Undoes fa_edge_new for a lone edge; halves are not followed. Vertex data stays with the caller,
// as no release function is passed. When a halving fails with both halves made, the midpoint
// counts 2: freeing one half leaves 1, freeing the other frees the midpoint.
void fa_edge_free(FaQuadEdge *edge) {
  if (edge) edge_give_back(edge, nullptr);
}

void fa_cell_free(FaQuadCell *cell) {
  if (cell) ss_flist_deallocate_own(g_pools.cell, cell);
}

void fa_vertex_release(FaQuadVertex *vertex) { vertex_drop(vertex, nullptr); }

// Corners run round the cell, but opposite sides point the same way: side 0 goes from corner 0 to
// 1 and side 2 from 3 to 2. This lets match_edges compare first half with first half across a
// seam.
FaQuadCell *fa_tree_create(CtPointer corner_data[4]) {
  FaQuadCell *root = fa_cell_new();
  if (!root) return nullptr;
  auto *tree = static_cast<FaQuadTree *>(ss_flist_allocate_own(g_pools.tree));
  FaQuadVertex *v[4] = {};
  for (int k = 0; k < 4 && tree; k++) v[k] = fa_vertex_new(corner_data[k]);
  if (!tree || !v[0] || !v[1] || !v[2] || !v[3]) {
    for (FaQuadVertex *x : v)
      if (x) ss_flist_deallocate_own(g_pools.vertex, x);
    if (tree) ss_flist_deallocate_own(g_pools.tree, tree);
    fa_cell_free(root);
    return nullptr;
  }
  *tree = FaQuadTree{root, 0, 0, 0, g_pools.default_mode, 0, nullptr, nullptr};
  // Counted before the edges are made, because the failure path below goes through
  // fa_tree_destroy, which takes one off.
  g_pools.trees++;
  root->tree = tree;
  root->references = 1;
  root->side[0] = fa_edge_new(v[0], v[1], root, nullptr);
  root->side[1] = fa_edge_new(v[1], v[2], root, nullptr);
  root->side[2] = fa_edge_new(v[3], v[2], nullptr, root);
  root->side[3] = fa_edge_new(v[0], v[3], nullptr, root);
  for (FaQuadEdge *e : root->side)
    if (!e) {
      fa_tree_destroy(root, nullptr, nullptr);
      return nullptr;
    }
  return root;
}

void fa_tree_set_closed(FaQuadCell *root, CtNat8 bits) {
  // Silently ignores a cell that is not a root, and any request that includes a joined direction.
  // Otherwise the bits replace the old ones.
  if (!fa_cell_is_root(root) || (bits & root->tree->joined)) return;
  root->tree->closed = bits;
}

CtNat8 fa_tree_get_closed(const FaQuadCell *cell) {
  return cell && cell->tree ? cell->tree->closed : 0;
}

void fa_tree_set_poles(FaQuadCell *root, CtNat8 bits) {
  if (fa_cell_is_root(root)) root->tree->poles = bits & 15;
}

CtBoolean fa_cell_pole_sides(const FaQuadCell *cell, CtNat8 *mask) {
  CtNat8 m = 0;
  if (cell && cell->tree) {
    m = cell->tree->poles;
    // A smaller cell touches a pole only where its own side is still on the outer boundary. With
    // poles 5 (sides 0 and 2), a quarter whose open sides are 0 and 3 (mask 9) gets 5 & 9 = 1,
    // side 0 alone.
    if (!fa_cell_is_root(cell)) m &= fa_cell_open_sides(cell);
  }
  if (mask) *mask = m;
  return m != 0;
}

void fa_tree_set_mode(FaQuadCell *cell, CtNat32 mode) {
  if (cell && cell->tree) cell->tree->mode = mode;
}

CtNat32 fa_tree_get_mode(const FaQuadCell *cell) {
  return cell && cell->tree ? cell->tree->mode : g_pools.default_mode;
}

CtBoolean fa_tree_set_callbacks(FaQuadCell *cell, FaQuadCallbacks *record) {
  if (!cell || !cell->tree) return CV_FALSE;
  FaQuadTree *t = cell->tree;
  if ((t->joined & (FA_Q_CLOSED_U | FA_Q_CLOSED_V)) &&
      (!t->callbacks || !t->callbacks->decide || !t->callbacks->midpoint))
    return CV_FALSE;
  // The tree keeps the pointer, not a copy, so the record must outlive its use here. A subdivision
  // pass writes its own callbacks into this record and puts the old ones back at the end.
  t->callbacks = record;
  return CV_TRUE;
}

FaQuadCallbacks *fa_tree_get_callbacks(const FaQuadCell *cell) {
  return cell && cell->tree ? cell->tree->callbacks : nullptr;
}

void fa_tree_set_user(FaQuadCell *cell, CtPointer user) {
  // Tree release neither reads nor frees this pointer; it remains the caller's.
  if (cell && cell->tree) cell->tree->user = user;
}

CtPointer fa_tree_get_user(const FaQuadCell *cell) {
  return cell && cell->tree ? cell->tree->user : nullptr;
}

FaQuadCell *fa_cell_tree_root(const FaQuadCell *cell) {
  return cell && cell->tree ? cell->tree->root : nullptr;
}

CtBoolean fa_cell_is_root(const FaQuadCell *cell) {
  return cell && cell->tree && cell->tree->root == cell;
}

// Finds the edge for a whole side of a cell, split or not. A split hands the uncut sides to the
// children and clears them in the parent, so the walk goes down until a cell still holds the side.
// The side must be 0 to 3.
FaQuadEdge *fa_cell_side_carrier(const FaQuadCell *cell, CtInt32 side) {
  while (cell) {
    if (cell->side[side]) return cell->side[side];
    if (cell->child_count == 2) {
      // Only sides the split did not cut get here: 1 or 3 after a split in u, 0 or 2 after one in
      // v. One test therefore serves both.
      cell = cell->child[(side == 1 || side == 2) ? 1 : 0];
    } else if (cell->child_count == 3) {
      int slot;
      // Slot 3 is the half that was split again. It still holds the side it shares with the
      // outside, cut in two, while the opposite side belongs to the child left whole.
      switch (cell->split) {
      case FA_SPLIT_V_BOTTOM_U: slot = side == 0 ? 3 : 2; break;
      case FA_SPLIT_U_RIGHT_V: slot = side == 1 ? 3 : 0; break;
      case FA_SPLIT_U_LEFT_V: slot = side == 1 ? 1 : 3; break;
      default: slot = side == 0 ? 0 : 3; break; /* FA_SPLIT_V_TOP_U */
      }
      cell = cell->child[slot];
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

// Gives the cell named on the whole edge, which may itself have been split since; null on an open
// side.
FaQuadCell *fa_cell_neighbour(const FaQuadCell *cell, CtInt32 side) {
  const FaQuadEdge *e = cell ? fa_cell_side_carrier(cell, side) : nullptr;
  if (!e) return nullptr;
  /* A cell is A of its sides 0 and 1 and B of its sides 2 and 3. */
  return side < 2 ? e->b : e->a;
}

void fa_cell_corners(const FaQuadCell *cell, CtPointer out[4]) {
  const FaQuadEdge *s[4];
  for (int k = 0; k < 4; k++) s[k] = fa_cell_side_carrier(cell, k);
  // Sides 2 and 3 run against the corner order, so corners 2 and 3 are read from their ends.
  out[0] = s[0] ? s[0]->start->data : nullptr;
  out[1] = s[1] ? s[1]->start->data : nullptr;
  out[2] = s[2] ? s[2]->end->data : nullptr;
  out[3] = s[3] ? s[3]->end->data : nullptr;
}

CtInt32 fa_cell_side_midpoints(const FaQuadCell *cell, CtPointer out[4]) {
  if (!cell) return -1;
  CtInt32 n = 0;
  for (int k = 0; k < 4; k++) {
    const FaQuadEdge *e = fa_cell_side_carrier(cell, k);
    // Only the first midpoint of a side is reported, even when its halves are divided further.
    out[k] = e && e->half[0] ? e->half[0]->end->data : nullptr;
    if (out[k]) n++;
  }
  return n;
}

namespace {
void leaf_ends(const FaQuadEdge *e, CtInt32 cap, CtInt32 *n, CtPointer *out) {
  if (e->half[0]) {
    leaf_ends(e->half[0], cap, n, out);
    leaf_ends(e->half[1], cap, n, out);
  } else {
    if (*n < cap) out[*n] = e->end->data;
    (*n)++;
  }
}
} // namespace

// On entry n holds the room in out, on return the number of vertices on the side, which can be
// larger. A side halved once, with one half halved again, has 3 leaf edges and 4 vertices: with
// room for 3, three are written and n becomes 4. Room for at least one is required.
void fa_cell_side_vertices(const FaQuadCell *cell, CtInt32 side, CtInt32 *n, CtPointer *out) {
  if (!cell) {
    *n = -1;
    return;
  }
  if (side < 0 || side > 3) {
    *n = -2;
    return;
  }
  const FaQuadEdge *e = fa_cell_side_carrier(cell, side);
  const CtInt32 cap = *n;
  if (!e) {
    *n = 0;
    return;
  }
  out[0] = e->start->data;
  CtInt32 k = 1;
  leaf_ends(e, cap, &k, out);
  *n = k;
}

CtNat8 fa_cell_open_sides(const FaQuadCell *cell) {
  CtNat8 m = 0;
  for (int k = 0; k < 4; k++)
    if (fa_cell_side_open(cell, k)) m |= static_cast<CtNat8>(1 << k);
  return m;
}

CtBoolean fa_cell_side_open(const FaQuadCell *cell, CtInt32 side) {
  if (!cell) return CV_FALSE;
  const FaQuadEdge *e = fa_cell_side_carrier(cell, side & 3);
  // Open means that a cell is missing on one side of the edge.
  return e && (!e->a || !e->b);
}

CtBoolean fa_cell_first_open_side(const FaQuadCell *cell, CtInt32 *index) {
  for (int k = 0; k < 4; k++)
    if (fa_cell_side_open(cell, k)) {
      *index = k;
      return CV_TRUE;
    }
  *index = 4;
  return CV_FALSE;
}

// Counts the halvings from root down to edge: 0 for root itself, 1 for its halves, and -1 when
// edge is not below it.
CtInt32 fa_edge_depth(const FaQuadEdge *edge, const FaQuadEdge *root) {
  if (!root || !edge) return -1;
  if (edge == root) return 0;
  for (const FaQuadEdge *h : root->half) {
    CtInt32 d = fa_edge_depth(edge, h);
    if (d >= 0) return d + 1;
  }
  return -1;
}

void fa_tree_destroy(FaQuadCell *root, FaReleaseData release_vertex_data,
                     FaReleaseData release_cell_data) {
  if (!fa_cell_is_root(root)) return;
  FaQuadTree *tree = root->tree;
  std::vector<FaQuadCell *> &cells = g_scratch.cells;
  std::vector<FaQuadEdge *> &edges = g_scratch.edges;
  cells.clear();
  edges.clear();
  collect_cells(root, cells, edges);
  bool shared = false;
  for (FaQuadEdge *e : edges) {
    e->references = 0;
    // Reads the cells, so this has to come before any of them is freed. What remains in a or b
    // belongs to another tree.
    if (e->a && e->a->tree == tree) e->a = nullptr;
    if (e->b && e->b->tree == tree) e->b = nullptr;
    if (e->a || e->b) shared = true;
  }
  /* Edges another tree still names stay, with the edges above them; the
   * rest go back. Halves come after their edge in the list, so walking it
   * backwards decides every half before the edge that holds it. */
  if (shared) {
    for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
      FaQuadEdge *e = *it;
      bool keep = e->a || e->b;
      for (FaQuadEdge *h : e->half)
        if (h && h->references) keep = true;
      e->references = keep ? 1 : 0;
    }
    // Runs forwards, so a half kept here passes the mark on to its own halves later in the same
    // walk.
    for (FaQuadEdge *e : edges) /* a kept edge keeps its halves */
      if (e->references)
        for (FaQuadEdge *h : e->half)
          if (h) h->references = 1;
  }
  for (FaQuadEdge *e : edges)
    if (!e->references) edge_give_back(e, release_vertex_data);
  for (FaQuadCell *c : cells) {
    if (release_cell_data && c->data) release_cell_data(c->data);
    fa_cell_free(c);
  }
  ss_flist_deallocate_own(g_pools.tree, tree);
  g_pools.trees--;
}

/* The pools are replaced by new ones before the old ones go, so that a
 * shortage of memory only falls back on the walk. */
void fa_tree_release_all(FaQuadCell *root, FaReleaseData release_vertex_data) {
  if (!fa_cell_is_root(root)) return;
  QuadPools fresh = g_pools;
  if (g_pools.trees == 1) {
    fresh.vertex = CvFreeListCreate(0xd0021, sizeof(FaQuadVertex));
    fresh.edge = CvFreeListCreate(0xd0022, sizeof(FaQuadEdge));
    fresh.cell = CvFreeListCreate(0xd0023, sizeof(FaQuadCell));
    fresh.tree = CvFreeListCreate(0xd0024, sizeof(FaQuadTree));
  }
  if (g_pools.trees != 1 || !fresh.vertex || !fresh.edge || !fresh.cell || !fresh.tree) {
    // With other trees alive, fresh still holds the pools in use, which must not be destroyed.
    if (g_pools.trees == 1)
      for (CtFreeList l : {fresh.vertex, fresh.edge, fresh.cell, fresh.tree}) CvFreeListDestroy(l);
    fa_tree_destroy(root, release_vertex_data, nullptr);
    return;
  }
  for (CtFreeList l : {g_pools.vertex, g_pools.edge, g_pools.cell, g_pools.tree})
    CvFreeListDestroy(l);
  fresh.trees = 0;
  g_pools = fresh;
}

// Detaches one side from the cell. The edge and its halves go only when no cell is named on it any
// more; otherwise the neighbour keeps them.
void fa_cell_release_side(CtInt32 side, FaQuadCell *cell, FaReleaseData release) {
  if (!cell || side < 0 || side > 3 || !cell->side[side]) return;
  FaQuadEdge *e = cell->side[side];
  cell->side[side] = nullptr;
  if (e->a == cell) e->a = nullptr;
  if (e->b == cell) e->b = nullptr;
  if (!e->a && !e->b) edge_tree_free(e, release);
}
