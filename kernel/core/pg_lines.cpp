/* pg_lines.cpp - line expansion: every segment of a polyline becomes a
 * thin quad in screen space, half a pixel (and a little) to each side, so
 * that the raster renderers can scan-convert lines like polygons.
 *
 * The quad's corners are made in screen space and taken back to the world
 * through the current view, so the quads are valid only for that view. A
 * segment is cut at the near plane first: what lies behind it (up to the
 * eye's plane and beyond) is not drawn, what lies in front is. A segment
 * that projects to (almost) a point gives no quad, and neither does one
 * with a NaN or infinite end.
 *
 * The mesh takes the source's bounds, grown to hold every quad corner:
 * the raster renderers bucket a primitive by its bounds and destroy a
 * temporary one after the last row they cover, so a quad reaching past
 * them would be drawn from freed records. */
#include <math.h>

#include "pg_services.h"
#include "pg_expand.h"

#define PG_PROP_PRIM_MATERIAL 0x10Fu
#define PG_LINE_HALF_WIDTH 0.50005f

static CtContents pg_line_contents(void) {
  PgExpandState *s = &pg_state->expand;
  if (s->lines) return s->lines;
  CtProp props[13];
  CtNat32 n = 0;
  props[n++] = CV_PROP_PRIM_NEXT;
  props[n++] = CV_PROP_PRIM_POLYS;
  props[n++] = CV_PROP_PRIM_VERTS;
  props[n++] = CV_PROP_PRIM_BOUNDS;
  if (pg_desc(PG_PROP_PRIM_MATERIAL)) props[n++] = PG_PROP_PRIM_MATERIAL;
  props[n++] = CV_PROP_POLY_PRIM;
  props[n++] = CV_PROP_POLY_VREFS;
  props[n++] = CV_PROP_POLY_VREFSCLIP;
  props[n++] = CV_PROP_POLY_NEXT;
  props[n++] = CV_PROP_POLY_PLANE;
  props[n++] = CV_PROP_VERT_WORLD;
  props[n++] = CV_PROP_VERT_NEXT;
  props[n++] = CV_PROP_VERT_SCREEN;
  s->lines = CvContentsMatch(n, props);
  return s->lines;
}

/* The mesh being built: its rings' ends and the offsets it uses. */
typedef struct PgLineMesh {
  /* Holder rule: the kernel's own (one call). */
  CtPrim mesh;
  CtPoly last_poly;
  CtVert last_vert;
  CtInt32 poly_next, poly_vrefs, vert_next, vert_world;
  CtInt32 source_world; /* offset of the source vertices' world position */
  CtBounds corners;     /* of every quad corner made */
} PgLineMesh;

static void pg_link_poly(PgLineMesh *m, CtPoly poly) {
  CtPrim mesh = m->mesh;
  if (!m->last_poly) {
    pg_set_ptr(mesh, mesh->data, CV_PROP_PRIM_POLYS, poly);
    if (m->poly_next >= 0) pg_set_ptr_at(poly, m->poly_next, poly);
  } else if (m->poly_next >= 0) {
    void *first = pg_get_ptr_at(m->last_poly, m->poly_next);
    pg_set_ptr_at(m->last_poly, m->poly_next, poly);
    pg_set_ptr_at(poly, m->poly_next, first);
  }
  m->last_poly = poly;
}

static void pg_link_vert(PgLineMesh *m, CtVert vert) {
  CtPrim mesh = m->mesh;
  if (!m->last_vert) {
    pg_set_ptr(mesh, mesh->data, CV_PROP_PRIM_VERTS, vert);
    if (m->vert_next >= 0) pg_set_ptr_at(vert, m->vert_next, vert);
  } else if (m->vert_next >= 0) {
    void *first = pg_get_ptr_at(m->last_vert, m->vert_next);
    pg_set_ptr_at(m->last_vert, m->vert_next, vert);
    pg_set_ptr_at(vert, m->vert_next, first);
  }
  m->last_vert = vert;
}

static bool pg_finite(const CtHPoint &h) {
  return isfinite(h.x) && isfinite(h.y) && isfinite(h.z) && isfinite(h.w);
}

