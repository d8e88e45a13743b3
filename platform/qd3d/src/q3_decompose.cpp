// Decomposition of the flat and polygonal geometry kinds: points, markers,
// lines, polylines, triangles, polygons, general polygons, triangle grids,
// triangle meshes and meshes. The curved kinds (box, cone, ellipsoid, NURBS
// curve) are tessellated in q3_tessellate.cpp.
#include "q3_decompose.h"

#include <cstring>

// Declared here because q3_decompose.h does not carry it. The signature must stay in step with the
// definition in q3_tessellate.cpp, or the program stops linking.
TQ3Status dc_tessellate(TQ3GeometryObject geometry, const TQ3SubdivisionStyleData &subdivision, Q3Decomposed &out);

// Frees two kinds of storage: the data records kept by dc_keep, with the attribute sets the pieces
// borrow from them, and the references handed to own(). Pieces copied out of the lists hold plain
// pointers, so code that needs a set after the record dies must take its own reference first.
Q3Decomposed::~Q3Decomposed() {
    for (auto &c : cleanups)
        c();
    for (TQ3Object o : held)
        Q3Object_Dispose(o);
}

// Takes over the caller's reference, so the caller must not dispose of it as well. Null passes
// straight through, which lets callers wrap a creation or merge that may have produced nothing.
TQ3Object Q3Decomposed::own(TQ3Object object) {
    if (object)
        held.push_back(object);
    return object;
}

// A non-null result carries a reference the caller must release or pass to own(). When just one
// side is given, the result is that same object and not a copy, so changing it would change the
// geometry's own set.
TQ3AttributeSet dc_merge_sets(TQ3AttributeSet parent, TQ3AttributeSet child) {
    if (!parent && !child)
        return nullptr;
    if (!parent)
        return Q3Shared_GetReference(child);
    if (!child)
        return Q3Shared_GetReference(parent);
    TQ3AttributeSet result = Q3AttributeSet_New();
    if (result)
        Q3AttributeSet_Inherit(parent, child, result);
    return result;
}

