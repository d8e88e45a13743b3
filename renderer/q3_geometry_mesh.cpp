/* q3_geometry_mesh.cpp - triangle meshes and meshes as kernel meshes.
 *
 * A triangle mesh keeps its points: each triangle fills the entries of its
 * three points from the point's attributes, then the triangle's, then the
 * mesh's, and a point shared by triangles keeps the last fill.
 *
 * A mesh's vertices are shared by the faces around them unless a face
 * corner would give the vertex other values (a corner attribute set of its
 * own, or another face colour): such a corner gets a kernel vertex of its
 * own, so every face keeps its values. The arrays have room for one extra
 * vertex per face corner. */
#include <cstdlib>
#include <cstring>
#include <utility>

#include "q3_vertices.h"

/* ---- Triangle meshes ---- */

/* Element index's value of an attribute type in per-element arrays; null
 * when the element does not have it. */
static const void *q3_element_value(const TQ3TriMeshAttributeData *types, TQ3Uns32 count,
                                    TQ3AttributeType type, TQ3Uns32 index, size_t size) {
  for (TQ3Uns32 k = 0; types && k < count; k++) {
    const TQ3TriMeshAttributeData &a = types[k];
    if (a.attributeType != type || !a.data) continue;
    if (a.attributeUseArray && !a.attributeUseArray[index]) return nullptr;
    return (const char *)a.data + index * size;
  }
  return nullptr;
}

/* The values of point d of triangle t: the point's, the triangle's, then
 * the mesh set's. */
static Q3VertexValues q3_trimesh_values(const TQ3TriMeshData &data, TQ3Uns32 d, const TQ3Uns32 *t,
                                        const Q3VertexValues &mesh) {
  struct Level {
    const TQ3TriMeshAttributeData *types;
    TQ3Uns32 count, index;
  } levels[2] = {{data.vertexAttributeTypes, data.numVertexAttributeTypes, d},
                 {data.triangleAttributeTypes, data.numTriangleAttributeTypes, t ? *t : 0}};
  int level_count = t ? 2 : 1;
  Q3VertexValues values = {};
  for (int k = 0; k < level_count; k++) {
    const Level &l = levels[k];
    if (!values.colour)
      values.colour = (const TQ3ColorRGB *)q3_element_value(
          l.types, l.count, kQ3AttributeTypeDiffuseColor, l.index, sizeof(TQ3ColorRGB));
    if (!values.normal)
      values.normal = (const TQ3Vector3D *)q3_element_value(
          l.types, l.count, kQ3AttributeTypeNormal, l.index, sizeof(TQ3Vector3D));
    if (!values.uv)
      values.uv = (const TQ3Param2D *)q3_element_value(l.types, l.count, kQ3AttributeTypeShadingUV,
                                                       l.index, sizeof(TQ3Param2D));
    if (!values.uv)
      values.uv = (const TQ3Param2D *)q3_element_value(l.types, l.count, kQ3AttributeTypeSurfaceUV,
                                                       l.index, sizeof(TQ3Param2D));
  }
  if (!values.colour) values.colour = mesh.colour;
  if (!values.normal) values.normal = mesh.normal;
  if (!values.uv) values.uv = mesh.uv;
  return values;
}

/* The face, loop and index arrays of a kernel mesh. */
struct Q3MeshArrays {
  CtNat32 *loops = nullptr;   /* per face */
  CtNat32 *counts = nullptr;  /* per loop */
  CtNat32 *indices = nullptr; /* per corner */
  bool alloc(size_t faces, size_t loops_total, size_t corners) {
    loops = (CtNat32 *)calloc(faces ? faces : 1, sizeof(CtNat32));
    counts = (CtNat32 *)calloc(loops_total ? loops_total : 1, sizeof(CtNat32));
    indices = (CtNat32 *)calloc(corners ? corners : 1, sizeof(CtNat32));
    return loops && counts && indices;
  }
  ~Q3MeshArrays() {
    free(loops);
    free(counts);
    free(indices);
  }
};