static bool pg_world_of(const PgLineMesh *m, CtVert v, CtHPoint *h) {
  CtPoint p;
  memcpy(&p, (unsigned char *)v + m->source_world, sizeof p);
  if (!isfinite(p.x) || !isfinite(p.y) || !isfinite(p.z)) return false;
  CvViewProjectWorldToScreen(&p, h);
  return pg_finite(*h);
}

/* The screen positions of the part of a segment that lies in front of the
 * near plane (depth 0 in the homogeneous screen space, where depth is
 * linear along the segment): a segment that crosses the plane, even one
 * that reaches behind the eye, is cut there and its front part drawn. False
 * when nothing lies in front, or an end has no finite position. */
static bool pg_segment_in_front(const PgLineMesh *m, CtVert pv, CtVert qv, CtHPoint *P,
                                CtHPoint *Q) {
  CtHPoint a, b;
  if (!pg_world_of(m, pv, &a) || !pg_world_of(m, qv, &b)) return false;
  if (a.z < 0.0f && b.z < 0.0f) return false;
  if (a.z < 0.0f || b.z < 0.0f) {
    CtHPoint &behind = a.z < 0.0f ? a : b;
    const CtHPoint &front = a.z < 0.0f ? b : a;
    const CtDouble t = (CtDouble)front.z / ((CtDouble)front.z - behind.z);
    behind.x = (CtFloat)(front.x + t * ((CtDouble)behind.x - front.x));
    behind.y = (CtFloat)(front.y + t * ((CtDouble)behind.y - front.y));
    behind.w = (CtFloat)(front.w + t * ((CtDouble)behind.w - front.w));
    behind.z = 0.0f;
  }
  if (!(fabsf(a.w) >= 1e-5f) || !(fabsf(b.w) >= 1e-5f)) return false;
  *P = {a.x / a.w, a.y / a.w, a.z / a.w, 1.0f};
  *Q = {b.x / b.w, b.y / b.w, b.z / b.w, 1.0f};
  return pg_finite(*P) && pg_finite(*Q);
}

/* One quad for the segment between two source vertices, or for the part
 * of it in front of the near plane. A segment with an end that is not
 * finite (a NaN or infinite point, or one too far to project) gives none:
 * its corners would be NaN. */
static CtStatus pg_line_quad(PgLineMesh *m, CtVert pv, CtVert qv) {
  CtHPoint P, Q;
  if (!pg_segment_in_front(m, pv, qv, &P, &Q)) return 0;
  CtPrim mesh = m->mesh;
  CtPoly poly = CvPolygonCreate(mesh);
  if (!poly) return CV_STATUS_WARNING_MEMORY;
  CtHPoint A = P, B = Q;
  if (fabsf(P.y - Q.y) < 1e-5f ? Q.x > P.x : Q.y > P.y) {
    A = Q;
    B = P;
  }
  CtFloat dx = A.x - B.x, dy = A.y - B.y;
  CtFloat len = sqrtf(dx * dx + dy * dy);
  if (len <= 1e-5f) {
    pg_polygon_destroy(mesh, poly);
    return 0;
  }
  CtFloat ox = dy * pg_state->expand.hx / len, oy = dx * pg_state->expand.hy / len;
  const CtHPoint corners[4] = {{B.x - ox, B.y + oy, B.z, B.w},
                               {A.x - ox, A.y + oy, A.z, A.w},
                               {A.x + ox, A.y - oy, A.z, A.w},
                               {B.x + ox, B.y - oy, B.z, B.w}};
  const CtHPoint *ends[4] = {&B, &A, &A, &B};
  CtVref ring = nullptr;
  for (int k = 0; k < 4; k++) {
    CtVert v = CvVertexCreate(mesh);
    CtVref ref = v ? CvVertexReferenceCreate(v) : nullptr;
    if (!ref) {
      if (v) pg_vertex_destroy(mesh, v);
      CvGenericReferenceDestroy(ring, nullptr);
      pg_polygon_destroy(mesh, poly);
      return CV_STATUS_WARNING_MEMORY;
    }
    ring = CvVertexReferenceAppend(ring, ref);
    pg_link_vert(m, v);
    CtPoint world;
    if (corners[k].w == 0.0f) {
      world = {ends[k]->x, ends[k]->y, ends[k]->z};
    } else {
      CtHPoint c = corners[k];
      CvViewProjectScreenToWorld(&c, &world);
    }
    if (m->vert_world >= 0) memcpy((unsigned char *)v + m->vert_world, &world, sizeof world);
    CtBounds &b = m->corners;
    b.xmin = fminf(b.xmin, world.x), b.xmax = fmaxf(b.xmax, world.x);
    b.ymin = fminf(b.ymin, world.y), b.ymax = fmaxf(b.ymax, world.y);
    b.zmin = fminf(b.zmin, world.z), b.zmax = fmaxf(b.zmax, world.z);
  }
  pg_set_ptr_at(poly, m->poly_vrefs, ring);
  pg_link_poly(m, poly);
  pg_polygon_reset_property(mesh, poly, CV_PROP_POLY_PRIM);
  pg_polygon_reset_property(mesh, poly, CV_PROP_POLY_PLANE);
  pg_polygon_reset_property(mesh, poly, CV_PROP_POLY_NVERTS);
  return 0;
}

