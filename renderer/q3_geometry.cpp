/* q3_geometry.cpp - the geometry table, and lines, polylines and triangles
 * as kernel polylines and polygons. Every method combines the view's
 * current attribute set with the geometry's own, derives the current
 * values from it, fills the vertex arrays and hands the primitive it made
 * to the finishing step. Points and markers are accepted and draw
 * nothing; other types reach the renderer decomposed. */
#include <cstring>

#include "q3_vertices.h"

/* The attribute set and current values of a geometry, disposed with it. */
struct Q3GeometryScope {
  TQ3AttributeSet set = nullptr;
  ~Q3GeometryScope() {
    if (set) Q3Object_Dispose(set);
  }
};

static TQ3Status q3_begin(Q3RendererPrivate *record, TQ3ViewObject view, TQ3AttributeSet own,
                          Q3GeometryScope &scope) {
  scope.set = q3_geometry_set(view, own);
  if (!scope.set) return kQ3Failure;
  return q3_style_current_values(record->style_state, scope.set);
}

/* A polyline or polygon through vertices, each with its attribute set. */
static TQ3Status q3_submit_vertices(Q3RendererPrivate *record, TQ3ViewObject view,
                                    const TQ3Vertex3D *vertices, CtNat32 count, TQ3AttributeSet own,
                                    bool polygon, CtPrim *made) {
  Q3Vertices v;
  if (!q3_vertices_alloc(&v, count)) return kQ3Failure;
  Q3GeometryScope scope;
  TQ3Status status = q3_begin(record, view, own, scope);
  if (status != kQ3Success) {
    q3_vertices_free(&v);
    return status;
  }
  const Q3StyleState *style = record->style_state;
  for (CtNat32 k = 0; k < count; k++)
    q3_vertex_fill(&v, k, vertices[k].point, q3_values_of(&vertices[k].attributeSet, 1), style);
  if (v.normals) {
    /* A polygon's vertices without a normal take the plane's; a line's
     * take the first normal given. */
    CtFloat fallback[3] = {0, 0, 1};
    if (polygon) {
      q3_loop_normal(v.world, nullptr, count, fallback);
    } else {
      for (CtNat32 k = 0; k < count; k++)
        if (v.given_normal[k]) {
          memcpy(fallback, v.normal + 3 * k, sizeof fallback);
          break;
        }
    }
    for (CtNat32 k = 0; k < count; k++) q3_vertex_default_normal(&v, k, fallback);
  }
  if (style->orientation == kQ3OrientationStyleClockwise) q3_vertices_reverse(&v, count);
  CtProp props[4];
  CtData data[4];
  CtNat32 n = q3_vertex_properties(
      &v, q3_vertex_colours_read(record, view, count, v.colour, scope.set), props, data);
  CtPrim prim = polygon ? CvPrimitiveCreatePolygon(count, n, props, data)
                        : CvPrimitiveCreatePolyLine(count, n, props, data);
  status = q3_finish_primitive(record, view, prim, count, v.colour, scope.set);
  q3_vertices_free(&v);
  if (made) *made = status == kQ3Success ? prim : nullptr;
  return status;
}

static TQ3Status q3_submit_polyline_data(TQ3ViewObject view, void *instance_data,
                                         const TQ3Vertex3D *vertices, CtNat32 count,
                                         TQ3AttributeSet own) {
  Q3RendererPrivate *record = q3_private_of(instance_data);
  if (!record) return kQ3Failure;
  if (count < 2) return kQ3Success;
  return q3_submit_vertices(record, view, vertices, count, own, false, nullptr);
}

static TQ3Status q3_submit_line(TQ3ViewObject view, void *instance_data, TQ3GeometryObject line,
                                const void *public_data) {
  TQ3LineData data;
  if (public_data) {
    memcpy(&data, public_data, sizeof data);
    return q3_submit_polyline_data(view, instance_data, data.vertices, 2, data.lineAttributeSet);
  }
  if (Q3Line_GetData(line, &data) != kQ3Success) return kQ3Failure;
  TQ3Status status =
      q3_submit_polyline_data(view, instance_data, data.vertices, 2, data.lineAttributeSet);
  Q3Line_EmptyData(&data);
  return status;
}

