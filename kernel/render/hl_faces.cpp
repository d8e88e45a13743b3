/* hl_faces.cpp - the first pass of a hidden-line frame: every prepared
 * primitive is projected, its polygons culled, its edges classed, and
 * three lists are built: faces (polygons facing the eye that can hide
 * lines), candidate edges (the lines to draw, each with its screen line
 * and a split list [0, 1]) and hidden edges (lines between two polygons
 * facing away, kept when the output asks for hidden lines).
 *
 * A primitive wholly inside the view is projected and divided by w at
 * once. One that reaches outside keeps its homogeneous positions while its
 * edges are cut by the six planes of the screen clip box (an edge cut at
 * either end gets two vertices of its own for its clipped end points) and
 * while polygons with a vertex behind the eye are clipped; only then is
 * everything divided by w. Screen positions hold (x/w, y/w, z/w, w). */
#include <math.h>

#include "core/pg_services.h"
#include "core/vc_cull.h"
#include "hl_vars.h"

namespace {

/* Calls fn on every block of a ring held by head and linked at offset. */
template <class Fn>
void each_in_ring(void *head, CtInt32 next_offset, Fn fn) {
  for (void *x = head; x;) {
    void *next = hl_ptr(x, next_offset);
    fn(x);
    if (next_offset < 0 || !next || next == head || next == x) break;
    x = next;
  }
}

bool finite_point(const CtHPoint &h) {
  return isfinite(h.x) && isfinite(h.y) && isfinite(h.z) && isfinite(h.w);
}

void divide(CtHPoint *h) {
  const CtFloat k = h->w != 0 ? 1.0f / h->w : 0.0f;
  h->x *= k;
  h->y *= k;
  h->z *= k;
}

struct Builder {
  HlState *s;
  /* Holder rule: the kernel's own (one call). */
  CtPrim prim;
  const HlOffsets *o;
  bool two_sided, polygons, partial;
  const CtDouble *S; /* screen-to-world */

  void plane(CtPoly p, CtFloat out[4]) const {
    if (o->poly_plane >= 0) {
      memcpy(out, (const unsigned char *)p + o->poly_plane, 4 * sizeof(CtFloat));
      return;
    }
    CtData d;
    memset(out, 0, 4 * sizeof(CtFloat));
    if (!CvPolygonGetProperty(prim, p, CV_PROP_POLY_PLANE, &d) && d.value.ptr)
      memcpy(out, d.value.ptr, 4 * sizeof(CtFloat));
  }

  /* The world plane mapped to screen space: row i of S dotted with it. */
  void screen_plane(const CtFloat w[4], CtDouble out[4]) const {
    for (int i = 0; i < 4; i++)
      out[i] = S[4 * i] * w[0] + S[4 * i + 1] * w[1] + S[4 * i + 2] * w[2] + S[4 * i + 3] * w[3];
  }

  bool front_facing(CtPoly p) const {
    CtFloat w[4];
    plane(p, w);
    return S[8] * w[0] + S[9] * w[1] + S[10] * w[2] + S[11] * w[3] < 0;
  }

  CtVref poly_ring(CtPoly p) const { return p ? (CtVref)hl_ptr(p, o->poly_vrefsclip) : nullptr; }

  /* Classes an edge; true for a candidate, whose flags then carry the
   * silhouette bit when it is one. */
  bool candidate(CtEdge e) const {
    const CtEdgeFlag flags = hl_edge_flags(o, e);
    const CtVref r0 = poly_ring((CtPoly)hl_ptr2(e, o->edge_polys, 0));
    const CtVref r1 = poly_ring((CtPoly)hl_ptr2(e, o->edge_polys, 1));
    const bool isolated = !r0 && !r1;
    const bool silhouette = isolated ? (flags & (0x200u | CV_EDGE_FLAG_BOUNDARY)) != 0
                                     : (flags & 0x200u) || (!r0 != !r1);
    const CtEdgeFlag marked = flags | (silhouette ? CV_EDGE_FLAG_SILHOUETTE : 0);
    if ((isolated && !two_sided) || !(marked & s->input_mask)) return false;
    hl_set_edge_flags(o, e, marked);
    return true;
  }

  CtStatus push(HlEdgeNode **list, CtInt32 *count, CtEdge e) const {
    HlEdgeNode *n = (HlEdgeNode *)hl_alloc(HL_POOL_EDGE_NODE);
    if (!n) return CV_STATUS_WARNING_MEMORY;
    *n = {*list, prim, e};
    *list = n;
    ++*count;
    return 0;
  }