typedef struct PgProjectContext {
  CtInt32 world, screen;
} PgProjectContext;

static CtStatus pg_project_vertex(CtPrim, void *vert, void *context) {
  const PgProjectContext *c = (const PgProjectContext *)context;
  unsigned char *v = (unsigned char *)vert;
  CtPoint p;
  memcpy(&p, v + c->world, sizeof p);
  CtHPoint h;
  CvViewProjectWorldToScreen(&p, &h);
  CtHPoint stored;
  if (!isfinite(p.x) || !isfinite(p.y) || !isfinite(p.z) || !pg_finite(h) || fabsf(h.w) < 1e-5f) {
    /* No screen position: the segments at this vertex make no quad
     * (the position stored by an earlier view must not stand in). */
    stored = {NAN, NAN, NAN, NAN};
  } else {
    stored = {h.x / h.w, h.y / h.w, h.z / h.w, 1.0f};
  }
  memcpy(v + c->screen, &stored, sizeof stored);
  return 0;
}

typedef struct PgSegmentContext {
  PgLineMesh *m;
  CtStatus status;
  CtInt32 poly_vrefs;
  bool open;
} PgSegmentContext;

static CtStatus pg_edge_segment(CtPrim prim, void *edge, void *context) {
  PgSegmentContext *c = (PgSegmentContext *)context;
  if (c->status) return 0;
  CtVref r = (CtVref)pg_get_ptr(prim, edge, CV_PROP_EDGE_VREFS);
  if (r && r->item && r->next->item) c->status = pg_line_quad(c->m, (CtVert)r->item, (CtVert)r->next->item);
  return 0;
}

static CtStatus pg_line_segments(CtPrim, void *poly, void *context) {
  PgSegmentContext *c = (PgSegmentContext *)context;
  CtVref ring = (CtVref)pg_get_ptr_at(poly, c->poly_vrefs);
  if (!ring || c->status) return 0;
  for (CtVref r = ring->next; r != ring && !c->status; r = r->next)
    c->status = pg_line_quad(c->m, (CtVert)r->item, (CtVert)r->next->item);
  if (!c->open && !c->status && ring->next != ring)
    c->status = pg_line_quad(c->m, (CtVert)ring->item, (CtVert)ring->next->item);
  return 0;
}