/* Each loop's corners in the other order. */
static void q3_reverse_loops(CtNat32 *indices, const CtNat32 *counts, CtNat32 loop_count) {
  for (CtNat32 l = 0; l < loop_count; l++) {
    for (CtNat32 i = 0, j = counts[l] ? counts[l] - 1 : 0; i < j; i++, j--)
      std::swap(indices[i], indices[j]);
    indices += counts[l];
  }
}

static TQ3Status q3_trimesh(Q3RendererPrivate *record, TQ3ViewObject view,
                            const TQ3TriMeshData &data) {
  const CtNat32 points = data.numPoints, triangles = data.numTriangles;
  if (triangles == 0 || points == 0) return kQ3Success;
  if (!data.points || !data.triangles) return kQ3Failure;
  for (CtNat32 t = 0; t < triangles; t++)
    for (TQ3Uns32 d : data.triangles[t].pointIndices)
      if (d >= points) return kQ3Failure;
  Q3Vertices v;
  Q3MeshArrays mesh;
  if (!q3_vertices_alloc(&v, points) || !mesh.alloc(triangles, triangles, (size_t)triangles * 3)) {
    q3_vertices_free(&v);
    return kQ3Failure;
  }
  TQ3AttributeSet set = q3_geometry_set(view, data.triMeshAttributeSet);
  TQ3Status status = set ? q3_style_current_values(record->style_state, set) : kQ3Failure;
  if (status != kQ3Success) {
    if (set) Q3Object_Dispose(set);
    q3_vertices_free(&v);
    return status;
  }
  const Q3StyleState *style = record->style_state;
  const Q3VertexValues mesh_values = q3_values_of(&set, 1);
  /* Points no triangle uses still get their place and the mesh's values. */
  for (CtNat32 d = 0; d < points; d++)
    q3_vertex_fill(&v, d, data.points[d], q3_trimesh_values(data, d, nullptr, mesh_values), style);
  for (CtNat32 t = 0; t < triangles; t++) {
    const TQ3Uns32 *p = data.triangles[t].pointIndices;
    CtFloat face[3];
    const CtNat32 corners[3] = {p[0], p[1], p[2]};
    q3_loop_normal(v.world, corners, 3, face);
    for (int k = 0; k < 3; k++) {
      mesh.indices[3 * t + k] = p[k];
      q3_vertex_fill(&v, p[k], data.points[p[k]], q3_trimesh_values(data, p[k], &t, mesh_values),
                     style);
      q3_vertex_default_normal(&v, p[k], face);
    }
    mesh.loops[t] = 1;
    mesh.counts[t] = 3;
  }
  if (style->orientation == kQ3OrientationStyleClockwise)
    q3_reverse_loops(mesh.indices, mesh.counts, triangles);
  CtProp props[4];
  CtData values[4];
  CtNat32 n = q3_vertex_properties(&v, q3_vertex_colours_read(record, view, points, v.colour, set),
                                   props, values);
  CtPrim prim = CvPrimitiveCreateMeshCounted(triangles, mesh.loops, mesh.counts, mesh.indices,
                                             points, n, props, values);
  status = q3_finish_primitive(record, view, prim, points, v.colour, set);
  Q3Object_Dispose(set);
  q3_vertices_free(&v);
  return status;
}

TQ3Status q3_submit_trimesh(TQ3ViewObject view, void *instance_data, TQ3GeometryObject trimesh,
                            const void *public_data) {
  Q3RendererPrivate *record = q3_private_of(instance_data);
  if (!record) return kQ3Failure;
  if (public_data) {
    TQ3TriMeshData data;
    memcpy(&data, public_data, sizeof data);
    return q3_trimesh(record, view, data);
  }
  TQ3TriMeshData data;
  if (Q3TriMesh_GetData(trimesh, &data) != kQ3Success) return kQ3Failure;
  TQ3Status status = q3_trimesh(record, view, data);
  Q3TriMesh_EmptyData(&data);
  return status;
}

/* ---- Meshes ---- */