namespace {

// The data record stays alive (its references too) until the record dies.
template <class D> D *dc_keep(Q3Decomposed &out, TQ3GeometryObject g, TQ3Status (*get)(TQ3GeometryObject, D *), TQ3Status (*empty)(D *)) {
    // Allocated on the heap because the pieces and the cleanup below hold pointers into the
    // record, which must stay put while the cleanups vector grows.
    auto *data = new D{};
    if (get(g, data) != kQ3Success) {
        delete data;
        return nullptr;
    }
    // Registered only once get has succeeded; a failed get is followed by a plain delete, without
    // calling empty on a record that was not filled.
    out.cleanups.push_back([data, empty] {
        empty(data);
        delete data;
    });
    return data;
}

// The triangulator sees bare positions, and the indices it answers pick the full vertices back
// out, so vertex attribute sets travel along. A square outline gives six indices, read here as
// triples at 0 and 3. All the triangles share the one set, which the record must already keep
// alive because nothing here takes a reference to it.
void dc_polygon(Q3Decomposed &out, const std::vector<TQ3Vertex3D> &verts, const std::vector<uint32_t> &counts, TQ3AttributeSet set) {
    std::vector<TQ3Point3D> pts(verts.size());
    for (size_t i = 0; i < verts.size(); ++i)
        pts[i] = verts[i].point;
    std::vector<uint32_t> tris = dc_triangulate(pts, counts);
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        out.triangles.push_back({{verts[tris[i]], verts[tris[i + 1]], verts[tris[i + 2]]}, set});
}

// Trimesh attribute values into one attribute set per element.
TQ3AttributeSet dc_trimesh_set(Q3Decomposed &out, const TQ3TriMeshAttributeData *types, TQ3Uns32 numTypes, TQ3Uns32 element) {
    // Null here means the element adds nothing of its own; dc_merge_sets then falls back to the
    // trimesh's set.
    if (!out.wantAttributes || numTypes == 0)
        return nullptr;
    TQ3AttributeSet set = nullptr;
    for (TQ3Uns32 t = 0; t < numTypes; ++t) {
        const TQ3TriMeshAttributeData &a = types[t];
        // A missing use array means every element has a value for this type; with one, a zero
        // entry leaves this element out.
        if (!a.data || (a.attributeUseArray && !a.attributeUseArray[element]))
            continue;
        Q3Class *cls = nullptr;
        uint32_t size = q3_element_size(a.attributeType, &cls);
        if (size == 0)
            continue;
        // Created on the first value found, so an element without values stays null and costs no
        // object.
        if (!set)
            set = out.own(Q3AttributeSet_New());
        // Values lie packed one after another: with a size of 12, element 5 starts 60 bytes in.
        // The product is taken in size_t so a large array does not wrap at 32 bits.
        if (set)
            Q3AttributeSet_Add(set, a.attributeType, static_cast<const char *>(a.data) + size_t(size) * element);
    }
    return set;
}

TQ3Status dc_trimesh(TQ3GeometryObject g, Q3Decomposed &out) {
    TQ3TriMeshData *d = dc_keep<TQ3TriMeshData>(out, g, Q3TriMesh_GetData, Q3TriMesh_EmptyData);
    if (!d)
        return kQ3Failure;
    // One set per point, built once up front, so triangles that meet at a point share its set
    // instead of building it again for each corner.
    std::vector<TQ3AttributeSet> vsets(d->numPoints, nullptr);
    if (out.wantAttributes && d->numVertexAttributeTypes)
        for (TQ3Uns32 i = 0; i < d->numPoints; ++i)
            vsets[i] = dc_trimesh_set(out, d->vertexAttributeTypes, d->numVertexAttributeTypes, i);
    for (TQ3Uns32 t = 0; t < d->numTriangles; ++t) {
        Q3DecTriangle tri{};
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            TQ3Uns32 idx = d->triangles[t].pointIndices[k];
            // An index past the points drops just this triangle; the rest of the trimesh is still
            // decomposed and the call still succeeds.
            if (idx >= d->numPoints) {
                ok = false;
                break;
            }
            tri.v[k] = {d->points[idx], vsets[idx]};
        }
        if (!ok)
            continue;
        TQ3AttributeSet own = dc_trimesh_set(out, d->triangleAttributeTypes, d->numTriangleAttributeTypes, t);
        // The triangle's values override the trimesh's. The merge answers a further reference even
        // when it passes one of its inputs through, so the result needs its own entry in held.
        tri.set = out.wantAttributes ? out.own(dc_merge_sets(d->triMeshAttributeSet, own)) : nullptr;
        out.triangles.push_back(tri);
    }
    return kQ3Success;
}

