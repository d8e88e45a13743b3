/* wf_draw.cpp - the wireframe renderer's walk over the scene.
 *
 * Polygons, polylines, meshes and polyline sets are drawn directly: their
 * edge list when they carry one, else their polygon outlines. Everything
 * else (and anything with a transform) is expanded into polygons and the
 * results drawn one level deeper, then released at once, so at most one
 * chain of expansions is alive. With the bounds switch set, primitives met
 * at level 0 or below are drawn as their bounding boxes. A primitive whose
 * box lies wholly inside the view is projected and sent as segments
 * directly; one whose box reaches outside goes through the clipped path. */
#include <math.h>
#include <string.h>

#include "core/pg_services.h"
#include "core/vc_path.h"
#include "core/vc_window.h"
#include "core/xf_apply.h"
#include "image/id_driver.h"
#include "wf_vars.h"

namespace {

constexpr CtNat32 kLineData = CV_VIEW_DATA_OUTLINE | CV_VIEW_DATA_SCREEN_POINTS;

CtStatus interrupted(void) {
  WfState *s = wf_state;
  if (s->check_interrupt && s->check_interrupt() != 0) {
    *s->status_word |= CV_STATUS_INTERRUPTED;
    return CV_STATUS_INTERRUPTED;
  }
  return 0;
}

CtHPoint project(const CtFloat *p) {
  CtPoint world = {p[0], p[1], p[2]};
  CtHPoint h = {0, 0, 0, 0};
  CvViewProjectWorldToScreen(&world, &h);
  return h;
}

void send(const CtHPoint *a, const CtHPoint *b) {
  const CtHPoint *points[2] = {a, b};
  CtViewData data = {nullptr, points};
  if (wf_state->view_data) wf_state->view_data(kLineData, 2, &data);
}

void strip_begin(void) {
  if (wf_state->strip_begin) wf_state->strip_begin(0);
}
void strip_end(void) {
  if (wf_state->strip_end) wf_state->strip_end();
}
void announce(CtPrim prim) {
  if (wf_state->primitive) wf_state->primitive(prim);
}

/* The eight corners of a box, index 4 (x max) + 2 (y max) + (z max). */
void box_corners(const CtFloat b[6], CtHPoint out[8]) {
  for (int k = 0; k < 8; k++) {
    CtFloat p[3] = {b[(k & 4) ? 1 : 0], b[(k & 2) ? 3 : 2], b[(k & 1) ? 5 : 4]};
    out[k] = project(p);
  }
}

/* Whether any corner of the box lies behind the eye or outside the
 * screen clip box. */
bool box_needs_clipping(const CtFloat b[6]) {
  const CtFloat *clip = wf_state->clip_box;
  CtHPoint c[8];
  box_corners(b, c);
  for (const CtHPoint &h : c) {
    if (h.w <= 0) return true;
    if (!clip) continue;
    const CtFloat v[3] = {h.x / h.w, h.y / h.w, h.z / h.w};
    for (int a = 0; a < 3; a++)
      if (v[a] < clip[2 * a] || v[a] > clip[2 * a + 1]) return true;
  }
  return false;
}

/* One clipped path through all twelve edges of the box. */
void draw_box(const CtFloat b[6]) {
  static const int order[16] = {0, 1, 3, 2, 0, 4, 5, 7, 6, 4, 5, 1, 3, 7, 6, 2};
  CtHPoint c[8];
  box_corners(b, c);
  vc_path_begin();
  for (int k : order) vc_path_point4(&c[k]);
  vc_path_end();
}

const CtFloat *vertex_position(CtPrim prim, CtVert vert) {
  CtData d;
  if (!vert || CvVertexGetProperty(prim, vert, CV_PROP_VERT_WORLD, &d) || !d.value.ptr)
    return nullptr;
  return (const CtFloat *)d.value.ptr;
}

void *block_pointer(CtPrim prim, void *block, CtProp prop, int entity) {
  CtData d;
  CtStatus st = entity == 1   ? CvPolygonGetProperty(prim, (CtPoly)block, prop, &d)
                : entity == 2 ? CvEdgeGetProperty(prim, (CtEdge)block, prop, &d)
                              : CvPrimitiveGetProperty(prim, prop, &d);
  if (st || !d.value.ptr) return nullptr;
  return *(void **)d.value.ptr;
}

bool finite_point(const CtFloat *p) { return isfinite(p[0]) && isfinite(p[1]) && isfinite(p[2]); }
bool finite_point(const CtHPoint &h) {
  return isfinite(h.x) && isfinite(h.y) && isfinite(h.z) && isfinite(h.w);
}

/* Sends a run of points as one strip (unclipped) or one path (clipped). A
 * point with a NaN or infinite coordinate, given or projected, is left out
 * with the segments that reach it: it ends the strip or path, and the next
 * point starts a new one. */
struct Run {
  bool clip;
  bool open = false;
  bool broken = false; /* the last point was left out */
  CtHPoint previous = {0, 0, 0, 0};