/* Whether entries a and b of the arrays render alike. */
static bool q3_same_vertex(const Q3Vertices &v, CtNat32 a, CtNat32 b) {
  if (memcmp(v.colour + 3 * a, v.colour + 3 * b, 3 * sizeof(CtFloat)) != 0 ||
      memcmp(v.uv + 2 * a, v.uv + 2 * b, 2 * sizeof(CtFloat)) != 0 ||
      v.given_normal[a] != v.given_normal[b])
    return false;
  return !v.given_normal[a] || memcmp(v.normal + 3 * a, v.normal + 3 * b, 3 * sizeof(CtFloat)) == 0;
}

struct Q3MeshCounts {
  CtNat32 vertices = 0, faces = 0, loops = 0, corners = 0;
};

static Q3MeshCounts q3_mesh_counts(TQ3GeometryObject mesh) {
  Q3MeshCounts c;
  Q3Mesh_GetNumVertices(mesh, &c.vertices);
  TQ3MeshIterator fi, ci, vi;
  for (TQ3MeshFace f = Q3Mesh_FirstMeshFace(mesh, &fi); f; f = Q3Mesh_NextMeshFace(&fi)) {
    c.faces++;
    for (TQ3MeshContour k = Q3Mesh_FirstFaceContour(f, &ci); k; k = Q3Mesh_NextFaceContour(&ci)) {
      c.loops++;
      for (TQ3MeshVertex x = Q3Mesh_FirstContourVertex(k, &vi); x;
           x = Q3Mesh_NextContourVertex(&vi))
        c.corners++;
    }
  }
  return c;
}

/* The values of a mesh corner and whether the corner has its own set. */
static TQ3Status q3_mesh_corner(TQ3GeometryObject mesh, TQ3MeshFace face, TQ3MeshVertex vertex,
                                TQ3AttributeSet face_set, TQ3AttributeSet set, Q3Vertices &v,
                                CtNat32 entry, const CtFloat normal[3], const Q3StyleState *style) {
  TQ3AttributeSet corner = nullptr, own = nullptr;
  Q3Mesh_GetCornerAttributeSet(mesh, vertex, face, &corner);
  Q3Mesh_GetVertexAttributeSet(mesh, vertex, &own);
  TQ3Point3D position = {0, 0, 0};
  TQ3Status status = Q3Mesh_GetVertexCoordinates(mesh, vertex, &position);
  const TQ3AttributeSet sets[4] = {corner, own, face_set, set};
  q3_vertex_fill(&v, entry, position, q3_values_of(sets, 4), style);
  q3_vertex_default_normal(&v, entry, normal);
  if (corner) Q3Object_Dispose(corner);
  if (own) Q3Object_Dispose(own);
  return status;
}