// Each face's set inherits the mesh's own set, as a trimesh's triangles
// inherit the trimesh's.
TQ3Status dc_mesh(TQ3GeometryObject g, Q3Decomposed &out) {
    TQ3AttributeSet meshSet = nullptr;
    if (out.wantAttributes) {
        // The reference obtained here is handed to the record, so it outlives the faces that
        // inherit from it or share it.
        Q3Geometry_GetAttributeSet(g, &meshSet);
        out.own(meshSet);
    }
    TQ3MeshIterator fi{};
    for (TQ3MeshFace face = Q3Mesh_FirstMeshFace(g, &fi); face; face = Q3Mesh_NextMeshFace(&fi)) {
        TQ3AttributeSet faceSet = nullptr;
        if (out.wantAttributes) {
            TQ3AttributeSet own = nullptr;
            Q3Mesh_GetFaceAttributeSet(g, face, &own);
            faceSet = out.own(dc_merge_sets(meshSet, own));
            // The merge made a new set or took its own reference, so the one fetched from the face
            // can be released now.
            if (own)
                Q3Object_Dispose(own);
        }
        std::vector<TQ3Vertex3D> verts;
        std::vector<uint32_t> counts;
        TQ3MeshIterator ci{};
        // Vertices of all contours go into one list with a length per contour, in the order the
        // mesh gives them. dc_triangulate takes contour 0 as the outline, so that order matters.
        for (TQ3MeshContour c = Q3Mesh_FirstFaceContour(face, &ci); c; c = Q3Mesh_NextFaceContour(&ci)) {
            uint32_t n = 0;
            TQ3MeshIterator vi{};
            for (TQ3MeshVertex v = Q3Mesh_FirstContourVertex(c, &vi); v; v = Q3Mesh_NextContourVertex(&vi)) {
                TQ3Vertex3D vx{};
                Q3Mesh_GetVertexCoordinates(g, v, &vx.point);
                if (out.wantAttributes) {
                    TQ3AttributeSet vs = nullptr, cs = nullptr;
                    Q3Mesh_GetVertexAttributeSet(g, v, &vs);
                    Q3Mesh_GetCornerAttributeSet(g, v, face, &cs);
                    // The corner set is the child, so a value given for this vertex in this face
                    // wins over the vertex's general one. The same mesh vertex can therefore carry
                    // different sets in neighbouring faces.
                    vx.attributeSet = out.own(dc_merge_sets(vs, cs));
                    if (vs)
                        Q3Object_Dispose(vs);
                    if (cs)
                        Q3Object_Dispose(cs);
                }
                verts.push_back(vx);
                ++n;
            }
            counts.push_back(n);
        }
        dc_polygon(out, verts, counts, faceSet);
    }
    return kQ3Success;
}

} // namespace