  void begin(const CtFloat *p) {
    end();
    broken = false;
    if (!finite_point(p)) {
      broken = true;
      return;
    }
    if (clip) {
      vc_path_begin();
      CtPoint q = {p[0], p[1], p[2]};
      vc_path_point3(&q);
    } else {
      previous = project(p);
      if (!finite_point(previous)) {
        broken = true;
        return;
      }
      strip_begin();
    }
    open = true;
  }
  void to(const CtFloat *p) {
    if (broken || !open) {
      begin(p);
      return;
    }
    if (!finite_point(p)) {
      end();
      broken = true;
      return;
    }
    if (clip) {
      CtPoint q = {p[0], p[1], p[2]};
      vc_path_point3(&q);
    } else {
      CtHPoint h = project(p);
      if (!finite_point(h)) {
        end();
        broken = true;
        return;
      }
      send(&previous, &h);
      previous = h;
    }
  }
  void end() {
    if (!open) return;
    if (clip)
      vc_path_end();
    else
      strip_end();
    open = false;
  }
};

/* The edge list: a new strip wherever an edge does not start at the
 * vertex the last drawn edge ended on. */
void draw_edges(CtPrim prim, CtEdge first, bool clip) {
  announce(prim);
  Run run{clip, false};
  CtVert last_end = nullptr;
  for (CtEdge e = first; e;) {
    CtData d;
    CtNat32 flags = 0;
    if (!CvEdgeGetProperty(prim, e, CV_PROP_EDGE_FLAGS, &d) && d.value.ptr)
      memcpy(&flags, d.value.ptr, sizeof flags);
    CtVref r = (CtVref)block_pointer(prim, e, CV_PROP_EDGE_VREFS, 2);
    if (r && r->next && (!(flags & CV_EDGE_FLAG_BRIDGING) || wf_state->debug)) {
      CtVert a = (CtVert)r->item, b = (CtVert)r->next->item;
      const CtFloat *pa = vertex_position(prim, a), *pb = vertex_position(prim, b);
      if (pa && pb) {
        if (!run.open || a != last_end) {
          run.end();
          run.begin(pa);
        }
        run.to(pb);
        last_end = b;
      }
    }
    CtEdge next = (CtEdge)block_pointer(prim, e, CV_PROP_EDGE_NEXT, 2);
    if (next == first || next == e) break;
    e = next;
  }
  run.end();
}

void draw_outline(CtPrim prim, CtPoly poly, bool clip, bool closed) {
  CtVref ring = (CtVref)block_pointer(prim, poly, CV_PROP_POLY_VREFS, 1);
  if (!ring) return;
  announce(prim);
  Run run{clip, false};
  const CtFloat *first = nullptr;
  for (CtVref node = ring->next;; node = node->next) {
    const CtFloat *p = vertex_position(prim, (CtVert)node->item);
    if (p) {
      if (!first) {
        first = p;
        run.begin(p);
      } else {
        run.to(p);
      }
    }
    if (node == ring) break;
  }
  if (first && closed && ring->next != ring) run.to(first);
  run.end();
}

/* Draws a primitive that needs no expansion; false when it does. */
bool draw_direct(CtPrim prim, CtPrimFlag flags, bool clip) {
  CtPrimType type = flags & CV_PRIM_TYPE_MASK;
  bool single = type == CV_PRIM_TYPE_POLY || type == CV_PRIM_TYPE_POLY_LINE;
  bool many = type == CV_PRIM_TYPE_MESH || type == CV_PRIM_TYPE_POLY_LINE_SET;
  if ((flags & CV_PRIM_FLAG_TRANSFORM) || (!single && !many)) return false;
  CtEdge edges = (flags & CV_PRIM_FLAG_EDGES_BUILT)
                     ? (CtEdge)block_pointer(prim, nullptr, CV_PROP_PRIM_EDGES, 0)
                     : nullptr;
  if (edges) {
    draw_edges(prim, edges, clip);
    return true;
  }
  bool closed = !(flags & CV_PRIM_FLAG_OPEN);
  CtPoly first = (CtPoly)block_pointer(prim, nullptr, CV_PROP_PRIM_POLYS, 0);
  for (CtPoly p = first; p;) {
    draw_outline(prim, p, clip, closed);
    if (single) break;
    CtPoly next = (CtPoly)block_pointer(prim, p, CV_PROP_POLY_NEXT, 1);
    if (next == first || next == p) break;
    p = next;
  }
  return true;
}

CtStatus draw_list(CtPref list, bool clip, CtInt32 level) {
  WfState *s = wf_state;
  if (interrupted() || (*s->status_word & CV_STATUS_INTERRUPTED)) return CV_STATUS_INTERRUPTED;
  if (!list) return 0;
  CtStatus result = 0;
  CtPref node = CvGenericReferenceGetNext(list); /* the ring starts after its tail */
  for (;;) {
    CtPrim prim = (CtPrim)CvGenericReferenceGetItem(node);
    if (prim) {
      CtPrimFlag flags = CvPrimitiveGetFlags(prim);
      CtFloat box[6] = {0, 0, 0, 0, 0, 0};
      CtData d;
      if (!CvPrimitiveGetProperty(prim, CV_PROP_PRIM_BOUNDS, &d) && d.value.ptr)
        memcpy(box, d.value.ptr, sizeof box);
      if (flags & CV_PRIM_FLAG_TRANSFORM) {
        CtTransform t = (CtTransform)block_pointer(prim, nullptr, CV_PROP_PRIM_TRANSFORM, 0);
        CtBounds in, out;
        memcpy(&in, box, sizeof in);
        if (t && xf_own_bounds(&out, &in, t) == 0) memcpy(box, &out, sizeof box);
      }
      if (s->bounds && level <= 0) {
        draw_box(box);
      } else {
        bool prim_clip = clip && box_needs_clipping(box);
        if (!draw_direct(prim, flags, prim_clip) && level != 0) {
          CtPref e = CvPrimitiveExpand(prim, nullptr, CV_EXPAND_LINES);
          if (e) {
            result |= draw_list(e, clip, level - 1);
            CvPrimitiveReferenceRelease(e);
          }
        }
      }
      if (interrupted()) result = CV_STATUS_INTERRUPTED;
      if (result) break;
    }
    if (node == list) break;
    node = CvGenericReferenceGetNext(node);
  }
  return result;
}

} // namespace

