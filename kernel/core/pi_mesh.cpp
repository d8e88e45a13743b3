/* pi_mesh.cpp - meshes of polygons with holes, and sets of polylines.
 *
 * Every vertex from 0 to the largest index is made and filled once; each
 * loop becomes a ring of references to them. A hole is bridged into its
 * outline at the nearest pair of points: the ring runs along the outline,
 * across to the hole, once around it, back across, and on, so that one
 * ring describes the polygon and the edge builder marks the two crossings
 * as one bridging edge. Degenerate polygons are dropped, the others kept.
 *
 * The counted entries refuse an index at or beyond the number of elements
 * of the value arrays instead of reading past them. */
#include "pg_services.h"
#include "mm_alloc.h"
#include "pi_internal.h"
#include "interp/ss_journ.h"

#define PI_UNCOUNTED 0xFFFFFFFFu

/* The nearest (outline, hole) pair of references; ties keep the first. */
static void pi_nearest_vrefs(const PiValues *v, CtVref outline, CtVref hole, CtVref *a, CtVref *h) {
  float best = 1e20f;
  *a = outline->next;
  *h = hole->next;
  CtVref o = outline->next;
  for (;;) {
    CtFloat p[3];
    memcpy(p, (unsigned char *)o->item + v->world, sizeof p);
    CtVref q = hole->next;
    for (;;) {
      CtFloat r[3];
      memcpy(r, (unsigned char *)q->item + v->world, sizeof r);
      float dx = p[0] - r[0], dy = p[1] - r[1], dz = p[2] - r[2];
      float d = dx * dx + dy * dy + dz * dz;
      if (d < best) {
        best = d;
        *a = o;
        *h = q;
      }
      if (q == hole) break;
      q = q->next;
    }
    if (o == outline) break;
    o = o->next;
  }
}

static bool pi_bridge(const PiValues *v, CtVref outline, CtVref hole) {
  CtVref a, h;
  pi_nearest_vrefs(v, outline, hole, &a, &h);
  CtVref c = CvVertexReferenceCreate((CtVert)a->item);
  CtVref d = c ? CvVertexReferenceCreate((CtVert)h->item) : nullptr;
  if (!d) {
    CvGenericReferenceDestroy(c, nullptr);
    CvGenericReferenceDestroy(hole, nullptr);
    return false;
  }
  c->next = a->next;
  d->next = h->next;
  a->next = d;
  h->next = c;
  return true;
}

/* A reference ring of one loop, consecutive repeats dropped; null for a
 * ring that ends with one reference. *error is set when memory runs out. */
static CtVref pi_loop_ring(const PiValues *v, const CtNat32 *idx, CtNat32 n, bool *error) {
  CtVref ring = nullptr;
  CtVert kept = nullptr;
  for (CtNat32 k = 0; k < n; k++) {
    CtVert vert = pi_state->table[idx[k]];
    if (kept && pi_same_point(v, kept, vert)) continue;
    CtVref ref = CvVertexReferenceCreate(vert);
    if (!ref) {
      CvGenericReferenceDestroy(ring, nullptr);
      *error = true;
      return nullptr;
    }
    ring = CvVertexReferenceAppend(ring, ref);
    kept = vert;
  }
  if (ring && ring->next == ring) {
    CvGenericReferenceDestroy(ring, nullptr);
    return nullptr;
  }
  return ring;
}

static bool pi_table_reserve(CtNat32 n) {
  if (n <= pi_state->table_size) return true;
  CtVert *t = (CtVert *)mm_realloc(pi_state->table, (size_t)n * sizeof(CtVert));
  if (!t) return false;
  pi_state->table = t;
  pi_state->table_size = n;
  return true;
}

