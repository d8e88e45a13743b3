/* go_mesh.h - the intersection's view of a faceted primitive: direct
 * access to the property fields it reads and writes through the offsets of
 * the primitive's contents, the loop records that describe each facet's
 * boundary while it is cut, and the per-primitive operations of cutting
 * and finishing.
 *
 * Every edge has two sides: side 0 runs from the edge's first vertex to
 * its second, side 1 back. A loop node names an edge and the side the
 * facet uses; the node's start vertex follows from that side. */
#ifndef GO_MESH_H
#define GO_MESH_H

#include <cstring>

#include "go_isect.h"
#include "go_vars.h"

/* Edge flag bits of the intersection beyond the public ones. */
#define GO_EDGE_FLAG_CUT 0x200u
#define GO_EDGE_MARK_FORWARD 0x400u
#define GO_EDGE_MARK_BACKWARD 0x800u
#define GO_EDGE_CUT_FLAGS (GO_EDGE_FLAG_CUT | CV_EDGE_FLAG_BRIDGING)

/* What building the loops answers when the edges do not run the facets'
 * rings (the kernel could not finish them). */
#define GO_STATUS_BROKEN_EDGES CV_STATUS_ERROR_FAILED

/* Loop kinds. */
enum { GO_LOOP_OWN = 0, GO_LOOP_OUTER = 1, GO_LOOP_HOLE = 2, GO_LOOP_NEW = 3 };

/* Node flags. */
enum { GO_NODE_FORWARD = 1, GO_NODE_BACKWARD = 2, GO_NODE_BOTH_WAYS = 4 };

typedef struct GoLoopNode { /* pool 0x160005 */
  CtNat32 flags;
  CtEdge edge;
  struct GoLoopNode *next;
  CtVert start; /* the start vertex, recorded when the rings are rebuilt */
} GoLoopNode;

typedef struct GoLoop { /* pool 0x160004 */
  CtNat8 kind;
  GoLoopNode *nodes;   /* a ring */
  struct GoLoop *next; /* the facet's loops form a ring */
} GoLoop;

/* One prepared primitive. */
typedef struct GoMesh {
  /* Holder rule: the kernel's own (one call). */
  CtPrim prim;
  GoOffsets o; /* a copy: the cache may move */
  /* Holder rule: the kernel's own (one call). */
  CtGref rings; /* vertex-reference rings of cuts and bridges */
  /* Holder rule: the kernel's own (one call). */
  CtVref spares; /* a ring of references made with each edge split */
  CtBoolean bridged;
  CtStatus status;  /* a facet that could not be rebuilt */
  CtNat32 facets;   /* its polygons, counted as cuts split them */
  CtBoolean closed; /* no edge had a side without a facet */
  /* Holder rule: the kernel's own (one call). */
  CtPrim kept; /* the primitive as it was, put back when the run fails */
} GoMesh;