CtStatus wf_render(void) {
  WfState *s = wf_state;
  wf_fetch_driver();
  *s->status_word = 0;
  CtStatus result = CvViewEvaluate(nullptr);
  /* A window that holds no pixel draws nothing and begins no image. */
  if (s->window && vc_window_empty(s->window)) return result | CV_STATUS_WARNING_ARGUMENT;
  if (const CtStatus refused = id_lines_refused(CV_MODULE_WIREFRAME)) return result | refused;
  if (s->set_mode) s->set_mode(1);
  if (s->image_begin && s->window) {
    /* An image the driver refuses is not drawn: the render answers that. */
    const CtStatus begin = s->image_begin((CtInt32)s->window[0], (CtInt32)s->window[1],
                                          (CtInt32)s->window[2], (CtInt32)s->window[3]);
    if (id_image_refused(begin)) return result | begin;
  }
  CtBounds scene;
  CvBoundsGet(&scene);
  CtFloat box[6] = {scene.xmin, scene.xmax, scene.ymin, scene.ymax, scene.zmin, scene.zmax};
  bool clip = box_needs_clipping(box);
  if (s->max_level != 0)
    result |= draw_list(CvPrimitiveListGet(), clip, s->max_level - 1);
  else if (s->bounds)
    draw_box(box);
  if (s->image_end) result = id_image_end_status(result, s->image_end());
  return result;
}
