/* hl_frame.cpp - one hidden-line frame: preparing the scene, the passes,
 * the output of a line and the cleanup that leaves the scene as it was.
 *
 * Preparation turns the scene into polygons, meshes, polylines and
 * polyline sets without transforms, each carrying an edge list and the
 * per-frame fields the passes write: such primitives are prepared in
 * place (their contents widened once, for good), everything else is
 * expanded into the hidden-line contents and the results prepared. A
 * primitive whose bounds project wholly outside the view is skipped before
 * anything is made for it. */
#include "core/pg_services.h"
#include "core/ss_control.h"
#include "core/ss_handle.h"
#include "core/vc_frame_view.h"
#include "core/vc_window.h"
#include "core/xf_apply.h"
#include "image/id_driver.h"
#include "hl_vars.h"

namespace {

/* The primitive's bounds in world space, through its transform. */
CtBounds world_bounds(CtPrim prim, CtPrimFlag flags) {
  CtBounds b = {0, 0, 0, 0, 0, 0};
  CtData d;
  if (!CvPrimitiveGetProperty(prim, CV_PROP_PRIM_BOUNDS, &d) && d.value.ptr)
    memcpy(&b, d.value.ptr, sizeof b);
  if (flags & CV_PRIM_FLAG_TRANSFORM) {
    CtTransform t = (CtTransform)hl_prim_ptr(prim, CV_PROP_PRIM_TRANSFORM);
    CtBounds out;
    if (t && xf_own_bounds(&out, &b, t) == 0) b = out;
  }
  return b;
}

bool outside_view(CtBounds b) {
  CtInt32 box[4];
  return CvViewProjectBoundsToImage(&b, box) == CV_CLIP_OUTSIDE;
}

/* Gives a primitive drawn in place the fields a frame writes and its edge
 * list. Beyond the edge links and the two hidden-line fields, the clip
 * rings and the screen position are added when missing: the passes write
 * them on every primitive they see. */
CtStatus prepare_in_place(CtPrim prim) {
  static const CtProp kNeeded[] = {
      CV_PROP_PRIM_EDGES,     CV_PROP_POLY_EDGES,     CV_PROP_POLY_HL_DATA,
      CV_PROP_EDGE_POLYS,     CV_PROP_EDGE_EDGES,     CV_PROP_EDGE_HL_DATA,
      CV_PROP_POLY_VREFSCLIP, CV_PROP_EDGE_VREFSCLIP, CV_PROP_VERT_SCREEN,
  };
  CtContents c = CvPrimitiveGetContents(prim);
  CtProp missing[sizeof kNeeded / sizeof kNeeded[0]];
  CtNat32 n = 0;
  for (CtProp p : kNeeded)
    if (CvContentsFindOffset(c, p) < 0) missing[n++] = p;
  bool has_edges = (CvPrimitiveGetFlags(prim) & CV_PRIM_FLAG_EDGES_BUILT) &&
                   hl_prim_ptr(prim, CV_PROP_PRIM_EDGES);
  if (n > 0) {
    CtContents wider = CvContentsUnion(c, n, missing);
    if (!wider) return CV_STATUS_WARNING_MEMORY;
    CtStatus st = pg_set_contents(prim, wider);
    if (st) return st;
  } else if (has_edges) {
    return 0;
  }
  return pg_prim_reset_property(prim, CV_PROP_PRIM_EDGES);
}

CtStatus prepare_list(CtPref list, CtContents contents, CtPref *result);

/* One primitive of the scene or of an expansion: *taken when it was
 * prepared in place and belongs on the prepared list. */
CtStatus prepare_one(CtPrim prim, CtContents contents, CtPref *result, bool *taken) {
  *taken = false;
  CtPrimFlag flags = CvPrimitiveGetFlags(prim);
  if (outside_view(world_bounds(prim, flags))) return 0;
  CtPrimType type = flags & CV_PRIM_TYPE_MASK;
  bool simple = type == CV_PRIM_TYPE_POLY || type == CV_PRIM_TYPE_MESH ||
                type == CV_PRIM_TYPE_POLY_LINE || type == CV_PRIM_TYPE_POLY_LINE_SET;
  if (simple && !(flags & CV_PRIM_FLAG_TRANSFORM)) {
    CtStatus st = prepare_in_place(prim);
    *taken = st == 0;
    return st;
  }
  if (hl_interrupted()) return CV_STATUS_INTERRUPTED;
  CtPref e = CvPrimitiveExpand(prim, contents, CV_EXPAND_POLYGONS);
  return e ? prepare_list(e, contents, result) : 0; /* nothing to draw */
}

/* Takes an expansion list apart: what is prepared joins the result, the
 * rest is released at once. The expansion and the result are the frame's
 * own rings: they are taken apart and joined unchecked, at no cost that
 * grows with the scene. */
CtStatus prepare_list(CtPref list, CtContents contents, CtPref *result) {
  CtStatus st = 0;
  while (list) {
    CtPref node;
    list = CvGenericReferenceRemove(list, &node);
    bool taken = false;
    CtPrim prim = CvPrimitiveReferenceGetPrim(node);
    if (!st && prim) st = prepare_one(prim, contents, result, &taken);
    if (taken)
      *result = ss_gref_splice(*result, node);
    else
      CvPrimitiveReferenceRelease(node);
  }
  return st;
}

CtStatus prepare_scene(CtPref scene, CtPref *result) {
  HlState *s = hl_state;
  CtContents contents = CvContentsMatch(HL_NPROPS, s->props);
  if (!contents) return CV_STATUS_WARNING_MEMORY;
  CtPref node = scene;
  do {
    node = CvPrimitiveReferenceGetNext(node);
    CtPrim prim = CvPrimitiveReferenceGetPrim(node);
    bool taken = false;
    CtStatus st = prim ? prepare_one(prim, contents, result, &taken) : 0;
    if (taken) {
      CtPref ref = CvPrimitiveReferenceCreate(prim);
      if (!ref) return CV_STATUS_WARNING_MEMORY;
      *result = ss_gref_splice(*result, ref);
    }
    if (st) return st;
  } while (node != scene);
  return 0;
}

/* The faceting module makes shared-vertex facets while the frame prepares
 * its primitives, so that neighbouring facets meet at shared edges. */
struct FacetShare {
  bool saved = false;
  /* Holder rule: the kernel's own (one call). */
  CtData old;
  FacetShare() {
    if (CvModuleIsInitialised(CV_MODULE_FACET, CV_FALSE) != 0) return;
    if (CvControlGet(CV_CONTROL_FACET_SHARE, &old) != 0) return;
    CtData all;
    CvDataSetBitfield(&all, CV_FACET_SHARE_ALL);
    saved = ss_control_set_own(CV_CONTROL_FACET_SHARE, &all) == 0;
  }
  ~FacetShare() {
    if (saved) ss_control_set_own(CV_CONTROL_FACET_SHARE, &old);
  }
};

void clean_primitive(CtPrim prim) {
  const HlOffsets *o = hl_offsets(prim);
  CtEdge first = (CtEdge)hl_prim_ptr(prim, CV_PROP_PRIM_EDGES);
  for (CtEdge e = first; e;) {
    hl_set_edge_flags(o, e, hl_edge_flags(o, e) & ~CV_EDGE_FLAG_SILHOUETTE);
    if (HlEdgeData *d = hl_edge_data(o, e)) {
      hl_free_splits(d->splits);
      hl_free(HL_POOL_EDGE_DATA, d);
    }
    CtVref clip = hl_edge_clip_ring(o, e);
    if (clip && clip != (CtVref)hl_ptr(e, o->edge_vrefs))
      CvVertexReferenceDestroy(prim, clip, CV_TRUE);
    hl_set_ptr(e, o->edge_vrefsclip, nullptr);
    hl_set_ptr(e, o->edge_hl, nullptr);
    CtEdge next = (CtEdge)hl_ptr(e, o->edge_next);
    if (next == first || next == e) break;
    e = next;
  }
  CtPoly head = (CtPoly)hl_prim_ptr(prim, CV_PROP_PRIM_POLYS);
  for (CtPoly p = head; p;) {
    hl_free(HL_POOL_PLANE, hl_ptr(p, o->poly_hl));
    hl_set_ptr(p, o->poly_hl, nullptr);
    CtVref clip = (CtVref)hl_ptr(p, o->poly_vrefsclip);
    if (clip && clip != (CtVref)hl_ptr(p, o->poly_vrefs)) hl_drop_poly_ring(prim, o, clip);
    hl_set_ptr(p, o->poly_vrefsclip, nullptr);
    CtPoly next = (CtPoly)hl_ptr(p, o->poly_next);
    if (next == head || next == p) break;
    p = next;
  }
}

void cleanup(void) {
  HlState *s = hl_state;
  for (HlSegNode *n = s->segments; n; n = n->next) hl_free(HL_POOL_SEGMENT, n->seg);
  hl_free_seg_nodes(s->segments);
  if (s->scene) {
    CtPref node = s->scene;
    do {
      node = CvPrimitiveReferenceGetNext(node);
      if (CtPrim prim = CvPrimitiveReferenceGetPrim(node)) clean_primitive(prim);
    } while (node != s->scene);
  }
  for (HlEdgeNode *n = s->clip_edges; n; n = n->next) {
    const HlOffsets *o = hl_offsets(n->prim);
    if (HlEdgeData *d = hl_edge_data(o, n->edge)) {
      hl_free_splits(d->splits);
      hl_free(HL_POOL_EDGE_DATA, d);
    }
    pg_edge_destroy(n->prim, n->edge);
  }
  hl_free_edge_nodes(s->clip_edges);
  hl_free_edge_nodes(s->edges);
  hl_free_edge_nodes(s->hidden);
  hl_free_faces(s->faces);
  s->clip_edges = s->edges = s->hidden = nullptr;
  s->faces = nullptr;
  s->segments = nullptr;
  s->face_count = s->edge_count = s->segment_count = s->hidden_count = 0;
  CvPrimitiveReferenceRelease(s->scene);
  s->scene = nullptr;
  s->off.contents = nullptr; /* released primitives may free their contents */
  CvSystemPurge();
}

/* The driver's answer; a failure means it refused the image. */
CtStatus image_begin(void) {
  HlState *s = hl_state;
  if (s->image_begin && s->window)
    return s->image_begin((CtInt32)s->window[0], (CtInt32)s->window[1], (CtInt32)s->window[2],
                          (CtInt32)s->window[3]);
  return 0;
}

/* Ends the image of a render whose answer so far is `status`: answers it,
 * failed by a failed image end. */
CtStatus image_end(CtStatus status) {
  return hl_state->image_end ? id_image_end_status(status, hl_state->image_end()) : status;
}

/* Every non-candidate edge kept for hidden output, whole. */
void output_hidden_edges(void) {
  HlState *s = hl_state;
  for (HlEdgeNode *n = s->hidden; n; n = n->next) {
    const HlOffsets *o = hl_offsets(n->prim);
    CtHPoint a, b;
    if (hl_edge_ends(o, n->edge, &a, &b))
      hl_output(&a, &b, n->prim, n->edge, hl_edge_flags(o, n->edge) | CV_EDGE_FLAG_HIDDEN);
  }
  hl_free_edge_nodes(s->hidden);
  s->hidden = nullptr;
  s->hidden_count = 0;
}

} // namespace