  /* Edge data for an edge, with the split list [0, 1] for a candidate. */
  HlEdgeData *edge_data(CtEdge e, bool splits, CtInt32 clipped) const {
    HlEdgeData *d = (HlEdgeData *)hl_alloc(HL_POOL_EDGE_DATA);
    if (!d) return nullptr;
    *d = {0, 0, 0, nullptr, clipped, 0};
    hl_set_ptr(e, o->edge_hl, d);
    if (splits) {
      HlSplit *one = (HlSplit *)hl_alloc(HL_POOL_SPLIT);
      HlSplit *zero = one ? (HlSplit *)hl_alloc(HL_POOL_SPLIT) : nullptr;
      if (!zero) {
        hl_free(HL_POOL_SPLIT, one);
        return nullptr;
      }
      *one = {1.0f, nullptr};
      *zero = {0.0f, one};
      d->splits = zero;
    }
    return d;
  }

  /* Joins a classed edge to the candidate or the hidden list. */
  CtStatus collect(CtEdge e, CtEdgeFlag flags_as_read, bool is_candidate) const {
    if (is_candidate) return push(&s->edges, &s->edge_count, e);
    if ((s->output_mask & CV_EDGE_FLAG_HIDDEN) && (flags_as_read & s->input_mask))
      return push(&s->hidden, &s->hidden_count, e);
    return 0;
  }

  /* The polygon's first boundary edge that is not bridging, or null. */
  CtEdge boundary_edge(CtPoly p, int *side) const {
    CtEdge first = (CtEdge)hl_ptr(p, o->poly_edges);
    if (!first) return nullptr;
    CtPoly p0 = (CtPoly)hl_ptr2(first, o->edge_polys, 0);
    CtPoly p1 = (CtPoly)hl_ptr2(first, o->edge_polys, 1);
    *side = p0 == p ? 0 : 1;
    if (p0 == p && p1 == p) { /* the polygon's edges start at its first vertex */
      CtVref ring = (CtVref)hl_ptr(p, o->poly_vrefs);
      CtVref r = (CtVref)hl_ptr(first, o->edge_vrefs);
      *side = ring && r && r->item == ring->next->item ? 0 : 1;
    }
    CtEdge e = first;
    do {
      if (!(hl_edge_flags(o, e) & CV_EDGE_FLAG_BRIDGING)) return e;
      e = hl_next_around(o, p, e, side);
    } while (e && e != first);
    return nullptr;
  }

  /* Whether any edge around the polygon kept a clipped ring. */
  bool any_edge_kept(CtPoly p, CtEdge from, int side) const {
    CtEdge e = from;
    do {
      if (hl_edge_clip_ring(o, e)) return true;
      e = hl_next_around(o, p, e, &side);
    } while (e && e != from);
    return false;
  }

  CtStatus add_face(CtPoly p, CtVref ring, CtEdge boundary) const {
    HlFace *f = (HlFace *)hl_alloc(HL_POOL_FACE);
    if (!f) return CV_STATUS_WARNING_MEMORY;
    *f = {s->faces, prim, p, ring, ring, boundary, boundary, 0, 0, 0, 0};
    s->faces = f;
    s->face_count++;
    return 0;
  }

  /* The screen plane of a polygon turned to face the eye; false when the
   * polygon is seen edge-on (it then hides nothing). */
  CtStatus set_plane(CtPoly p, bool *is_face) const {
    CtFloat w[4];
    plane(p, w);
    CtDouble q[4];
    screen_plane(w, q);
    if (q[2] > 0) /* a back face of a two-sided primitive */
      for (CtDouble &v : q) v = -v;
    const CtDouble n = sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    HlPlane *h = (HlPlane *)hl_alloc(HL_POOL_PLANE);
    if (!h) return CV_STATUS_WARNING_MEMORY;
    const CtDouble k = n > 0 ? 1.0 / n : 0.0;
    *h = {(CtFloat)(q[0] * k), (CtFloat)(q[1] * k), (CtFloat)(q[2] * k), (CtFloat)(q[3] * k)};
    hl_free(HL_POOL_PLANE, hl_ptr(p, o->poly_hl));
    hl_set_ptr(p, o->poly_hl, h);
    *is_face = fabsf(h->c) >= 0.01f;
    return 0;
  }

