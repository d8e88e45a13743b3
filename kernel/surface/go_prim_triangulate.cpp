/* go_prim_triangulate.cpp - cutting every polygon of a polygon or mesh
 * primitive into triangles, and the execute that does it for the scene.
 *
 * Each polygon is laid into its own plane (origin at its first vertex,
 * u towards its second, v = normal x u), cut by the ring triangulation and
 * replaced by one new polygon per triangle; what could not be cut stays as
 * one polygon of the vertices left. A polygon whose triangles cannot all
 * be made is kept whole, and so are those not reached after it. */
#include "core/pg_services.h"
#include "core/ss_handle.h"
#include <cmath>
#include <cstring>

#include "core/mm_alloc.h"
#include "core/ss_diagn.h"
#include "go_mesh.h"
#include "go_msgs.h"
#include "go_triangulate.h"
#include "interp/ss_journ.h"

using go::ptr_at;
using go::set_ptr_at;

namespace {

/* One call's state: the primitive, its offsets, the new polygon ring. */
struct Run {
  /* Holder rule: the kernel's own (one call). */
  CtPrim prim;
  CtInt32 next, prev, vrefs, plane, nverts, world;
  CtPoly head, tail; /* the new ring, closed at the end */
  const CtFloat *source_plane;
  /* Holder rule: the kernel's own (one call). */
  CtVref rest; /* references of what was not cut */
  CtNat32 rest_count;
  bool failed;
};

const CtFloat *world(const Run &run, CtVert v) {
  return reinterpret_cast<const CtFloat *>(reinterpret_cast<const unsigned char *>(v) + run.world);
}

void append(Run &run, CtPoly p) {
  if (run.tail) {
    set_ptr_at(run.tail, run.next, p);
    if (run.prev >= 0) set_ptr_at(p, run.prev, run.tail);
  } else {
    run.head = p;
  }
  run.tail = p;
}

/* A new polygon on ring (a tail), in the plane of the one it came from. */
bool add_polygon(Run &run, CtVref ring, CtNat32 count) {
  CtPoly p = CvPolygonCreate(run.prim);
  if (!p) {
    CvVertexReferenceDestroy(run.prim, ring, CV_FALSE);
    return false;
  }
  set_ptr_at(p, run.vrefs, ring);
  std::memcpy(static_cast<unsigned char *>(static_cast<void *>(p)) + run.plane, run.source_plane,
              4 * sizeof(CtFloat));
  if (run.nverts >= 0) go::set_nat_at(p, run.nverts, count);
  append(run, p);
  return true;
}

/* Appends a reference to vertex v to *ring; false when memory runs out. */
bool add_reference(Run &run, CtVref *ring, CtPointer v) {
  CtVref r = CvVertexReferenceCreate(static_cast<CtVert>(v));
  if (!r) {
    CvVertexReferenceDestroy(run.prim, *ring, CV_FALSE);
    *ring = nullptr;
    return false;
  }
  *ring = CvVertexReferenceAppend(*ring, r);
  return true;
}

void on_triangle(void *context, CtPointer a, CtPointer b, CtPointer c) {
  Run &run = *static_cast<Run *>(context);
  if (run.failed) return;
  CtVref ring = nullptr;
  run.failed = !add_reference(run, &ring, a) || !add_reference(run, &ring, b) ||
               !add_reference(run, &ring, c) || !add_polygon(run, ring, 3);
}

void on_rest(void *context, CtPointer v) {
  Run &run = *static_cast<Run *>(context);
  if (run.failed) return;
  run.failed = !add_reference(run, &run.rest, v);
  run.rest_count++;
}

/* Drops every reference whose vertex repeats the one before it within
 * 1e-8 (the first reference is always kept); answers the count left. */
CtNat32 drop_repeats(Run &run, CtPoly poly) {
  CtVref tail = static_cast<CtVref>(ptr_at(poly, run.vrefs));
  if (!tail) return 0;
  CtVref first = tail->next, kept = first;
  CtNat32 n = 1;
  while (kept->next != first) {
    CtVref r = kept->next;
    const CtFloat *a = world(run, CvVertexReferenceGetVert(kept));
    const CtFloat *b = world(run, CvVertexReferenceGetVert(r));
    if (std::fabs(a[0] - b[0]) <= 1e-8f && std::fabs(a[1] - b[1]) <= 1e-8f &&
        std::fabs(a[2] - b[2]) <= 1e-8f) {
      kept->next = r->next;
      if (r == tail) tail = kept;
      r->next = r;
      CvVertexReferenceDestroy(run.prim, r, CV_FALSE);
    } else {
      kept = r;
      n++;
    }
  }
  set_ptr_at(poly, run.vrefs, tail);
  return n;
}

/* The polygon's corners as a ring of segments in its own plane. */
CtSegment lay_out(Run &run, CtPoly poly, CtNat32 n) {
  if (n > go_state->triangle_segment_capacity) {
    auto *grown = static_cast<CtSegmentRecord *>(
        mm_realloc(go_state->triangle_segments, n * sizeof(CtSegmentRecord)));
    if (!grown) return nullptr;
    go_state->triangle_segments = grown;
    go_state->triangle_segment_capacity = n;
  }
  CtSegmentRecord *s = go_state->triangle_segments;
  CtVref first = static_cast<CtVref>(ptr_at(poly, run.vrefs))->next;
  const CtFloat *o = world(run, CvVertexReferenceGetVert(first));
  const CtFloat *q = world(run, CvVertexReferenceGetVert(first->next));
  double u[3] = {(double)q[0] - o[0], (double)q[1] - o[1], (double)q[2] - o[2]};
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (double &x : u) x = lu > 0 ? x / lu : 0;
  const CtFloat *nn = run.source_plane;
  double v[3] = {nn[1] * u[2] - nn[2] * u[1], nn[2] * u[0] - nn[0] * u[2],
                 nn[0] * u[1] - nn[1] * u[0]};
  const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (double &x : v) x = lv > 0 ? x / lv : 0;
  CtVref r = first;
  for (CtNat32 k = 0; k < n; k++, r = r->next) {
    CtVert vert = CvVertexReferenceGetVert(r);
    const CtFloat *p = world(run, vert);
    const double d[3] = {(double)p[0] - o[0], (double)p[1] - o[1], (double)p[2] - o[2]};
    s[k] = CtSegmentRecord{d[0] * u[0] + d[1] * u[1] + d[2] * u[2],
                           d[0] * v[0] + d[1] * v[1] + d[2] * v[2], vert, &s[(k + 1) % n]};
  }
  return s;
}

/* Destroys the polygons appended after mark (null: all of them). */
void undo_since(Run &run, CtPoly mark) {
  CtPoly p = mark ? static_cast<CtPoly>(ptr_at(mark, run.next)) : run.head;
  while (p && run.tail != mark) {
    CtPoly next = p == run.tail ? nullptr : static_cast<CtPoly>(ptr_at(p, run.next));
    pg_polygon_destroy(run.prim, p);
    p = next;
    if (!p) break;
  }
  run.tail = mark;
  if (!mark) run.head = nullptr;
}

/* Cuts one polygon; *replaced says whether new polygons took its place.
 * 0; CV_STATUS_WARNING_FAILED when a rest was left (kept as one polygon,
 * or the polygon itself when it has fewer than three corners); or
 * CV_STATUS_ERROR_MEMORY with the polygon left whole. */
CtStatus cut_polygon(Run &run, CtPoly poly, bool *replaced) {
  *replaced = false;
  run.source_plane =
      reinterpret_cast<const CtFloat *>(static_cast<unsigned char *>((void *)poly) + run.plane);
  run.rest = nullptr;
  run.rest_count = 0;
  run.failed = false;
  const CtNat32 n = drop_repeats(run, poly);
  if (n < 3) return n ? CV_STATUS_WARNING_FAILED : 0;
  CtSegment ring = lay_out(run, poly, n);
  if (!ring) return CV_STATUS_ERROR_MEMORY;
  CtPoly mark = run.tail;
  const GoTriangleSink sink = {on_triangle, on_rest, &run};
  CtStatus status = go_triangulate_ring(ring, &sink);
  if (status == CV_STATUS_WARNING_FAILED && !run.failed) {
    CtVref rest = run.rest;
    run.rest = nullptr;
    run.failed = !add_polygon(run, rest, run.rest_count);
  }
  if (run.failed || status == CV_STATUS_ERROR_MEMORY) {
    CvVertexReferenceDestroy(run.prim, run.rest, CV_FALSE);
    undo_since(run, mark);
    return CV_STATUS_ERROR_MEMORY;
  }
  *replaced = true;
  return status;
}

/* Makes prim a mesh whose contents links and lays out its polygons. */
CtStatus prepare(CtPrim prim, bool *had_edges) {
  CtContents contents = CvPrimitiveGetContents(prim);
  CtProp needed[] = {CV_PROP_POLY_NEXT, CV_PROP_POLY_PLANE};
  CtContents wanted = CvContentsUnion(contents, 2, needed);
  if (!wanted) return go_out_of_memory();
  if (wanted != contents && (pg_set_contents(prim, wanted) & CV_STATUS_FAILED))
    return go_out_of_memory();
  CtPrimFlag flags = (CvPrimitiveGetFlags(prim) & ~CV_PRIM_TYPE_MASK) | CV_PRIM_TYPE_MESH;
  CtData d;
  CvDataSetGenericPtr(&d, &flags);
  pg_prim_set_property(prim, CV_PROP_PRIM_FLAGS, &d);
  *had_edges = false;
  if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_EDGES, &d) == 0 && d.value.ptr &&
      ptr_at(d.value.ptr, 0)) {
    pg_edge_destroy(prim, nullptr);
    CtEdge none = nullptr;
    CvDataSetGenericPtr(&d, &none);
    pg_prim_set_property(prim, CV_PROP_PRIM_EDGES, &d);
    *had_edges = true;
  }
  return 0;
}