TQ3Status dc_decompose(TQ3GeometryObject g, const TQ3SubdivisionStyleData &subdivision, Q3Decomposed &out) {
    switch (Q3Geometry_GetType(g)) {
    case kQ3GeometryTypePoint: {
        auto *d = dc_keep<TQ3PointData>(out, g, Q3Point_GetData, Q3Point_EmptyData);
        if (!d)
            return kQ3Failure;
        // The set is borrowed from the kept data record, so no reference is taken. It is attached
        // even when wantAttributes is false: that flag stops new sets being built, and does not
        // promise null sets.
        out.points.push_back({d->point, d->pointAttributeSet});
        return kQ3Success;
    }
    case kQ3GeometryTypeMarker: {
        auto *d = dc_keep<TQ3MarkerData>(out, g, Q3Marker_GetData, Q3Marker_EmptyData);
        if (!d)
            return kQ3Failure;
        out.points.push_back({d->location, d->markerAttributeSet});
        return kQ3Success;
    }
    case kQ3GeometryTypeLine: {
        auto *d = dc_keep<TQ3LineData>(out, g, Q3Line_GetData, Q3Line_EmptyData);
        if (!d)
            return kQ3Failure;
        out.polylines.push_back({{d->vertices[0], d->vertices[1]}, d->lineAttributeSet});
        return kQ3Success;
    }
    case kQ3GeometryTypePolyLine: {
        auto *d = dc_keep<TQ3PolyLineData>(out, g, Q3PolyLine_GetData, Q3PolyLine_EmptyData);
        if (!d)
            return kQ3Failure;
        // A polyline of fewer than two vertices has no segment; it succeeds and adds no piece.
        if (d->numVertices < 2)
            return kQ3Success;
        // Without segment sets the polyline stays one piece. With them it is split, since a piece
        // has room for a single set: four vertices become three two-vertex pieces.
        if (!d->segmentAttributeSet) {
            out.polylines.push_back({std::vector<TQ3Vertex3D>(d->vertices, d->vertices + d->numVertices), d->polyLineAttributeSet});
            return kQ3Success;
        }
        for (TQ3Uns32 i = 0; i + 1 < d->numVertices; ++i) {
            TQ3AttributeSet set = out.wantAttributes ? out.own(dc_merge_sets(d->polyLineAttributeSet, d->segmentAttributeSet[i])) : nullptr;
            out.polylines.push_back({{d->vertices[i], d->vertices[i + 1]}, set});
        }
        return kQ3Success;
    }
    case kQ3GeometryTypeTriangle: {
        auto *d = dc_keep<TQ3TriangleData>(out, g, Q3Triangle_GetData, Q3Triangle_EmptyData);
        if (!d)
            return kQ3Failure;
        out.triangles.push_back({{d->vertices[0], d->vertices[1], d->vertices[2]}, d->triangleAttributeSet});
        return kQ3Success;
    }
    case kQ3GeometryTypePolygon: {
        auto *d = dc_keep<TQ3PolygonData>(out, g, Q3Polygon_GetData, Q3Polygon_EmptyData);
        if (!d)
            return kQ3Failure;
        dc_polygon(out, std::vector<TQ3Vertex3D>(d->vertices, d->vertices + d->numVertices), {d->numVertices}, d->polygonAttributeSet);
        return kQ3Success;
    }
    case kQ3GeometryTypeGeneralPolygon: {
        auto *d = dc_keep<TQ3GeneralPolygonData>(out, g, Q3GeneralPolygon_GetData, Q3GeneralPolygon_EmptyData);
        if (!d)
            return kQ3Failure;
        std::vector<TQ3Vertex3D> verts;
        std::vector<uint32_t> counts;
        for (TQ3Uns32 c = 0; c < d->numContours; ++c) {
            // Contours are laid end to end. With lengths 4 and 3, the second contour's points have
            // indices 4 to 6.
            verts.insert(verts.end(), d->contours[c].vertices, d->contours[c].vertices + d->contours[c].numVertices);
            counts.push_back(d->contours[c].numVertices);
        }
        dc_polygon(out, verts, counts, d->generalPolygonAttributeSet);
        return kQ3Success;
    }
    case kQ3GeometryTypeTriGrid: {
        auto *d = dc_keep<TQ3TriGridData>(out, g, Q3TriGrid_GetData, Q3TriGrid_EmptyData);
        if (!d)
            return kQ3Failure;
        TQ3Uns32 rows = d->numRows, cols = d->numColumns;
        // Written as r + 1 < rows because the counts are unsigned: rows - 1 would wrap for an
        // empty grid.
        for (TQ3Uns32 r = 0; r + 1 < rows; ++r)
            for (TQ3Uns32 c = 0; c + 1 < cols; ++c) {
                const TQ3Vertex3D &a = d->vertices[r * cols + c], &b = d->vertices[r * cols + c + 1];
                const TQ3Vertex3D &cc = d->vertices[(r + 1) * cols + c], &dd = d->vertices[(r + 1) * cols + c + 1];
                // Two facets per cell, row by row. With 4 columns a row has 3 cells, so row 1,
                // column 2 gives 2 * (1 * 3 + 2) = 10, and the cell's triangles use facet sets 10
                // and 11.
                TQ3Uns32 facet = 2 * (r * (cols - 1) + c);
                TQ3AttributeSet s0 = d->triGridAttributeSet, s1 = d->triGridAttributeSet;
                if (d->facetAttributeSet && out.wantAttributes) {
                    s0 = out.own(dc_merge_sets(d->triGridAttributeSet, d->facetAttributeSet[facet]));
                    s1 = out.own(dc_merge_sets(d->triGridAttributeSet, d->facetAttributeSet[facet + 1]));
                }
                // Both triangles share the diagonal from b to cc and run the same way round, so
                // the cell's two halves face the same side. The first belongs to the even facet.
                out.triangles.push_back({{a, b, cc}, s0});
                out.triangles.push_back({{b, dd, cc}, s1});
            }
        return kQ3Success;
    }
    case kQ3GeometryTypeTriMesh:
        return dc_trimesh(g, out);
    case kQ3GeometryTypeMesh:
        return dc_mesh(g, out);
    case kQ3GeometryTypeBox:
    case kQ3GeometryTypeCone:
    case kQ3GeometryTypeEllipsoid:
    case kQ3GeometryTypeNURBCurve:
        return dc_tessellate(g, subdivision, out);
    default:
        q3_post(kQ3ErrorUnsupportedFunctionality);
        return kQ3Failure;
    }
}