  void project_vertices(bool divided) const {
    each_in_ring(hl_prim_ptr(prim, CV_PROP_PRIM_VERTS), o->vert_next, [&](void *v) {
      CtPoint world = {0, 0, 0};
      if (o->vert_world >= 0) memcpy(&world, (unsigned char *)v + o->vert_world, sizeof world);
      CtHPoint h = {0, 0, 0, 0};
      CvViewProjectWorldToScreen(&world, &h);
      if (divided) divide(&h);
      hl_set_screen(o, (CtVert)v, &h);
    });
  }

  void cull_polygons() const {
    each_in_ring(hl_prim_ptr(prim, CV_PROP_PRIM_POLYS), o->poly_next, [&](void *p) {
      CtVref own = (CtVref)hl_ptr(p, o->poly_vrefs);
      CtVref left = (CtVref)hl_ptr(p, o->poly_vrefsclip); /* by another renderer's frame */
      if (left && left != own) hl_drop_poly_ring(prim, o, left);
      hl_set_ptr(p, o->poly_vrefsclip, !polygons || front_facing((CtPoly)p) ? own : nullptr);
    });
  }

  /* Whether both ends of the edge lie at finite screen points: an edge
   * from a vertex with a NaN or infinite coordinate is left out (neither
   * drawn nor listed as hidden), as the polygons holding it hide nothing. */
  bool finite_ends(CtEdge e) const {
    CtVref r = (CtVref)hl_ptr(e, o->edge_vrefs);
    return !r || !r->next ||
           (finite_point(hl_screen(o, (CtVert)r->item)) &&
            finite_point(hl_screen(o, (CtVert)r->next->item)));
  }

  CtStatus unclipped_edges() const {
    CtStatus st = 0;
    each_in_ring(hl_prim_ptr(prim, CV_PROP_PRIM_EDGES), o->edge_next, [&](void *x) {
      CtEdge e = (CtEdge)x;
      if (st) return;
      if (!finite_ends(e)) {
        hl_set_ptr(e, o->edge_vrefsclip, nullptr);
        hl_set_ptr(e, o->edge_hl, nullptr);
        return;
      }
      const CtEdgeFlag read = hl_edge_flags(o, e);
      hl_set_ptr(e, o->edge_vrefsclip, hl_ptr(e, o->edge_vrefs));
      const bool is_candidate = candidate(e);
      HlEdgeData *d = edge_data(e, is_candidate, 0);
      if (!d) {
        st = CV_STATUS_WARNING_MEMORY;
        return;
      }
      CtHPoint a, b;
      if (hl_edge_ends(o, e, &a, &b)) hl_line(d, &a, &b);
      st = collect(e, read, is_candidate);
    });
    return st;
  }

  CtStatus unclipped_faces() const {
    CtStatus st = 0;
    each_in_ring(hl_prim_ptr(prim, CV_PROP_PRIM_POLYS), o->poly_next, [&](void *x) {
      CtPoly p = (CtPoly)x;
      if (st) return;
      const bool front = front_facing(p);
      if (!front && !two_sided) {
        hl_set_ptr(p, o->poly_vrefsclip, nullptr);
        return;
      }
      CtVref ring = (CtVref)hl_ptr(p, o->poly_vrefs);
      hl_set_ptr(p, o->poly_vrefsclip, ring);
      bool is_face = false;
      if ((st = set_plane(p, &is_face)) != 0) return;
      int side = 0;
      CtEdge boundary = boundary_edge(p, &side);
      if (is_face && ring && boundary) st = add_face(p, ring, boundary);
    });
    return st;
  }

  /* Cuts the homogeneous segment a-b by the six planes of the screen clip
   * box; false when it lies wholly outside one of them. */
  bool clip_segment(CtHPoint *a, CtHPoint *b, bool *cut) const {
    const CtFloat *box = s->clip_box;
    *cut = false;
    for (int k = 0; k < 6; k++) {
      auto value = [&](const CtHPoint &h) -> CtFloat {
        const CtFloat c[3] = {h.x, h.y, h.z};
        const CtFloat bound = box[k] * h.w;
        return (k & 1) ? bound - c[k / 2] : c[k / 2] - bound;
      };
      const CtFloat fa = value(*a), fb = value(*b);
      if (fa <= 0 || fb <= 0) *cut = true;
      if (fa < 0 && fb < 0) return false;
      if (fa < 0 || fb < 0) {
        CtHPoint *moved = fa < 0 ? a : b;
        const CtHPoint other = fa < 0 ? *b : *a;
        const CtFloat f = fa < 0 ? fa : fb, g = fa < 0 ? fb : fa;
        const CtFloat t = f / (f - g);
        moved->x += t * (other.x - moved->x);
        moved->y += t * (other.y - moved->y);
        moved->z += t * (other.z - moved->z);
        moved->w += t * (other.w - moved->w);
      }
    }
    return true;
  }