static TQ3Status q3_submit_polyline(TQ3ViewObject view, void *instance_data,
                                    TQ3GeometryObject polyline, const void *public_data) {
  TQ3PolyLineData data;
  if (public_data) {
    memcpy(&data, public_data, sizeof data);
    return q3_submit_polyline_data(view, instance_data, data.vertices, data.numVertices,
                                   data.polyLineAttributeSet);
  }
  if (Q3PolyLine_GetData(polyline, &data) != kQ3Success) return kQ3Failure;
  TQ3Status status = q3_submit_polyline_data(view, instance_data, data.vertices, data.numVertices,
                                             data.polyLineAttributeSet);
  Q3PolyLine_EmptyData(&data);
  return status;
}

/* Turns the triangle's polygon to face the way its normal attribute says:
 * when the plane's normal points away from it, the first two vertices
 * change places and the plane is computed again. */
static void q3_face_normal_attribute(CtPrim prim, const TQ3Vector3D &normal) {
  CtData d;
  if (CvPrimitiveGetProperty(prim, CV_PROP_PRIM_POLYS, &d) != CV_STATUS_OK || !d.value.ptr) return;
  CtPoly poly = *(CtPoly *)d.value.ptr;
  if (!poly || CvPolygonResetProperty(prim, poly, CV_PROP_POLY_PLANE) != CV_STATUS_OK ||
      CvPolygonGetProperty(prim, poly, CV_PROP_POLY_PLANE, &d) != CV_STATUS_OK || !d.value.ptr)
    return;
  const CtFloat *plane = (const CtFloat *)d.value.ptr;
  if (plane[0] * normal.x + plane[1] * normal.y + plane[2] * normal.z >= 0.0f) return;
  if (CvPolygonGetProperty(prim, poly, CV_PROP_POLY_VREFS, &d) != CV_STATUS_OK || !d.value.ptr)
    return;
  /* The ring is held by its last reference. */
  CtVref last = *(CtVref *)d.value.ptr;
  if (!last || !last->next || last->next == last) return;
  CtVref first = last->next, second = first->next;
  void *item = first->item;
  first->item = second->item;
  second->item = item;
  CvPolygonResetProperty(prim, poly, CV_PROP_POLY_PLANE);
}

static TQ3Status q3_submit_triangle(TQ3ViewObject view, void *instance_data,
                                    TQ3GeometryObject triangle, const void *public_data) {
  Q3RendererPrivate *record = q3_private_of(instance_data);
  if (!record) return kQ3Failure;
  TQ3TriangleData data;
  bool own_data = !public_data;
  if (public_data)
    memcpy(&data, public_data, sizeof data);
  else if (Q3Triangle_GetData(triangle, &data) != kQ3Success)
    return kQ3Failure;
  CtPrim prim = nullptr;
  TQ3Status status =
      q3_submit_vertices(record, view, data.vertices, 3, data.triangleAttributeSet, true, &prim);
  TQ3AttributeSet own = data.triangleAttributeSet;
  const void *normal = own ? Q3XAttributeSet_GetPointer(own, kQ3AttributeTypeNormal) : nullptr;
  if (prim && normal) q3_face_normal_attribute(prim, *(const TQ3Vector3D *)normal);
  if (own_data) Q3Triangle_EmptyData(&data);
  return status;
}

static TQ3Status q3_submit_nothing(TQ3ViewObject, void *, TQ3GeometryObject, const void *) {
  return kQ3Success;
}

TQ3Status q3_submit_trimesh(TQ3ViewObject view, void *instance_data, TQ3GeometryObject trimesh,
                            const void *public_data);
TQ3Status q3_submit_mesh(TQ3ViewObject view, void *instance_data, TQ3GeometryObject mesh,
                         const void *public_data);

TQ3XFunctionPointer q3_geometry_methods(TQ3Int32 type) {
  switch (type) {
  case kQ3GeometryTypeLine: return (TQ3XFunctionPointer)q3_submit_line;
  case kQ3GeometryTypePolyLine: return (TQ3XFunctionPointer)q3_submit_polyline;
  case kQ3GeometryTypeTriangle: return (TQ3XFunctionPointer)q3_submit_triangle;
  case kQ3GeometryTypeTriMesh: return (TQ3XFunctionPointer)q3_submit_trimesh;
  case kQ3GeometryTypeMesh: return (TQ3XFunctionPointer)q3_submit_mesh;
  case kQ3GeometryTypePoint:
  case kQ3GeometryTypeMarker:
  case kQ3GeometryTypePixmapMarker: return (TQ3XFunctionPointer)q3_submit_nothing;
  default: return nullptr;
  }
}
