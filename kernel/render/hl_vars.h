/* hl_vars.h - the hidden-line renderer's state, its per-frame records and
 * the property access its passes share.
 *
 * A frame runs in four passes over the prepared primitives: faces and
 * candidate edges (hl_faces.cpp), crossings and segments (hl_cross.cpp),
 * visibility (hl_visible.cpp), all driven by hl_frame.cpp. Every record is
 * taken from one of the module's seven pools, each sized by the record it
 * holds. Polygons, edges and vertices are read through byte offsets that
 * are looked up once per contents: a run of primitives with the same
 * contents costs no look-ups. */
#ifndef HL_VARS_H
#define HL_VARS_H

#include <string.h>

#include "cv.h"
#include "cv_driver.h"
#include "core/ss_flist.h"

/* A split parameter of a candidate edge (pool 0x190001). */
typedef struct HlSplit {
  CtFloat t;
  struct HlSplit *next;
} HlSplit;

/* A piece of a candidate edge between two split parameters (0x190002). */
typedef struct HlSegment {
  CtHPoint mid; /* screen midpoint */
  /* Holder rule: the kernel's own (one frame). */
  CtPrim prim;
  CtEdge edge;
  CtFloat t0, t1;
} HlSegment;

/* A segment on a cell's list (0x190003). */
typedef struct HlSegNode {
  struct HlSegNode *next;
  HlSegment *seg;
} HlSegNode;

/* A polygon's plane in screen space, facing the eye, (a, b, c) of unit
 * length (0x190004; the CV_PROP_POLY_HL_DATA value). */
typedef struct HlPlane {
  CtFloat a, b, c, d;
} HlPlane;

/* A front-facing polygon in a cell (0x190005): its outline ring searched
 * from first up to end, its boundary edges walked from start up to end.
 * A null start edge means the face covers the whole cell. The box bounds
 * the outline on the screen, so that a cell it misses is passed over
 * without a search. */
typedef struct HlFace {
  struct HlFace *next;
  /* Holder rule: the kernel's own (one frame). */
  CtPrim prim;
  CtPoly poly;
  /* Holder rule: the kernel's own (one frame). */
  CtVref first, end;
  CtEdge start, stop;
  CtFloat x0, x1, y0, y1;
} HlFace;

/* An edge's screen line a x + b y + c = 0 and its split list (0x190006;
 * the CV_PROP_EDGE_HL_DATA value). */
typedef struct HlEdgeData {
  CtFloat a, b, c;
  HlSplit *splits;
  CtInt32 clipped; /* end points moved by clipping, or a temporary clip edge */
  CtInt32 group;   /* in the crossing search: the edges lying on this one */
} HlEdgeData;

/* An edge on a list (0x190007). */
typedef struct HlEdgeNode {
  struct HlEdgeNode *next;
  /* Holder rule: the kernel's own (one frame). */
  CtPrim prim;
  CtEdge edge;
} HlEdgeNode;

enum {
  HL_POOL_SPLIT,
  HL_POOL_SEGMENT,
  HL_POOL_SEG_NODE,
  HL_POOL_PLANE,
  HL_POOL_FACE,
  HL_POOL_EDGE_DATA,
  HL_POOL_EDGE_NODE,
  HL_POOL_COUNT
};

/* Byte offsets of the properties the passes read, in one contents; -1
 * where the contents lack one. */
typedef struct HlOffsets {
  CtContents contents;
  CtInt32 poly_next, poly_vrefs, poly_edges, poly_plane, poly_vrefsclip, poly_hl;
  CtInt32 edge_vrefs, edge_next, edge_flags, edge_polys, edge_edges, edge_vrefsclip, edge_hl;
  CtInt32 vert_world, vert_screen, vert_normal, vert_next;
} HlOffsets;

#define HL_NPROPS 20

typedef struct HlState {
  CtInt32 frame;
  /* Holder rule: the kernel's own (one frame). */
  CtPref scene; /* the prepared primitives of the frame */
  /* Holder rule: the kernel's own. */
  CtFreeList pools[HL_POOL_COUNT];
  CtProp props[HL_NPROPS]; /* the hidden-line contents */
  HlEdgeNode *clip_edges;  /* temporary edges of clipped polygons */
  HlFace *faces;
  HlEdgeNode *edges; /* candidate edges */
  HlSegNode *segments;
  CtInt32 face_count, edge_count, segment_count;
  HlEdgeNode *hidden; /* non-candidate edges kept for hidden output */
  CtInt32 hidden_count;
  CtNat32 max_depth, max_edges, max_segments, max_faces;
  CtBitfield debug, input_mask, output_mask;
  CtDouble depth_tol;
  CtBoolean prim_geometry, edge_geometry;
  CtProp poly_hl, edge_hl;  /* the two declared properties */
  HlOffsets off;            /* of the contents last looked at */
  const CtDouble *matrices; /* world-to-screen, then screen-to-world */
  const CtNat32 *window;    /* image window x0, x1, y0, y1 */
  const CtFloat *clip_box;  /* screen clip box, 6 floats */
  CtEdgeFlag last_flags;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverEdgeFlagFunc edge_flag;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverImageBeginFunc image_begin;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverVoidFunc image_end;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverStripBeginFunc strip_begin;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverVoidFunc strip_end;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverSetModeFunc set_mode;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverViewDataFunc view_data;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverPrimitiveBeginFunc primitive;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverPrimitiveEndFunc edge;
  /* Holder rule: a callback slot (a copy, fetched again at each update). */
  CtDriverVoidFunc check_interrupt;
  CtStatus *status_word;
  CtStatus status_stand_in;
} HlState;