  /* Two vertices of the edge's own for its clipped end points. */
  CtStatus clip_ring(CtEdge e, CtHPoint a, CtHPoint b) const {
    divide(&a);
    divide(&b);
    CtVert va = CvVertexCreate(prim), vb = va ? CvVertexCreate(prim) : nullptr;
    CtVref ra = vb ? CvVertexReferenceCreate(va) : nullptr;
    CtVref rb = ra ? CvVertexReferenceCreate(vb) : nullptr;
    if (!rb) {
      if (ra) CvGenericReferenceDestroy(ra, nullptr);
      if (vb) pg_vertex_destroy(prim, vb);
      if (va) pg_vertex_destroy(prim, va);
      return CV_STATUS_WARNING_MEMORY;
    }
    hl_set_screen(o, va, &a);
    hl_set_screen(o, vb, &b);
    CvVertexReferenceAppend(ra, rb);
    hl_set_ptr(e, o->edge_vrefsclip, ra); /* ra's next is rb */
    return 0;
  }

  CtStatus clipped_edges() const {
    CtStatus st = 0;
    each_in_ring(hl_prim_ptr(prim, CV_PROP_PRIM_EDGES), o->edge_next, [&](void *x) {
      CtEdge e = (CtEdge)x;
      if (st) return;
      hl_set_ptr(e, o->edge_vrefsclip, nullptr);
      hl_set_ptr(e, o->edge_hl, nullptr);
      CtVref r = (CtVref)hl_ptr(e, o->edge_vrefs);
      if (!r || !r->next) return;
      CtHPoint a = hl_screen(o, (CtVert)r->item), b = hl_screen(o, (CtVert)r->next->item);
      if (!finite_point(a) || !finite_point(b)) return; /* left out, as above */
      bool cut = false;
      if (!clip_segment(&a, &b, &cut)) return; /* outside the view */
      const CtEdgeFlag read = hl_edge_flags(o, e);
      if (cut) {
        if ((st = clip_ring(e, a, b)) != 0) return;
      } else {
        hl_set_ptr(e, o->edge_vrefsclip, r);
      }
      const bool is_candidate = candidate(e);
      if (!edge_data(e, is_candidate, cut ? 1 : 0)) {
        st = CV_STATUS_WARNING_MEMORY;
        return;
      }
      st = collect(e, read, is_candidate);
    });
    return st;
  }

  /* Replaces a polygon reaching behind the eye by its clipped ring, whose
   * consecutive vertices become temporary edges around it; answers the
   * first of them (null when nothing is left). */
  CtStatus clip_polygon(CtPoly p, CtEdge *boundary) const {
    *boundary = nullptr;
    if (!vc_poly_clip(prim, p)) {
      hl_set_ptr(p, o->poly_vrefsclip, nullptr);
      return 0;
    }
    CtVref ring = (CtVref)hl_ptr(p, o->poly_vrefsclip);
    CtVref r = ring;
    do { /* the vertices made by clipping */
      CtVert v = (CtVert)r->item;
      if (o->vert_next >= 0 && !hl_ptr(v, o->vert_next)) {
        CtHPoint h = hl_screen(o, v);
        divide(&h);
        hl_set_screen(o, v, &h);
      }
      r = r->next;
    } while (r != ring);
    CtEdge first = nullptr, prev = nullptr;
    r = ring->next;
    do {
      CtEdge e = CvEdgeCreate(prim);
      if (!e) return CV_STATUS_WARNING_MEMORY;
      CtInt32 clip_count = 0; /* the clip edges are not counted */
      if (CtStatus st = push(&s->clip_edges, &clip_count, e)) {
        pg_edge_destroy(prim, e);
        return st;
      }
      hl_set_ptr(e, o->edge_vrefs, r);
      hl_set_ptr(e, o->edge_vrefsclip, r);
      hl_set_edge_flags(o, e, 0);
      hl_set_ptr2(e, o->edge_polys, 0, p);
      hl_set_ptr2(e, o->edge_polys, 1, nullptr);
      hl_set_ptr2(e, o->edge_edges, 0, e);
      if (!edge_data(e, false, 1)) return CV_STATUS_WARNING_MEMORY;
      if (prev) {
        hl_set_ptr2(e, o->edge_edges, 0, first);
        hl_set_ptr2(prev, o->edge_edges, 0, e);
      } else {
        first = e;
      }
      prev = e;
      r = r->next;
    } while (r != ring->next);
    *boundary = first;
    return 0;
  }