CtPref pg_expand_lines(CtPrim prim, CtContents contents, CtExpand flags) {
  if (!(flags & CV_EXPAND_POLYGONS)) return nullptr;
  if (!pg_get_ptr(prim, prim->data, CV_PROP_PRIM_VERTS)) return nullptr;
  if (pg_offset(prim, CV_PROP_VERT_WORLD) < 0) return nullptr;
  /* The half widths follow the current view's resolution, so the view is
   * evaluated before its resolution words are read. The words are fetched
   * again first: a view module started after the geometry module's last
   * update would leave the kept pointers null or stale. Without a view
   * there is no screen to lay quads in: the polyline stays as it is. */
  CvViewEvaluate(nullptr);
  pg_view_fetch();
  const CtNat32 *xres = pg_state->view_xres, *yres = pg_state->view_yres;
  if (!xres || !yres || !*xres || !*yres) return nullptr;
  pg_state->expand.hx = PG_LINE_HALF_WIDTH / (CtFloat)*xres;
  pg_state->expand.hy = PG_LINE_HALF_WIDTH / (CtFloat)*yres;
  /* The source keeps its vertices' screen positions. */
  if (pg_offset(prim, CV_PROP_VERT_SCREEN) < 0) {
    CtProp screen[] = {CV_PROP_VERT_SCREEN};
    CtContents c = CvContentsUnion(CvPrimitiveGetContents(prim), 1, screen);
    if (!c || pg_set_contents(prim, c) != 0 || pg_offset(prim, CV_PROP_VERT_SCREEN) < 0)
      return nullptr;
  }
  if (!contents) contents = pg_line_contents();
  if (!contents) return nullptr;
  CtPrim mesh = CvPrimitiveCreate(contents, CV_PRIM_TYPE_MESH);
  if (!mesh) return nullptr;
  CtPref list = CvPrimitiveReferenceCreate(mesh);
  if (!list) {
    CvPrimitiveDestroy(mesh);
    return nullptr;
  }
  CtData d;
  pg_set_flags(mesh, mesh->flags | CV_PRIM_FLAG_TEMPORARY);
  if (pg_desc(PG_PROP_PRIM_MATERIAL) && CvContentsFindOffset(contents, PG_PROP_PRIM_MATERIAL) >= 0) {
    void *material = pg_prim_pointer(prim, PG_PROP_PRIM_MATERIAL);
    if (material) pg_prim_set_pointer(mesh, PG_PROP_PRIM_MATERIAL, material);
  }
  if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_BOUNDS, &d) == 0 && d.value.ptr) {
    CtFloat box[6];
    memcpy(box, d.value.ptr, sizeof box);
    CvDataSetGenericPtr(&d, box);
    pg_prim_set_property(mesh, CV_PROP_PRIM_BOUNDS, &d);
  }
  PgProjectContext pc = {pg_offset(prim, CV_PROP_VERT_WORLD), pg_offset(prim, CV_PROP_VERT_SCREEN)};
  pg_ring_walk(prim, 3, pg_project_vertex, &pc);

  PgLineMesh m = {mesh,
                  nullptr,
                  nullptr,
                  pg_offset(mesh, CV_PROP_POLY_NEXT),
                  pg_offset(mesh, CV_PROP_POLY_VREFS),
                  pg_offset(mesh, CV_PROP_VERT_NEXT),
                  pg_offset(mesh, CV_PROP_VERT_WORLD),
                  pc.world,
                  {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY}};
  PgSegmentContext sc = {&m, 0, pg_offset(prim, CV_PROP_POLY_VREFS),
                         (prim->flags & CV_PRIM_FLAG_OPEN) != 0};
  if (m.poly_vrefs < 0) {
    sc.status = CV_STATUS_FAILED;
  } else if ((prim->flags & CV_PRIM_FLAG_EDGES_BUILT) && pg_offset(prim, CV_PROP_EDGE_VREFS) >= 0) {
    pg_ring_walk(prim, 2, pg_edge_segment, &sc);
  } else if (sc.poly_vrefs >= 0) {
    pg_ring_walk(prim, 1, pg_line_segments, &sc);
  }
  if (sc.status || !m.last_poly) {
    CvGenericReferenceSetItem(list, nullptr);
    CvPrimitiveDestroy(mesh);
    return list;
  }
  pg_prim_reset_property(mesh, CV_PROP_PRIM_NPOLYS);
  /* The copied bounds, grown to hold the quads. */
  CtBounds box = m.corners;
  if (CvPrimitiveGetProperty(mesh, CV_PROP_PRIM_BOUNDS, &d) == 0 && d.value.ptr) {
    CtBounds copied;
    memcpy(&copied, d.value.ptr, sizeof copied);
    pg_bounds_include(&box.xmin, &copied.xmin);
  }
  CvDataSetGenericPtr(&d, &box);
  pg_prim_set_property(mesh, CV_PROP_PRIM_BOUNDS, &d);
  return list;
}
