/* fa_quad.h - the subdivision tree of a parameter rectangle: cells, the
 * edges between them (halved when a cell on either side needs it, so
 * neighbours always agree on the points of their common side), vertices
 * holding the caller's data, and the passes that split, balance and match
 * periodic sides.
 *
 * Corners run counter-clockwise 0 (u min, v min), 1, 2, 3; side 0 bottom
 * (corner 0 to 1), 1 right (1 to 2), 2 top (3 to 2), 3 left (0 to 3). Every
 * edge runs towards larger u or v; cell A lies above or left of it, cell B
 * below or right. */
#ifndef FA_QUAD_H
#define FA_QUAD_H

#include "cv.h"

typedef struct FaQuadCell FaQuadCell;
typedef struct FaQuadTree FaQuadTree;

typedef struct FaQuadVertex {
  CtPointer data;
  CtNat8 flags;       /* FA_QV_SHARED: the data belongs to another vertex */
  CtNat16 references; /* edges naming it; FA_Q_RELEASED once given back */
} FaQuadVertex;

enum { FA_QV_SHARED = 0x1 };
enum { FA_Q_RELEASED = 0xffff };

typedef struct FaQuadEdge FaQuadEdge;
struct FaQuadEdge {
  FaQuadCell *a, *b;
  FaQuadVertex *start, *end;
  FaQuadEdge *half[2];
  CtNat16 references; /* a mark while a tree is destroyed */
};

struct FaQuadCell {
  CtPointer data;
  FaQuadTree *tree;
  FaQuadCell *parent;
  FaQuadEdge *side[4];
  FaQuadCell *child[4];
  CtNat8 u_level, v_level;
  CtNat16 references;
  CtNat8 split;
  CtNat8 child_count;
};

typedef CtNat8 (*FaQuadDecide)(FaQuadCell *cell, FaQuadCell *parent);
typedef CtPointer (*FaQuadMidpoint)(CtPointer start, CtPointer end);
typedef void (*FaQuadAfterSplit)(FaQuadCell *cell, FaQuadCell **children, CtNat8 code);

typedef struct FaQuadCallbacks {
  FaQuadDecide decide;
  FaQuadMidpoint midpoint;
  FaQuadAfterSplit after_split;
} FaQuadCallbacks;

/* Closed and joined flags. */
enum { FA_Q_CLOSED_U = 2, FA_Q_CLOSED_V = 4 };

struct FaQuadTree {
  FaQuadCell *root;
  CtNat8 closed, joined, poles;
  CtNat32 mode;
  CtNat8 state; /* 0 idle, 1 pass running, 2 subdivided */
  FaQuadCallbacks *callbacks;
  CtPointer user;
};

/* Split codes. */
enum {
  FA_SPLIT_DISCARDED = 0,
  FA_SPLIT_LEAF = 16,
  FA_SPLIT_U = 21,
  FA_SPLIT_V = 26,
  FA_SPLIT_BOTH = 31,
  FA_SPLIT_V_BOTTOM_U = 27,
  FA_SPLIT_U_RIGHT_V = 23,
  FA_SPLIT_V_TOP_U = 30,
  FA_SPLIT_U_LEFT_V = 29
};

typedef void (*FaReleaseData)(CtPointer data);

/* Unit steps: the four pools, and the splitting state. */
CtStatus fa_quad_init(void);
CtStatus fa_quad_reset(void);
CtStatus fa_quad_term(void);
CtStatus fa_qsubd_init(void);
CtStatus fa_qsubd_reset(void);
CtStatus fa_qsubd_term(void);

/* Construction. */
FaQuadCell *fa_tree_create(CtPointer corner_data[4]);
FaQuadCell *fa_cell_new(void);
FaQuadEdge *fa_edge_new(FaQuadVertex *start, FaQuadVertex *end, FaQuadCell *a, FaQuadCell *b);
FaQuadVertex *fa_vertex_new(CtPointer data);
void fa_edge_free(FaQuadEdge *edge);
void fa_cell_free(FaQuadCell *cell);
void fa_vertex_release(FaQuadVertex *vertex);

/* Tree settings. */
void fa_tree_set_closed(FaQuadCell *root, CtNat8 bits);
CtNat8 fa_tree_get_closed(const FaQuadCell *cell);
void fa_tree_set_poles(FaQuadCell *root, CtNat8 bits);
CtBoolean fa_cell_pole_sides(const FaQuadCell *cell, CtNat8 *mask);
void fa_tree_set_mode(FaQuadCell *cell, CtNat32 mode);
CtNat32 fa_tree_get_mode(const FaQuadCell *cell);
CtBoolean fa_tree_set_callbacks(FaQuadCell *cell, FaQuadCallbacks *record);
FaQuadCallbacks *fa_tree_get_callbacks(const FaQuadCell *cell);
void fa_tree_set_user(FaQuadCell *cell, CtPointer user);
CtPointer fa_tree_get_user(const FaQuadCell *cell);