  CtStatus clipped_faces() const {
    CtStatus st = 0;
    each_in_ring(hl_prim_ptr(prim, CV_PROP_PRIM_POLYS), o->poly_next, [&](void *x) {
      CtPoly p = (CtPoly)x;
      if (st) return;
      if (two_sided) hl_set_ptr(p, o->poly_vrefsclip, hl_ptr(p, o->poly_vrefs));
      CtVref ring = (CtVref)hl_ptr(p, o->poly_vrefsclip);
      if (!ring) return;
      int side = 0;
      CtEdge boundary = boundary_edge(p, &side);
      if (!boundary || !any_edge_kept(p, boundary, side)) {
        hl_set_ptr(p, o->poly_vrefsclip, nullptr);
        return;
      }
      bool behind = false;
      CtVref r = ring;
      do {
        behind = behind || hl_screen(o, (CtVert)r->item).w <= 0;
        r = r->next;
      } while (r != ring);
      if (behind) {
        if ((st = clip_polygon(p, &boundary)) != 0 || !boundary) return;
        ring = (CtVref)hl_ptr(p, o->poly_vrefsclip);
      }
      bool is_face = false;
      if ((st = set_plane(p, &is_face)) != 0) return;
      if (is_face) st = add_face(p, ring, boundary);
    });
    return st;
  }

  /* Divides the vertex ring by w and draws every kept edge's line. */
  void finish_clipped() const {
    each_in_ring(hl_prim_ptr(prim, CV_PROP_PRIM_VERTS), o->vert_next, [&](void *v) {
      CtHPoint h = hl_screen(o, (CtVert)v);
      divide(&h);
      hl_set_screen(o, (CtVert)v, &h);
    });
    each_in_ring(hl_prim_ptr(prim, CV_PROP_PRIM_EDGES), o->edge_next, [&](void *x) {
      HlEdgeData *d = hl_edge_data(o, (CtEdge)x);
      CtHPoint a, b;
      if (d && hl_edge_ends(o, (CtEdge)x, &a, &b)) hl_line(d, &a, &b);
    });
  }

  CtStatus run() const {
    if (!partial) {
      project_vertices(true);
      cull_polygons();
      CtStatus st = unclipped_edges();
      if (!st && polygons) st = unclipped_faces();
      return st;
    }
    project_vertices(false);
    cull_polygons();
    CtStatus st = clipped_edges();
    if (!st && polygons) st = clipped_faces();
    if (!st) finish_clipped();
    return st;
  }
};

} // namespace

CtStatus hl_build(void) {
  HlState *s = hl_state;
  if (!s->matrices || !s->clip_box) return 0;
  CtPref node = s->scene;
  do {
    node = CvPrimitiveReferenceGetNext(node);
    CtPrim prim = CvPrimitiveReferenceGetPrim(node);
    if (!prim) continue;
    CtBounds b = {0, 0, 0, 0, 0, 0};
    CtData d;
    if (!CvPrimitiveGetProperty(prim, CV_PROP_PRIM_BOUNDS, &d) && d.value.ptr)
      memcpy(&b, d.value.ptr, sizeof b);
    CtInt32 box[4];
    const CtClip clip = CvViewProjectBoundsToImage(&b, box);
    if (clip == CV_CLIP_OUTSIDE) continue;
    const HlOffsets *o = hl_offsets(prim);
    if (o->vert_screen < 0 || o->edge_hl < 0 || o->poly_hl < 0 || o->edge_vrefsclip < 0 ||
        o->poly_vrefsclip < 0)
      continue; /* preparation could not give it the fields a frame writes */
    const CtPrimFlag flags = CvPrimitiveGetFlags(prim);
    const CtPrimType type = flags & CV_PRIM_TYPE_MASK;
    const Builder builder = {s,
                             prim,
                             o,
                             (flags & CV_PRIM_FLAG_SIDED) != 0,
                             type == CV_PRIM_TYPE_POLY || type == CV_PRIM_TYPE_MESH,
                             clip == CV_CLIP_PARTIAL,
                             s->matrices + 16};
    if (CtStatus st = builder.run()) return st;
  } while (node != s->scene);
  for (HlEdgeNode *n = s->clip_edges; n; n = n->next) {
    const HlOffsets *o = hl_offsets(n->prim);
    HlEdgeData *d = hl_edge_data(o, n->edge);
    CtHPoint a, b;
    if (d && hl_edge_ends(o, n->edge, &a, &b)) hl_line(d, &a, &b);
  }
  return 0;
}
