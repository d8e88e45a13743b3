/* hl_entry.cpp - the hidden-line renderer "cvrenhid" (id 25): entry query,
 * state, pools, the two declared properties, controls and the execute. */
#include <math.h>
#include <stdio.h>

#include "core/pg_services.h"
#include "core/mm_alloc.h"
#include "core/ss_interrupt.h"
#include "core/ss_modules.h"
#include "core/ss_query.h"
#include "hl_vars.h"

// Holds the hidden-line renderer's one shared state and ties it to the module system.
// hl_initialise fills hl_state, creates its pools and declares the two properties, and
// hl_terminate gives the pools and the state back. A render enters through hl_execute, which hands
// over to hl_render and folds any interrupt into the answer. The remaining functions are helpers
// for the frame's passes: cached field offsets, edge ends, the walk around a polygon, line
// equations and list release. They read hl_state without testing it, so the module must be started
// first.
HlState *hl_state = nullptr;

namespace {

/* Element sizes of the seven pools, in pool order: each pool is sized by
 * the record it hands out. */
const CtNat32 kPoolSizes[HL_POOL_COUNT] = {
    sizeof(HlSplit), sizeof(HlSegment),  sizeof(HlSegNode),  sizeof(HlPlane),
    sizeof(HlFace),  sizeof(HlEdgeData), sizeof(HlEdgeNode),
};

// Copied into the state at start; prepare_scene matches these properties to the contents that
// expanded primitives are built with.
const CtProp kContents[HL_NPROPS] = {
    CV_PROP_PRIM_FLAGS,   CV_PROP_PRIM_EDGES,     CV_PROP_PRIM_POLYS,  CV_PROP_PRIM_VERTS,
    CV_PROP_POLY_VREFS,   CV_PROP_POLY_VREFSCLIP, CV_PROP_POLY_NEXT,   CV_PROP_POLY_PLANE,
    CV_PROP_POLY_EDGES,   CV_PROP_POLY_HL_DATA,   CV_PROP_EDGE_VREFS,  CV_PROP_EDGE_VREFSCLIP,
    CV_PROP_EDGE_NEXT,    CV_PROP_EDGE_FLAGS,     CV_PROP_EDGE_POLYS,  CV_PROP_EDGE_EDGES,
    CV_PROP_EDGE_HL_DATA, CV_PROP_VERT_WORLD,     CV_PROP_VERT_SCREEN, CV_PROP_VERT_NEXT,
};

// Answers null when the query fails. hl_build draws nothing without the matrices or the clip box,
// and hl_render tests the window before using it.
const void *view_param(CtViewParam id) {
  CtData d;
  return CvViewParamGet(id, &d) ? nullptr : (const void *)d.value.ptr;
}

/* Declares "cvrenhid:hl_data:<id>" for one entity, or finds it declared by
 * an earlier start of the module (declarations outlive it). */
CtStatus declare(CtProp id, CtProp (*declare_fn)(CtString, CtDataType, CtNat32)) {
  CtString name = nullptr;
  CtDataType type = CV_TYPE_NULL;
  CtNat32 count = 0, size = 0;
  if (CvPropertyEnquire(id, &name, &type, &count, &size) == 0 && name &&
      strcmp(name, "cvrenhid:hl_data") == 0 && type == CV_TYPE_POINTER && count == 1)
    return 0;
  char text[64];
  snprintf(text, sizeof text, "cvrenhid:%s:%u", "hl_data", (unsigned)id);
  // The passes find the field by its fixed id, so a declaration that lands on another id counts as
  // a failure.
  return declare_fn(text, CV_TYPE_POINTER, 1) == id ? 0 : CV_STATUS_FAILED;
}

CtStatus hl_terminate(void);

CtStatus hl_initialise(void) {
  if (hl_state) return 0;
  HlState *s = (HlState *)mm_alloc(sizeof(HlState));
  if (!s) return CV_STATUS_FAILED;
  *s = HlState{};
  s->max_depth = 14;
  s->max_edges = 4;
  s->max_segments = 4;
  s->max_faces = 2;
  // An edge needs at least one of these bits to be drawn. One between a kept and a culled polygon
  // gains the silhouette bit in the first pass and so passes, even if it had no flags before.
  s->input_mask = CV_EDGE_FLAG_BOUNDARY | CV_EDGE_FLAG_SILHOUETTE;
  s->output_mask = CV_EDGE_FLAG_VISIBLE;
  s->depth_tol = 0.00001;
  s->poly_hl = CV_PROP_POLY_HL_DATA;
  s->edge_hl = CV_PROP_EDGE_HL_DATA;
  memcpy(s->props, kContents, sizeof s->props);
  s->off.contents = nullptr;
  // Must be set before hl_fetch_driver and before any failure path, because both that function and
  // hl_terminate find the state through this global.
  hl_state = s;
  hl_fetch_driver();
  s->matrices = (const CtDouble *)view_param(CV_VIEW_PARAM_MATRICES);
  s->window = (const CtNat32 *)view_param(CV_VIEW_PARAM_CLIP_IMAGE);
  s->clip_box = (const CtFloat *)view_param(CV_VIEW_PARAM_CLIP_SCREEN);
  for (int k = 0; k < HL_POOL_COUNT; k++) {
    // The pool id carries the module id in its high half and a one-based index in its low half:
    // with module 25, the first pool is 25 * 65536 + 1 = 1638401.
    s->pools[k] = CvFreeListCreate(CV_MODULE_HIDDEN << 16 | (CtNat32)(k + 1), kPoolSizes[k]);
    if (!s->pools[k]) {
      // The state was zeroed, so pools not yet created are null and hl_terminate skips them.
      hl_terminate();
      return CV_STATUS_FAILED;
    }
  }
  if (declare(CV_PROP_POLY_HL_DATA, CvPolygonDeclareProperty) ||
      declare(CV_PROP_EDGE_HL_DATA, CvEdgeDeclareProperty)) {
    hl_terminate();
    return CV_STATUS_FAILED;
  }
  return 0;
}

CtStatus hl_terminate(void) {
  HlState *s = hl_state;
  if (!s) return 0;
  for (CtFreeList pool : s->pools)
    if (pool) CvFreeListDestroy(pool);
  mm_free(s);
  hl_state = nullptr;
  return 0;
}

CtStatus hl_update(void) {
  if (hl_state) hl_fetch_driver();
  return 0;
}

CtStatus hl_control_set(CtControl id, CtData *value) {
  HlState *s = hl_state;
  if (!s || !value) return CV_STATUS_FAILED;
  switch (id) {
  case CV_CONTROL_HIDDEN_INPUT_MASK: s->input_mask = value->value.n32; return 0;
  case CV_CONTROL_HIDDEN_OUTPUT_MASK: s->output_mask = value->value.n32; return 0;
  case CV_CONTROL_HIDDEN_DEPTH_TOL: s->depth_tol = value->value.f64; return 0;
  case CV_CONTROL_HIDDEN_PRIM_GEOMETRY: s->prim_geometry = value->value.i32; return 0;
  case CV_CONTROL_HIDDEN_EDGE_GEOMETRY: s->edge_geometry = value->value.i32; return 0;
  case CV_CONTROL_HIDDEN_MAX_DEPTH: s->max_depth = value->value.n32; return 0;
  case CV_CONTROL_HIDDEN_MAX_EDGES: s->max_edges = value->value.n32; return 0;
  case CV_CONTROL_HIDDEN_MAX_SEGMENTS: s->max_segments = value->value.n32; return 0;
  case CV_CONTROL_HIDDEN_MAX_FACES: s->max_faces = value->value.n32; return 0;
  case CV_CONTROL_HIDDEN_DEBUG: s->debug = value->value.n32; return 0;
  default: return CV_STATUS_FAILED;
  }
}

// Mirrors hl_control_set: a control added to one needs its case in the other, with the same value
// type.
CtStatus hl_control_get(CtControl id, CtData *out) {
  HlState *s = hl_state;
  if (!s || !out) return CV_STATUS_FAILED;
  switch (id) {
  case CV_CONTROL_HIDDEN_INPUT_MASK: CvDataSetBitfield(out, s->input_mask); return 0;
  case CV_CONTROL_HIDDEN_OUTPUT_MASK: CvDataSetBitfield(out, s->output_mask); return 0;
  case CV_CONTROL_HIDDEN_DEPTH_TOL: CvDataSetDouble(out, s->depth_tol); return 0;
  case CV_CONTROL_HIDDEN_PRIM_GEOMETRY: CvDataSetBoolean(out, s->prim_geometry); return 0;
  case CV_CONTROL_HIDDEN_EDGE_GEOMETRY: CvDataSetBoolean(out, s->edge_geometry); return 0;
  case CV_CONTROL_HIDDEN_MAX_DEPTH: CvDataSetNat32(out, s->max_depth); return 0;
  case CV_CONTROL_HIDDEN_MAX_EDGES: CvDataSetNat32(out, s->max_edges); return 0;
  case CV_CONTROL_HIDDEN_MAX_SEGMENTS: CvDataSetNat32(out, s->max_segments); return 0;
  case CV_CONTROL_HIDDEN_MAX_FACES: CvDataSetNat32(out, s->max_faces); return 0;
  case CV_CONTROL_HIDDEN_DEBUG: CvDataSetBitfield(out, s->debug); return 0;
  default: return CV_STATUS_FAILED;
  }
}

CtStatus hl_execute(CtExecute id) {
  if (!hl_state) return CV_STATUS_WARNING_NOT_INITIALISED;
  if (id != CV_EXECUTE_REN_HIDDEN_LINE) return CV_STATUS_FAILED;
  /* Interrupted wherever a poll was answered (an expansion's faceting too). */
  const CtNat32 mark = ss_interrupt_count();
  // The mark is taken in a statement of its own so that it precedes the render; polls answered
  // during hl_render then show as a change in the count.
  return ss_interrupt_status(mark, hl_render());
}

const SsModuleEntry hl_entry = {
    CV_MODULE_HIDDEN, "cvrenhid",     hl_initialise, hl_terminate, hl_update, nullptr,
    hl_control_set,   hl_control_get, hl_execute,    nullptr,      nullptr,
};

} // namespace