static CtPrim pi_build_mesh(CtPrimType type, CtNat32 npolys, CtNat32 nloops[], CtNat32 nverts[],
                            CtNat32 indices[], CtNat32 nvalues, CtNat32 nprops, CtProp props[],
                            CtData values[]) {
  if (!pi_state || !npolys || !nprops || !nverts || !indices || !props || !values) return nullptr;
  bool lines = type == CV_PRIM_TYPE_POLY_LINE_SET;
  if (lines) nloops = nullptr;
  CtNat32 min_points = lines ? 1 : 2;

  /* Loops, holes, points and the quick refusal. */
  bool holes = false, usable = false;
  uint64_t nloop_total = 0;
  for (CtNat32 p = 0; p < npolys; p++) {
    CtNat32 nl = nloops ? nloops[p] : 1;
    if (nl > 1) holes = true;
    if (nl >= 1 && nverts[nloop_total] > min_points) usable = true;
    nloop_total += nl;
  }
  if (!usable) return nullptr;
  uint64_t npoints = 0;
  for (uint64_t l = 0; l < nloop_total; l++) npoints += nverts[l];
  if (npoints == 0) return nullptr;
  CtNat32 largest = 0;
  for (uint64_t k = 0; k < npoints; k++)
    if (indices[k] > largest) largest = indices[k];
  if (nvalues != PI_UNCOUNTED && largest >= nvalues) return nullptr;
  if (largest == 0xFFFFFFFFu || !pi_table_reserve(largest + 1)) return nullptr;
  CtNat32 nvertices = largest + 1;

  CtContents c = pi_contents_for(lines ? PI_POLYLINE_SET : PI_MESH, nprops, props);
  if (c && holes) {
    CtProp edges = CV_PROP_PRIM_EDGES;
    c = CvContentsUnion(c, 1, &edges);
  }
  if (!c) return nullptr;
  PiValues v;
  CtPrim prim = pi_prim_create(c, type, &v, nprops, props, values);
  if (!prim) return nullptr;

  /* Every vertex, referenced or not, in index order. */
  CtInt32 vnext = pg_offset(prim, CV_PROP_VERT_NEXT);
  bool error = false;
  CtVert last = nullptr;
  for (CtNat32 k = 0; k < nvertices; k++) {
    CtVert vert = CvVertexCreate(prim);
    if (!vert) {
      error = true;
      break;
    }
    pi_values_fill_at(&v, vert, k);
    pi_state->table[k] = vert;
    if (last)
      pg_set_ptr_at(last, vnext, vert);
    else
      pg_set_ptr(prim, prim->data, CV_PROP_PRIM_VERTS, vert);
    last = vert;
  }
  if (last) pg_set_ptr_at(last, vnext, pi_state->table[0]);

  CtInt32 vrefs = pg_offset(prim, CV_PROP_POLY_VREFS);
  CtInt32 pnext = pg_offset(prim, CV_PROP_POLY_NEXT);
  CtPoly first = nullptr, prev = nullptr;
  CtNat32 loop = 0;
  uint64_t at = 0; /* index of the current point in indices[] */
  for (CtNat32 p = 0; p < npolys && !error; p++) {
    CtNat32 nl = nloops ? nloops[p] : 1;
    if (nl == 0) continue;
    if (nverts[loop] <= 1) { /* step over the whole polygon */
      for (CtNat32 l = 0; l < nl; l++) at += nverts[loop++];
      continue;
    }
    CtPoly poly = CvPolygonCreate(prim);
    if (!poly) {
      error = true;
      break;
    }
    pg_polygon_reset_property(prim, poly, CV_PROP_POLY_PRIM);
    CtVref ring = nullptr;
    for (CtNat32 l = 0; l < nl; l++) {
      CtNat32 n = nverts[loop++];
      const CtNat32 *idx = indices + at;
      at += n;
      if (n <= 1 || error) continue;
      CtVref r = pi_loop_ring(&v, idx, n, &error);
      if (!r) continue;
      if (!ring)
        ring = r;
      else if (!pi_bridge(&v, ring, r))
        error = true;
    }
    if (ring) {
      pg_set_ptr_at(poly, vrefs, ring);
      pg_polygon_reset_property(prim, poly, CV_PROP_POLY_NVERTS);
    }
    if (error || !ring || pg_polygon_reset_property(prim, poly, CV_PROP_POLY_PLANE)) {
      pg_polygon_destroy(prim, poly);
      continue;
    }
    if (!first)
      pg_set_ptr(prim, prim->data, CV_PROP_PRIM_POLYS, poly), first = poly;
    else
      pg_set_ptr_at(prev, pnext, poly);
    prev = poly;
  }
  pi_values_close(&v);
  if (prev) pg_set_ptr_at(prev, pnext, first); /* close the polygon ring */
  if (error || !first) {
    CvPrimitiveDestroy(prim);
    return nullptr;
  }
  if (holes) pg_prim_reset_property(prim, CV_PROP_PRIM_EDGES);
  pg_prim_reset_property(prim, CV_PROP_PRIM_NPOLYS);
  pg_prim_reset_property(prim, CV_PROP_PRIM_NEDGES);
  pg_prim_reset_property(prim, CV_PROP_PRIM_NVERTS);
  pg_prim_reset_property(prim, CV_PROP_PRIM_BOUNDS);
  pg_polygon_reset_property(prim, nullptr, CV_PROP_POLY_AREA);
  pg_polygon_reset_property(prim, nullptr, CV_PROP_POLY_SQRT_AREA);
  pg_polygon_reset_property(prim, nullptr, CV_PROP_POLY_ANGLE);
  if (lines) prim->flags |= CV_PRIM_FLAG_OPEN;
  return prim;
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateMesh,
              (CtNat32 npolys, CtNat32 nloops[], CtNat32 nverts[], CtNat32 indices[],
               CtNat32 nprops, CtProp props[], CtData values[]),
              npolys, nloops, nverts, indices, nprops, props, values) {
  return pi_build_mesh(CV_PRIM_TYPE_MESH, npolys, nloops, nverts, indices, PI_UNCOUNTED, nprops,
                       props, values);
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreateMeshOld,
              (CtNat32 npolys, CtNat32 nverts[], CtNat32 indices[], CtNat32 nprops, CtProp props[],
               CtData values[]),
              npolys, nverts, indices, nprops, props, values) {
  return pi_build_mesh(CV_PRIM_TYPE_MESH, npolys, nullptr, nverts, indices, PI_UNCOUNTED, nprops,
                       props, values);
}