static TQ3Status q3_mesh(Q3RendererPrivate *record, TQ3ViewObject view, TQ3GeometryObject mesh) {
  Q3MeshCounts c = q3_mesh_counts(mesh);
  if (c.faces == 0 || c.corners == 0) return kQ3Success;
  Q3Vertices v;
  Q3MeshArrays arrays;
  CtNat8 *filled = (CtNat8 *)calloc((size_t)c.vertices + c.corners, 1);
  if (!filled || !q3_vertices_alloc(&v, c.vertices + c.corners) ||
      !arrays.alloc(c.faces, c.loops, c.corners)) {
    free(filled);
    q3_vertices_free(&v);
    return kQ3Failure;
  }
  TQ3AttributeSet own = nullptr;
  Q3Geometry_GetAttributeSet(mesh, &own);
  TQ3AttributeSet set = q3_geometry_set(view, own);
  if (own) Q3Object_Dispose(own);
  TQ3Status status = set ? q3_style_current_values(record->style_state, set) : kQ3Failure;
  const Q3StyleState *style = record->style_state;
  /* Every vertex's position first: the face normals need them. */
  TQ3MeshIterator it;
  for (TQ3MeshVertex x = Q3Mesh_FirstMeshVertex(mesh, &it); x && status == kQ3Success;
       x = Q3Mesh_NextMeshVertex(&it)) {
    TQ3Uns32 index = 0;
    TQ3Point3D p = {0, 0, 0};
    if (Q3Mesh_GetVertexIndex(mesh, x, &index) != kQ3Success || index >= c.vertices ||
        Q3Mesh_GetVertexCoordinates(mesh, x, &p) != kQ3Success)
      status = kQ3Failure;
    else
      v.world[3 * index] = p.x, v.world[3 * index + 1] = p.y, v.world[3 * index + 2] = p.z;
  }
  CtNat32 face_index = 0, loop = 0, corner = 0, spare = c.vertices;
  TQ3MeshIterator fi, ci, vi;
  for (TQ3MeshFace f = Q3Mesh_FirstMeshFace(mesh, &fi); f && status == kQ3Success;
       f = Q3Mesh_NextMeshFace(&fi), face_index++) {
    /* The face's corners as mesh vertex indices, loop by loop. */
    const CtNat32 first_corner = corner, first_loop = loop;
    for (TQ3MeshContour k = Q3Mesh_FirstFaceContour(f, &ci); k; k = Q3Mesh_NextFaceContour(&ci)) {
      CtNat32 count = 0;
      for (TQ3MeshVertex x = Q3Mesh_FirstContourVertex(k, &vi); x;
           x = Q3Mesh_NextContourVertex(&vi)) {
        TQ3Uns32 index = 0;
        Q3Mesh_GetVertexIndex(mesh, x, &index);
        arrays.indices[corner++] = index < c.vertices ? index : 0;
        count++;
      }
      arrays.counts[loop++] = count;
    }
    arrays.loops[face_index] = loop - first_loop;
    CtFloat normal[3];
    q3_loop_normal(v.world, arrays.indices + first_corner, arrays.counts[first_loop], normal);
    TQ3AttributeSet face_set = nullptr;
    Q3Mesh_GetFaceAttributeSet(mesh, f, &face_set);
    /* Each corner's values: on the shared vertex while they agree with
     * what it holds, else on a vertex of the corner's own. */
    CtNat32 at = first_corner;
    for (TQ3MeshContour k = Q3Mesh_FirstFaceContour(f, &ci); k; k = Q3Mesh_NextFaceContour(&ci))
      for (TQ3MeshVertex x = Q3Mesh_FirstContourVertex(k, &vi); x && at < corner;
           x = Q3Mesh_NextContourVertex(&vi), at++) {
        CtNat32 index = arrays.indices[at];
        CtNat32 entry = filled[index] ? spare : index;
        if (q3_mesh_corner(mesh, f, x, face_set, set, v, entry, normal, style) != kQ3Success)
          status = kQ3Failure;
        if (entry == spare) {
          if (q3_same_vertex(v, index, spare)) continue;
          arrays.indices[at] = spare++;
        }
        filled[arrays.indices[at]] = 1;
      }
    if (face_set) Q3Object_Dispose(face_set);
  }
  /* Vertices no face uses take a used one's colour, so that they do not
   * count as colours of their own. */
  for (CtNat32 k = 0; k < c.vertices && status == kQ3Success; k++)
    if (!filled[k]) memcpy(v.colour + 3 * k, v.colour + 3 * arrays.indices[0], 3 * sizeof(CtFloat));
  CtPrim prim = nullptr;
  if (status == kQ3Success) {
    if (style->orientation == kQ3OrientationStyleClockwise)
      q3_reverse_loops(arrays.indices, arrays.counts, c.loops);
    CtProp props[4];
    CtData values[4];
    CtNat32 n = q3_vertex_properties(&v, q3_vertex_colours_read(record, view, spare, v.colour, set),
                                     props, values);
    prim = CvPrimitiveCreateMeshCounted(c.faces, arrays.loops, arrays.counts, arrays.indices, spare,
                                        n, props, values);
    status = q3_finish_primitive(record, view, prim, spare, v.colour, set);
  }
  if (set) Q3Object_Dispose(set);
  q3_vertices_free(&v);
  free(filled);
  return status;
}

TQ3Status q3_submit_mesh(TQ3ViewObject view, void *instance_data, TQ3GeometryObject mesh,
                         const void *) {
  Q3RendererPrivate *record = q3_private_of(instance_data);
  if (!record) return kQ3Failure;
  return q3_mesh(record, view, mesh);
}