// Runs at start, on update and at the top of each frame. A callback may be null, so callers test
// each one before calling it.
void hl_fetch_driver(void) {
  HlState *s = hl_state;
  s->edge_flag = (CtDriverEdgeFlagFunc)CvCallBackGet(ID_FUNC_EDGE_FLAG);
  s->image_begin = (CtDriverImageBeginFunc)CvCallBackGet(ID_FUNC_IMAGE_BEGIN);
  s->image_end = (CtDriverVoidFunc)CvCallBackGet(ID_FUNC_IMAGE_END);
  s->strip_begin = (CtDriverStripBeginFunc)CvCallBackGet(ID_FUNC_STRIP_BEGIN);
  s->strip_end = (CtDriverVoidFunc)CvCallBackGet(ID_FUNC_STRIP_END);
  s->set_mode = (CtDriverSetModeFunc)CvCallBackGet(ID_FUNC_SET_MODE);
  s->view_data = (CtDriverViewDataFunc)CvCallBackGet(ID_FUNC_VIEW_DATA);
  s->primitive = (CtDriverPrimitiveBeginFunc)CvCallBackGet(ID_FUNC_PRIMITIVE);
  s->edge = (CtDriverPrimitiveEndFunc)CvCallBackGet(ID_FUNC_EDGE);
  s->check_interrupt = (CtDriverVoidFunc)CvCallBackGet(ID_FUNC_CHECK_INTERRUPT);
  s->status_word = ss_status_word(&s->status_stand_in);
}