namespace go {

inline void *ptr_at(const void *block, CtInt32 offset) {
  void *p;
  memcpy(&p, static_cast<const unsigned char *>(block) + offset, sizeof p);
  return p;
}
inline void set_ptr_at(void *block, CtInt32 offset, const void *p) {
  memcpy(static_cast<unsigned char *>(block) + offset, &p, sizeof p);
}
inline CtNat32 nat_at(const void *block, CtInt32 offset) {
  CtNat32 v;
  memcpy(&v, static_cast<const unsigned char *>(block) + offset, sizeof v);
  return v;
}
inline void set_nat_at(void *block, CtInt32 offset, CtNat32 v) {
  memcpy(static_cast<unsigned char *>(block) + offset, &v, sizeof v);
}

inline CtVref e_vref(const GoMesh *m, CtEdge e) {
  return (CtVref)ptr_at(e, m->o.offset[GO_OFF_EDGE_VREFS]);
}
inline CtVert e_vert(const GoMesh *m, CtEdge e, int k) {
  CtVref r = e_vref(m, e);
  return (CtVert)(k ? r->next->item : r->item);
}
inline CtPoly e_poly(const GoMesh *m, CtEdge e, int side) {
  return (CtPoly)ptr_at(e, m->o.offset[GO_OFF_EDGE_POLYS] + side * (CtInt32)sizeof(void *));
}
inline void e_set_poly(const GoMesh *m, CtEdge e, int side, CtPoly p) {
  set_ptr_at(e, m->o.offset[GO_OFF_EDGE_POLYS] + side * (CtInt32)sizeof(void *), p);
}
inline CtEdge e_link(const GoMesh *m, CtEdge e, int side) {
  return (CtEdge)ptr_at(e, m->o.offset[GO_OFF_EDGE_EDGES] + side * (CtInt32)sizeof(void *));
}
inline void e_set_link(const GoMesh *m, CtEdge e, int side, CtEdge x) {
  set_ptr_at(e, m->o.offset[GO_OFF_EDGE_EDGES] + side * (CtInt32)sizeof(void *), x);
}
inline CtNat32 e_flags(const GoMesh *m, CtEdge e) {
  return nat_at(e, m->o.offset[GO_OFF_EDGE_FLAGS]);
}
inline void e_set_flags(const GoMesh *m, CtEdge e, CtNat32 f) {
  set_nat_at(e, m->o.offset[GO_OFF_EDGE_FLAGS], f);
}
inline CtEdge e_next(const GoMesh *m, CtEdge e) {
  return (CtEdge)ptr_at(e, m->o.offset[GO_OFF_EDGE_NEXT]);
}
inline void e_set_next(const GoMesh *m, CtEdge e, CtEdge x) {
  set_ptr_at(e, m->o.offset[GO_OFF_EDGE_NEXT], x);
}

inline CtPoly p_next(const GoMesh *m, CtPoly p) {
  return (CtPoly)ptr_at(p, m->o.offset[GO_OFF_POLY_NEXT]);
}
inline GoLoop *p_loops(const GoMesh *m, CtPoly p) {
  return (GoLoop *)ptr_at(p, m->o.offset[GO_OFF_POLY_WORK]);
}
inline void p_set_loops(const GoMesh *m, CtPoly p, GoLoop *l) {
  set_ptr_at(p, m->o.offset[GO_OFF_POLY_WORK], l);
}
inline const CtFloat *p_plane(const GoMesh *m, CtPoly p) {
  return reinterpret_cast<const CtFloat *>(static_cast<const unsigned char *>((const void *)p) +
                                           m->o.offset[GO_OFF_POLY_PLANE]);
}
inline CtFloat *v_pos(const GoMesh *m, CtVert v) {
  return reinterpret_cast<CtFloat *>(reinterpret_cast<unsigned char *>(v) +
                                     m->o.offset[GO_OFF_VERT_WORLD]);
}

/* The node's start and end vertices. */
inline CtVert node_start(const GoMesh *m, const GoLoopNode *n) {
  return e_vert(m, n->edge, (n->flags & GO_NODE_FORWARD) ? 0 : 1);
}
inline CtVert node_end(const GoMesh *m, const GoLoopNode *n) {
  return e_vert(m, n->edge, (n->flags & GO_NODE_FORWARD) ? 1 : 0);
}
inline int node_side(const GoLoopNode *n) { return (n->flags & GO_NODE_FORWARD) ? 0 : 1; }

/* The primitive's first polygon, edge and vertex. */
CtPoly first_poly(const GoMesh *m);
CtEdge first_edge(const GoMesh *m);
CtVert first_vert(const GoMesh *m);

/* Projection axes (a, b) of a plane normal. */
void projection(const CtFloat normal[3], int *a, int *b);

} // namespace go

/* Pools of loops and loop nodes, made at the module's start. */
CtStatus go_loop_pools_initialise(void);
CtStatus go_loop_pools_terminate(void);
void go_loop_pools_purge(void);

/* Gives a loop and its nodes back. */
void go_loop_release(GoLoop *loop);
/* A loop node of the edge with the flags, before next; null when the pool
 * is empty. */
GoLoopNode *go_loop_node_new(CtEdge e, CtNat32 flags, GoLoopNode *next);
/* A loop of no nodes that is its own ring; null when the pool is empty. */
GoLoop *go_loop_new(CtNat8 kind);
/* Appends a node after *last (the loop's ring stays closed). */
bool go_loop_append(GoLoop *loop, GoLoopNode **last, CtEdge e, CtNat32 flags);
/* Adds loop at the end of the ring of loops whose first is *first. */
void go_loop_join(GoLoop **first, GoLoop *loop);
/* Even-odd test of a point against a loop in the projection (a, b);
 * a vertex of the loop is outside. */
bool go_loop_contains(const GoMesh *m, const GoLoop *loop, CtVert v, int a, int b);

/* Makes prim a mesh with the properties the intersection needs, fresh
 * edges and bounds, and the loops of every facet. */
CtStatus go_mesh_prepare(GoMesh *m, CtPrim prim);
/* Builds every facet's loops and removes the bridge edges. */
CtStatus go_mesh_build_loops(GoMesh *m);
/* Cuts a segment list into facet f; second picks the segments' vertices
 * and edges of the second facet of the pair. */
CtStatus go_mesh_cut(GoMesh *m, CtPoly f, const GoSegPoint *segments, CtBoolean second);
/* Bridges holes, rebuilds every facet's vertex ring, sets the flags and
 * releases all loops. Always completes; answers what failed. */
CtStatus go_mesh_finish(GoMesh *m);

/* The edges of the mesh with no facet on a side. */
CtNat32 go_mesh_open_edges(const GoMesh *m);
/* Whether every vertex meets an even number of cut edges (0x200); answers
 * 0x40000006 when memory runs out. */
CtStatus go_mesh_cuts_closed(const GoMesh *m, CtBoolean *closed);

/* Intersects the primitives of the scene with each other. */
CtStatus go_interpenetrate_scene(void);

/* Signed double area of a loop in the projection, positive when it turns
 * with the normal. */
CtFloat go_loop_area(const GoMesh *m, const GoLoop *loop, const CtFloat normal[3]);
/* Whether a loop turns with the normal, its area beyond rounding for its
 * size (an outer boundary), or not (a hole, or a loop of no area). */
bool go_loop_is_outer(const GoMesh *m, const GoLoop *loop, const CtFloat normal[3]);

#endif