CtPrim CvPrimitiveCreateMeshCounted(CtNat32 npolys, CtNat32 nloops[], CtNat32 nverts[],
                                    CtNat32 indices[], CtNat32 nvalues, CtNat32 nprops,
                                    CtProp props[], CtData values[]) {
  if (nvalues == PI_UNCOUNTED) nvalues--; /* the count is always a bound here */
  return pi_build_mesh(CV_PRIM_TYPE_MESH, npolys, nloops, nverts, indices, nvalues, nprops, props,
                       values);
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreatePolyLineSet,
              (CtNat32 nlines, CtNat32 nverts[], CtNat32 indices[], CtNat32 nprops, CtProp props[],
               CtData values[]),
              nlines, nverts, indices, nprops, props, values) {
  return pi_build_mesh(CV_PRIM_TYPE_POLY_LINE_SET, nlines, nullptr, nverts, indices, PI_UNCOUNTED,
                       nprops, props, values);
}

CtPrim CvPrimitiveCreatePolyLineSetCounted(CtNat32 nlines, CtNat32 nverts[], CtNat32 indices[],
                                           CtNat32 nvalues, CtNat32 nprops, CtProp props[],
                                           CtData values[]) {
  if (nvalues == PI_UNCOUNTED) nvalues--;
  return pi_build_mesh(CV_PRIM_TYPE_POLY_LINE_SET, nlines, nullptr, nverts, indices, nvalues,
                       nprops, props, values);
}