// Also leaves the bit in the status word, where render_frame looks after preparation, so an
// interrupt is noticed even when preparation itself answered 0. Without a driver callback the
// answer is 0.
CtStatus hl_interrupted(void) {
  HlState *s = hl_state;
  if (s->check_interrupt && s->check_interrupt() != 0) {
    *s->status_word |= CV_STATUS_INTERRUPTED;
    return CV_STATUS_INTERRUPTED;
  }
  return 0;
}

// The property's data is the address of a stored pointer, so the pointer is copied out from there.
// A failed query and an empty list both give null.
void *hl_prim_ptr(CtPrim prim, CtProp prop) {
  CtData d;
  if (CvPrimitiveGetProperty(prim, prop, &d) || !d.value.ptr) return nullptr;
  void *v;
  memcpy(&v, d.value.ptr, sizeof v);
  return v;
}

void hl_drop_poly_ring(CtPrim prim, const HlOffsets *o, CtVref ring) {
  CtVref r = ring;
  do {
    CtVert v = (CtVert)r->item;
    // A null next link marks a vertex made by clipping, which belongs to this ring. Linked
    // vertices belong to the primitive and must survive. The item is cleared first so the ring no
    // longer refers to a destroyed vertex.
    if (v && o->vert_next >= 0 && !hl_ptr(v, o->vert_next)) {
      r->item = nullptr;
      pg_vertex_destroy(prim, v);
    }
    r = r->next;
  } while (r != ring);
  CvGenericReferenceDestroy(ring, nullptr);
}

