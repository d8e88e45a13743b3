/* pi_polygon.cpp - the single polygon and the single polyline.
 *
 * Every input vertex becomes a vertex of the primitive's ring; a point
 * equal to the last point kept gets no reference, so the polygon's ring
 * skips consecutive repeats (a last point equal to the first stays). */
#include "pg_services.h"
#include "pi_internal.h"
#include "ss_handle.h"
#include "interp/ss_journ.h"

static void pi_link_vertex(CtPrim prim, CtInt32 vnext, CtVert *first, CtVert *last, CtVert v) {
  if (*last)
    pg_set_ptr_at(*last, vnext, v);
  else {
    *first = v;
    pg_set_ptr(prim, prim->data, CV_PROP_PRIM_VERTS, v);
  }
  *last = v;
}

static void pi_reset_derived(CtPrim prim, CtPoly poly) {
  pg_prim_reset_property(prim, CV_PROP_PRIM_BOUNDS);
  pg_prim_reset_property(prim, CV_PROP_PRIM_NPOLYS);
  pg_prim_reset_property(prim, CV_PROP_PRIM_NEDGES);
  pg_prim_reset_property(prim, CV_PROP_PRIM_NVERTS);
  pg_polygon_reset_property(prim, nullptr, CV_PROP_POLY_NVERTS);
  pg_polygon_reset_own(prim, poly, CV_PROP_POLY_AREA);
  pg_polygon_reset_own(prim, poly, CV_PROP_POLY_SQRT_AREA);
  pg_polygon_reset_own(prim, poly, CV_PROP_POLY_ANGLE);
}

static CtPrim pi_build_polygon(CtPrimType type, CtNat32 nverts, CtNat32 nprops, CtProp props[],
                               CtData values[]) {
  if (!pi_state || nverts < 2 || !nprops || !props || !values) return nullptr;
  int kind = type == CV_PRIM_TYPE_POLY_LINE ? PI_POLYLINE : PI_POLYGON;
  CtContents c = pi_contents_for(kind, nprops, props);
  if (!c) return nullptr;
  PiValues v;
  CtPrim prim = pi_prim_create(c, type, &v, nprops, props, values);
  if (!prim) return nullptr;
  /* The primitive is made here: its polygon, vertices and ring are made,
   * set and joined without the checks a program's handles take. */
  CtPoly poly = pg_polygon_create_own(prim);
  bool ok = poly != nullptr;
  if (ok) {
    pg_set_ptr(prim, prim->data, CV_PROP_PRIM_POLYS, poly);
    pg_polygon_reset_own(prim, poly, CV_PROP_POLY_NEXT);
    pg_polygon_reset_own(prim, poly, CV_PROP_POLY_PRIM);
  }
  CtInt32 vnext = pg_offset(prim, CV_PROP_VERT_NEXT);
  CtInt32 vrefs = pg_offset(prim, CV_PROP_POLY_VREFS);
  CtVert first = nullptr, last = nullptr, kept = nullptr;
  CtVref ring = nullptr;
  for (CtNat32 k = 0; ok && k < nverts; k++) {
    CtVert vert = pg_vertex_create_own(prim);
    CtVref ref = vert ? ss_vertex_ref_create(vert) : nullptr;
    if (!ref) {
      if (vert) pg_vertex_destroy_own(prim, vert);
      ok = false;
      break;
    }
    pi_values_fill(&v, vert);
    pi_link_vertex(prim, vnext, &first, &last, vert);
    if (kept && pi_same_point(&v, kept, vert)) {
      ss_vertex_ref_destroy(ref, nullptr);
      continue;
    }
    ring = ss_gref_splice(ring, ref);
    pg_set_ptr_at(poly, vrefs, ring);
    kept = vert;
  }
  pi_values_close(&v);
  if (last) pg_set_ptr_at(last, vnext, first); /* close the vertex ring */
  if (!ok || !ring || ring->next == ring) {
    CvPrimitiveDestroy(prim);
    return nullptr;
  }
  if (pg_polygon_reset_own(prim, poly, CV_PROP_POLY_PLANE) && type != CV_PRIM_TYPE_POLY_LINE) {
    CvPrimitiveDestroy(prim);
    return nullptr;
  }
  pi_reset_derived(prim, poly);
  if (type == CV_PRIM_TYPE_POLY_LINE) prim->flags |= CV_PRIM_FLAG_OPEN;
  return prim;
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreatePolygon,
              (CtNat32 nverts, CtNat32 nprops, CtProp props[], CtData values[]), nverts, nprops,
              props, values) {
  return pi_build_polygon(CV_PRIM_TYPE_POLY, nverts, nprops, props, values);
}

SS_JOURNALLED(CtPrim, CvPrimitiveCreatePolyLine,
              (CtNat32 nverts, CtNat32 nprops, CtProp props[], CtData values[]), nverts, nprops,
              props, values) {
  if (nverts < 2) return nullptr;
  return pi_build_polygon(CV_PRIM_TYPE_POLY_LINE, nverts, nprops, props, values);
}