void hl_output(const CtHPoint *a, const CtHPoint *b, CtPrim prim, CtEdge edge, CtEdgeFlag flags) {
  HlState *s = hl_state;
  if (s->prim_geometry && s->primitive) s->primitive(prim);
  if (s->edge_geometry && s->edge) s->edge(prim, edge);
  if (flags != s->last_flags) {
    s->last_flags = flags;
    if (s->edge_flag) s->edge_flag(flags);
  }
  const CtHPoint ha = {a->x * a->w, a->y * a->w, a->z * a->w, a->w};
  const CtHPoint hb = {b->x * b->w, b->y * b->w, b->z * b->w, b->w};
  const CtHPoint *points[2] = {&ha, &hb};
  CtViewData data = {nullptr, points};
  if (s->strip_begin) s->strip_begin(0);
  if (s->view_data) s->view_data(CV_VIEW_DATA_OUTLINE | CV_VIEW_DATA_SCREEN_POINTS, 2, &data);
  if (s->strip_end) s->strip_end();
}

namespace {

/* The frame in the view it renders: prepares, runs the passes, draws. */
CtStatus render_frame(void) {
  HlState *s = hl_state;
  CtPref scene = CvPrimitiveListGet();
  if (!scene) return 0;
  CtStatus st;
  {
    FacetShare share;
    st = prepare_scene(scene, &s->scene);
  }
  if (!st && (*s->status_word & CV_STATUS_INTERRUPTED)) st = CV_STATUS_INTERRUPTED;
  if (!st && s->scene) st = hl_build();
  if (!st && s->scene && s->edge_count > 0) st = hl_crossings();
  if (!st && s->scene && s->edge_count > 0) st = hl_segments();
  if (st || !s->scene || s->edge_count == 0 || s->segment_count == 0) {
    cleanup();
    const CtStatus begin = image_begin();
    if (id_image_refused(begin)) return st | begin;
    return image_end(st);
  }
  const CtStatus begin = image_begin();
  if (id_image_refused(begin)) {
    cleanup();
    return begin;
  }
  output_hidden_edges();
  st = image_end(hl_visibility());
  cleanup();
  return st;
}

} // namespace

CtStatus hl_render(void) {
  HlState *s = hl_state;
  hl_fetch_driver();
  *s->status_word = 0;
  s->frame = 0;
  s->last_flags = 0;
  CtStatus r = CvViewEvaluate(nullptr);
  /* A window that holds no pixel draws nothing and begins no image. */
  if (s->window && vc_window_empty(s->window)) return r | CV_STATUS_WARNING_ARGUMENT;
  if (const CtStatus refused = id_lines_refused(CV_MODULE_HIDDEN)) return r | refused;
  if (s->set_mode) s->set_mode(1);
  if (!CvPrimitiveListGet()) return r;
  /* Only the pixels the driver draws are rendered: the primitives, their
   * faceting, clipping and both searches follow the window narrowed to
   * them, not the whole picture. */
  VcFrameView view{nullptr, nullptr};
  if (s->window) {
    const CtNat32 win[4] = {s->window[0], s->window[1], s->window[2], s->window[3]};
    if (const CtStatus made = vc_frame_view_begin(win, 1, true, &view)) return r | made;
    CvViewEvaluate(nullptr);
  }
  const CtStatus st = render_frame();
  vc_frame_view_end(&view);
  return st;
}