CtPoly first_polygon(CtPrim prim) {
  CtData d;
  if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_POLYS, &d) || !d.value.ptr) return nullptr;
  return static_cast<CtPoly>(ptr_at(d.value.ptr, 0));
}

} // namespace

/* Journalled as one call: the polygons, vertex references and contents it
 * makes inside belong to the primitive, which a replay triangulates the
 * same way. */
static CtStatus go_prim_triangulate(CtPrim prim);

SS_JOURNALLED(CtStatus, CvPrimitiveTriangulate, (CtPrim prim, CtTriangulate mode), prim, mode) {
  (void)mode; /* one mode only */
  if (!go_state) return CV_STATUS_ERROR_NOT_INITIALISED;
  if (!prim) return 0;
  if (ss_handle_check(prim, SS_KIND_PRIM, "CvPrimitiveTriangulate"))
    return CV_STATUS_ERROR_ARGUMENT;
  if (CtStatus s = pg_frame_guard(prim, "CvPrimitiveTriangulate")) return s;
  return go_prim_triangulate(prim);
}

static CtStatus go_prim_triangulate(CtPrim prim) {
  const CtPrimType type = CvPrimitiveGetFlags(prim) & CV_PRIM_TYPE_MASK;
  if (type != CV_PRIM_TYPE_POLY && type != CV_PRIM_TYPE_MESH) return 0;
  bool had_edges = false;
  CtStatus status = prepare(prim, &had_edges);
  if (status) return status;
  const CtContents c = CvPrimitiveGetContents(prim);
  Run run = {};
  run.prim = prim;
  run.next = CvContentsFindOffset(c, CV_PROP_POLY_NEXT);
  run.prev = CvContentsFindOffset(c, CV_PROP_POLY_PREV);
  run.vrefs = CvContentsFindOffset(c, CV_PROP_POLY_VREFS);
  run.plane = CvContentsFindOffset(c, CV_PROP_POLY_PLANE);
  run.nverts = CvContentsFindOffset(c, CV_PROP_POLY_NVERTS);
  run.world = CvContentsFindOffset(c, CV_PROP_VERT_WORLD);
  if (run.vrefs < 0 || run.world < 0) return CV_STATUS_ERROR_ARGUMENT;

  /* Counted first: a destroyed polygon's block may come back as a new one. */
  CtPoly first = first_polygon(prim);
  CtNat32 count = 0;
  for (CtPoly p = first; p;) {
    count++;
    CtPoly next = static_cast<CtPoly>(ptr_at(p, run.next));
    if (next == first || next == p) break;
    p = next;
  }
  CtPoly p = first;
  CtNat32 kept = 0;
  for (CtNat32 k = 0; k < count; k++) {
    CtPoly next = static_cast<CtPoly>(ptr_at(p, run.next));
    bool replaced = false;
    const CtStatus s =
        status & CV_STATUS_NO_MEMORY ? CV_STATUS_ERROR_MEMORY : cut_polygon(run, p, &replaced);
    if (replaced)
      pg_polygon_destroy(prim, p);
    else
      append(run, p); /* kept as it is */
    if (s == CV_STATUS_WARNING_FAILED) kept++;
    status |= s;
    p = next;
  }
  if (run.tail) {
    set_ptr_at(run.tail, run.next, run.head);
    if (run.prev >= 0) set_ptr_at(run.head, run.prev, run.tail);
  }
  CtData d;
  CvDataSetGenericPtr(&d, &run.head);
  pg_prim_set_property(prim, CV_PROP_PRIM_POLYS, &d);
  pg_prim_reset_property(prim, CV_PROP_PRIM_NPOLYS);
  if (had_edges) pg_prim_reset_property(prim, CV_PROP_PRIM_EDGES);
  if (status & CV_STATUS_NO_MEMORY) return go_out_of_memory();
  if (!kept) return 0;
  ss_diag_begin(CV_SEVERITY_WARNING, GO_MSG_POLYGONS_KEPT, CV_MODULE_GEOPS);
  ss_diag_arg_nat(kept);
  ss_diag_post();
  return CV_STATUS_WARNING_FAILED;
}

CtStatus go_triangulate_scene(void) {
  CtPref list = CvPrimitiveListGet();
  if (!list) return CV_STATUS_FAILED;
  CtStatus status = 0;
  CtPref r = list;
  do {
    r = r->next;
    status |= go_prim_triangulate(CvPrimitiveReferenceGetPrim(r));
  } while (r != list);
  return status;
}