// One cached table serves all primitives, so a call for a primitive with other contents overwrites
// what earlier returned pointers show. Fields that are absent have negative offsets. The cache is
// keyed by address, which is why cleanup clears it once contents may have been freed.
const HlOffsets *hl_offsets(CtPrim prim) {
  HlOffsets *o = &hl_state->off;
  CtContents c = CvPrimitiveGetContents(prim);
  if (c == o->contents && c) return o;
  o->contents = c;
  o->poly_next = CvContentsFindOffset(c, CV_PROP_POLY_NEXT);
  o->poly_vrefs = CvContentsFindOffset(c, CV_PROP_POLY_VREFS);
  o->poly_edges = CvContentsFindOffset(c, CV_PROP_POLY_EDGES);
  o->poly_plane = CvContentsFindOffset(c, CV_PROP_POLY_PLANE);
  o->poly_vrefsclip = CvContentsFindOffset(c, CV_PROP_POLY_VREFSCLIP);
  o->poly_hl = CvContentsFindOffset(c, hl_state->poly_hl);
  o->edge_vrefs = CvContentsFindOffset(c, CV_PROP_EDGE_VREFS);
  o->edge_next = CvContentsFindOffset(c, CV_PROP_EDGE_NEXT);
  o->edge_flags = CvContentsFindOffset(c, CV_PROP_EDGE_FLAGS);
  o->edge_polys = CvContentsFindOffset(c, CV_PROP_EDGE_POLYS);
  o->edge_edges = CvContentsFindOffset(c, CV_PROP_EDGE_EDGES);
  o->edge_vrefsclip = CvContentsFindOffset(c, CV_PROP_EDGE_VREFSCLIP);
  o->edge_hl = CvContentsFindOffset(c, hl_state->edge_hl);
  o->vert_world = CvContentsFindOffset(c, CV_PROP_VERT_WORLD);
  o->vert_screen = CvContentsFindOffset(c, CV_PROP_VERT_SCREEN);
  o->vert_normal = CvContentsFindOffset(c, CV_PROP_VERT_NORMAL);
  o->vert_next = CvContentsFindOffset(c, CV_PROP_VERT_NEXT);
  return o;
}

// Prefers the clipped ring and falls back to the edge's own vertices. The points come as stored,
// so they are divided by w only once the first pass has done so.
bool hl_edge_ends(const HlOffsets *o, CtEdge e, CtHPoint *a, CtHPoint *b) {
  CtVref r = hl_edge_clip_ring(o, e);
  if (!r) r = (CtVref)hl_ptr(e, o->edge_vrefs);
  if (!r || !r->next) return false;
  *a = hl_screen(o, (CtVert)r->item);
  *b = hl_screen(o, (CtVert)r->next->item);
  return true;
}

// On entry side tells which way the polygon runs e; on success it tells the same for the returned
// edge. Null ends the walk and leaves side unchanged.
CtEdge hl_next_around(const HlOffsets *o, CtPoly poly, CtEdge e, int *side) {
  /* The vertex the walk stands on after e: its end on side 0 (the
   * polygon runs the edge forwards), its start on side 1. */
  CtVref r = (CtVref)hl_ptr(e, o->edge_vrefs);
  CtVert at = r ? (CtVert)(*side == 0 ? r->next->item : r->item) : nullptr;
  CtEdge next = (CtEdge)hl_ptr2(e, o->edge_edges, *side);
  if (!next) return nullptr;
  CtPoly p0 = (CtPoly)hl_ptr2(next, o->edge_polys, 0);
  CtPoly p1 = (CtPoly)hl_ptr2(next, o->edge_polys, 1);
  if (p0 != poly && p1 != poly) return nullptr; /* not the polygon's: the walk ends */
  // Both sides name the polygon, so the direction comes from the vertex reached: for an edge from
  // A to B, arriving at A gives side 0 and arriving at B gives side 1.
  if (p0 == poly && p1 == poly) {               /* a bridging edge, run both ways */
    CtVref n = (CtVref)hl_ptr(next, o->edge_vrefs);
    *side = n && n->item == at ? 0 : 1;
  } else {
    *side = p0 == poly ? 0 : 1;
  }
  return next;
}

// Scales the line so that a*x + b*y + c is the signed distance from it. For (0,3) to (4,0), a = 3
// and b = 4 with length 5 become 0.6 and 0.8, and c = -2.4; both ends then give 0.
void hl_line(HlEdgeData *d, const CtHPoint *p0, const CtHPoint *p1) {
  CtFloat a = p0->y - p1->y, b = p1->x - p0->x;
  CtFloat length2 = a * a + b * b;
  // Coincident ends give k = 0, so all three coefficients become zero instead of dividing by zero.
  CtFloat k = length2 > 0 ? 1.0f / sqrtf(length2) : length2;
  d->a = a * k;
  d->b = b * k;
  d->c = -(d->a * p1->x + d->b * p1->y);
}

namespace {

/* Gives a linked list's nodes back to their pool. */
template <typename Node>
void free_list(int pool, Node *list) {
  while (list) {
    // Read before the node is freed, since the pool may reuse its memory.
    Node *next = list->next;
    hl_free(pool, list);
    list = next;
  }
}

} // namespace

void hl_free_edge_nodes(HlEdgeNode *list) { free_list(HL_POOL_EDGE_NODE, list); }
// Frees the nodes alone; cleanup returns the segments they point to beforehand, while the list can
// still be walked.
void hl_free_seg_nodes(HlSegNode *list) { free_list(HL_POOL_SEG_NODE, list); }
void hl_free_faces(HlFace *list) { free_list(HL_POOL_FACE, list); }
void hl_free_splits(HlSplit *list) { free_list(HL_POOL_SPLIT, list); }

CtStatus hl_module_query(CtNat32 code, CtData *answer) {
  return ss_query_answer(&hl_entry, code, answer);
}