/* Cells. A cell's own fields, asked at every decision, are read inline. */
inline FaQuadCell *fa_cell_set_data(FaQuadCell *cell, CtPointer data) {
  if (cell) cell->data = data;
  return cell;
}
inline CtPointer fa_cell_get_data(const FaQuadCell *cell) { return cell ? cell->data : nullptr; }
inline CtBoolean fa_cell_is_leaf(const FaQuadCell *cell) { return cell && cell->child_count == 0; }
inline CtInt32 fa_cell_child_count(const FaQuadCell *cell) { return cell ? cell->child_count : -1; }
inline CtNat8 fa_cell_split_code(const FaQuadCell *cell) { return cell ? cell->split : 0; }
inline CtInt32 fa_cell_u_level(const FaQuadCell *cell) { return cell ? cell->u_level : -2; }
inline CtInt32 fa_cell_v_level(const FaQuadCell *cell) { return cell ? cell->v_level : -2; }
inline CtInt32 fa_cell_level(const FaQuadCell *cell) {
  return cell ? (cell->u_level > cell->v_level ? cell->u_level : cell->v_level) : -2;
}
FaQuadCell *fa_cell_tree_root(const FaQuadCell *cell);
CtBoolean fa_cell_is_root(const FaQuadCell *cell);
void fa_cell_corners(const FaQuadCell *cell, CtPointer out[4]);
CtInt32 fa_cell_side_midpoints(const FaQuadCell *cell, CtPointer out[4]);
void fa_cell_side_vertices(const FaQuadCell *cell, CtInt32 side, CtInt32 *n, CtPointer *out);
CtNat8 fa_cell_open_sides(const FaQuadCell *cell);
CtBoolean fa_cell_side_open(const FaQuadCell *cell, CtInt32 side);
CtBoolean fa_cell_first_open_side(const FaQuadCell *cell, CtInt32 *index);
FaQuadEdge *fa_cell_side_carrier(const FaQuadCell *cell, CtInt32 side);
CtInt32 fa_edge_depth(const FaQuadEdge *edge, const FaQuadEdge *root);
/* The neighbour across side (the carrier's edge's other cell), or null. */
FaQuadCell *fa_cell_neighbour(const FaQuadCell *cell, CtInt32 side);

/* Splitting and passes. */
/* True while a pass tells its callbacks of a cell it splits beside its
 * walk (a neighbour kept within a level, a seam matched): the walk may
 * have passed that cell, so the children made then may stay undecided.
 * The children of a cell the walk itself splits are always decided. */
CtBoolean fa_tree_in_forced_split(void);
CtBoolean fa_tree_subdivide(FaQuadCell *root, CtInt32 balance, CtInt32 budget, FaQuadDecide decide,
                            FaQuadMidpoint midpoint, FaQuadAfterSplit after_split);
/* A further pass over the n leaves listed (a cell split since is refined
 * below it) rather than the whole tree, with seams matched after it. */
CtBoolean fa_tree_refine_cells(FaQuadCell *root, FaQuadCell *const *cells, CtInt32 n,
                               CtInt32 balance, FaQuadDecide decide, FaQuadMidpoint midpoint,
                               FaQuadAfterSplit after_split);
CtBoolean fa_cell_decide(FaQuadCell *cell, FaQuadCell *parent, CtInt32 side);
void fa_cell_match_neighbours(FaQuadCell *cell, FaQuadCell *below, FaQuadCell *right,
                              FaQuadCell *above, FaQuadCell *left);
/* 0, or 0x40000006 when a pool ran dry during the last pass or decision:
 * the cells concerned stayed leaves. */
CtStatus fa_qsubd_status(void);
/* Balance threshold of the current pass (-1, 0 or 1). */
void fa_qsubd_set_threshold(CtInt32 threshold);

/* Release. */
void fa_tree_destroy(FaQuadCell *root, FaReleaseData release_vertex_data,
                     FaReleaseData release_cell_data);
/* Releases root's tree. When it is the only tree alive, every record of
 * the tree pools goes back at once and the vertex data are not released
 * one by one: the caller gives them back wholesale. Otherwise as
 * fa_tree_destroy. */
void fa_tree_release_all(FaQuadCell *root, FaReleaseData release_vertex_data);
void fa_cell_release_side(CtInt32 side, FaQuadCell *cell, FaReleaseData release);

#endif