extern HlState *hl_state;

/* ---- property access ---- */

/* A pointer property of a primitive (its polygons, edges, vertices). */
void *hl_prim_ptr(CtPrim prim, CtProp prop);
/* Gives back a polygon's clipped ring; references to vertices made by
 * clipping (on no vertex ring) take their vertices with them. */
void hl_drop_poly_ring(CtPrim prim, const HlOffsets *o, CtVref ring);
/* The offsets of prim's contents (looked up again only when they differ
 * from the last primitive's). */
const HlOffsets *hl_offsets(CtPrim prim);

static inline void *hl_ptr(const void *block, CtInt32 offset) {
  void *v = nullptr;
  if (offset >= 0) memcpy(&v, (const unsigned char *)block + offset, sizeof v);
  return v;
}
static inline void hl_set_ptr(void *block, CtInt32 offset, const void *v) {
  if (offset >= 0) memcpy((unsigned char *)block + offset, &v, sizeof v);
}
/* Slot k (0 or 1) of a two-pointer property. */
static inline void *hl_ptr2(const void *block, CtInt32 offset, int k) {
  return offset < 0 ? nullptr : hl_ptr(block, offset + k * (CtInt32)sizeof(void *));
}
static inline void hl_set_ptr2(void *block, CtInt32 offset, int k, const void *v) {
  if (offset >= 0) hl_set_ptr(block, offset + k * (CtInt32)sizeof(void *), v);
}
static inline CtEdgeFlag hl_edge_flags(const HlOffsets *o, CtEdge e) {
  CtEdgeFlag f = 0;
  if (o->edge_flags >= 0) memcpy(&f, (const unsigned char *)e + o->edge_flags, sizeof f);
  return f;
}
static inline void hl_set_edge_flags(const HlOffsets *o, CtEdge e, CtEdgeFlag f) {
  if (o->edge_flags >= 0) memcpy((unsigned char *)e + o->edge_flags, &f, sizeof f);
}
static inline CtHPoint hl_screen(const HlOffsets *o, CtVert v) {
  CtHPoint h = {0, 0, 0, 0};
  if (v && o->vert_screen >= 0) memcpy(&h, (const unsigned char *)v + o->vert_screen, sizeof h);
  return h;
}
static inline void hl_set_screen(const HlOffsets *o, CtVert v, const CtHPoint *h) {
  if (o->vert_screen >= 0) memcpy((unsigned char *)v + o->vert_screen, h, sizeof *h);
}
static inline HlEdgeData *hl_edge_data(const HlOffsets *o, CtEdge e) {
  return (HlEdgeData *)hl_ptr(e, o->edge_hl);
}
/* The ring node an edge's clipped end points start at (its own vertex
 * references when clipping left it whole); null for an edge dropped by
 * clipping. */
static inline CtVref hl_edge_clip_ring(const HlOffsets *o, CtEdge e) {
  return (CtVref)hl_ptr(e, o->edge_vrefsclip);
}
/* The two screen end points an edge is drawn and tested with: its clipped
 * ring's, else its own vertices'. False when it has neither. */
bool hl_edge_ends(const HlOffsets *o, CtEdge e, CtHPoint *a, CtHPoint *b);

/* ---- pools ---- */

static inline void *hl_alloc(int pool) { return ss_flist_allocate_own(hl_state->pools[pool]); }
static inline void hl_free(int pool, void *p) {
  if (p) ss_flist_deallocate_own(hl_state->pools[pool], p);
}
void hl_free_edge_nodes(HlEdgeNode *list);
void hl_free_seg_nodes(HlSegNode *list);
void hl_free_faces(HlFace *list);
void hl_free_splits(HlSplit *list);

/* ---- the passes ---- */

/* Fetches the current driver's functions and the status word again. */
void hl_fetch_driver(void);
/* The driver's interrupt check: 64 (and bit 0x40 in the status word) when
 * it asks to stop, else 0. */
CtStatus hl_interrupted(void);
/* The execute: prepares the scene, runs the passes, draws the lines. */
CtStatus hl_render(void);
/* Projects, culls and clips every prepared primitive into faces,
 * candidate edges and hidden edges. */
CtStatus hl_build(void);
/* Splits the candidate edges where they pass behind silhouettes, then
 * cuts them into segments. */
CtStatus hl_crossings(void);
CtStatus hl_segments(void);
/* Classes every segment and sends those the output mask asks for. */
CtStatus hl_visibility(void);
/* Sends one line (screen points with x, y, z divided by w). */
void hl_output(const CtHPoint *a, const CtHPoint *b, CtPrim prim, CtEdge edge, CtEdgeFlag flags);
/* The screen line through two points, (a, b) of unit length. */
void hl_line(HlEdgeData *d, const CtHPoint *p0, const CtHPoint *p1);

/* The next boundary edge of poly after e, walked through
 * CV_PROP_EDGE_EDGES on the side of e that poly lies on (*side, 0 or 1,
 * updated for the edge answered). */
CtEdge hl_next_around(const HlOffsets *o, CtPoly poly, CtEdge e, int *side);
/* The side of e that poly lies on, for an edge that is not bridging. */
static inline int hl_side_of(const HlOffsets *o, CtPoly poly, CtEdge e) {
  return hl_ptr2(e, o->edge_polys, 0) == poly ? 0 : 1;
}

#endif
