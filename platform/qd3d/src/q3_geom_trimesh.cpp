// Triangle-mesh geometry: indexed triangles with per-triangle, per-edge and
// per-vertex attribute arrays (each with an optional use array).
//
// Attribute arrays are copied value by value through the attribute value
// rules (shader references taken, custom elements duplicated), only for the
// elements the use array marks. An empty bounding box in the data is
// computed from the points.
#include "q3_geometry_record.h"

#include <cstdlib>
#include <cstring>

namespace {

void tm_attributes_out(TQ3TriMeshAttributeData *&arrays, uint32_t numArrays, uint32_t count) {
    if (arrays)
        for (uint32_t a = 0; a < numArrays; ++a) {
            TQ3TriMeshAttributeData &at = arrays[a];
            Q3Class *cls = nullptr;
            uint32_t size = q3_element_size(at.attributeType, &cls);
            if (at.data && (cls || at.attributeType == kQ3AttributeTypeSurfaceShader))
                for (uint32_t i = 0; i < count; ++i)
                    if (!at.attributeUseArray || at.attributeUseArray[i])
                        q3_value_delete(at.attributeType, cls, static_cast<char *>(at.data) + size_t(i) * size);
            std::free(at.data);
            std::free(at.attributeUseArray);
        }
    std::free(arrays);
    arrays = nullptr;
}

TQ3TriMeshAttributeData *tm_attributes_in(const TQ3TriMeshAttributeData *src, uint32_t numArrays, uint32_t count, bool *ok) {
    if (numArrays == 0)
        return nullptr;
    if (!src) {
        *ok = false;
        return nullptr;
    }
    auto *out = static_cast<TQ3TriMeshAttributeData *>(std::calloc(numArrays, sizeof(TQ3TriMeshAttributeData)));
    if (!out) {
        *ok = false;
        return nullptr;
    }
    for (uint32_t a = 0; a < numArrays && *ok; ++a) {
        Q3Class *cls = nullptr;
        uint32_t size = q3_element_size(src[a].attributeType, &cls);
        if ((size == 0 && !cls) || (count > 0 && !src[a].data)) {
            *ok = false;
            break;
        }
        out[a].attributeType = src[a].attributeType;
        out[a].attributeUseArray = static_cast<char *>(gm_bytes_in(src[a].attributeUseArray, src[a].attributeUseArray ? count : 0, ok));
        if (!*ok || count == 0 || size == 0)
            continue;
        out[a].data = std::calloc(count, size);
        if (!out[a].data) {
            *ok = false;
            break;
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (src[a].attributeUseArray && !src[a].attributeUseArray[i])
                continue;
            const char *from = static_cast<const char *>(src[a].data) + size_t(i) * size;
            char *to = static_cast<char *>(out[a].data) + size_t(i) * size;
            if (q3_value_duplicate(src[a].attributeType, cls, from, to, size) != kQ3Success) {
                // release the values copied so far in this array, then mark
                // the rest unused so the clean-up skips them
                for (uint32_t j = 0; j < i; ++j)
                    if (!src[a].attributeUseArray || src[a].attributeUseArray[j])
                        q3_value_delete(src[a].attributeType, cls, static_cast<char *>(out[a].data) + size_t(j) * size);
                std::free(out[a].data);
                out[a].data = nullptr;
                *ok = false;
                break;
            }
        }
    }
    if (!*ok)
        tm_attributes_out(out, numArrays, count);
    return out;
}

} // namespace

template <> struct Q3GeomTraits<TQ3TriMeshData> {
    static constexpr TQ3ObjectType type = kQ3GeometryTypeTriMesh;
    static constexpr TQ3AttributeSet TQ3TriMeshData::*slot = &TQ3TriMeshData::triMeshAttributeSet;
    static bool valid(const TQ3TriMeshData &src) {
        if ((src.numPoints && !src.points) || (src.numTriangles && !src.triangles) || (src.numEdges && !src.edges))
            return false;
        // A bounding box given is kept as it is: finite. (A point that is
        // not finite is left out by the passes, as of a computed box.)
        if (!src.bBox.isEmpty && !q3_finite(src.bBox.min, src.bBox.max))
            return false;
        for (uint32_t t = 0; t < src.numTriangles; ++t)
            for (uint32_t k = 0; k < 3; ++k)
                if (src.triangles[t].pointIndices[k] >= src.numPoints)
                    return false;
        for (uint32_t e = 0; e < src.numEdges; ++e)
            for (uint32_t k = 0; k < 2; ++k)
                if (src.edges[e].pointIndices[k] >= src.numPoints)
                    return false;
        return true;
    }
    static bool copy(const TQ3TriMeshData &src, TQ3TriMeshData &dst) {
        if (!valid(src))
            return false;
        bool ok = true;
        dst.numTriangles = src.numTriangles;
        dst.numEdges = src.numEdges;
        dst.numPoints = src.numPoints;
        dst.triangles = static_cast<TQ3TriMeshTriangleData *>(gm_bytes_in(src.triangles, sizeof(TQ3TriMeshTriangleData) * src.numTriangles, &ok));
        dst.edges = static_cast<TQ3TriMeshEdgeData *>(gm_bytes_in(src.edges, sizeof(TQ3TriMeshEdgeData) * src.numEdges, &ok));
        dst.points = static_cast<TQ3Point3D *>(gm_bytes_in(src.points, sizeof(TQ3Point3D) * src.numPoints, &ok));
        if (ok) {
            dst.triangleAttributeTypes = tm_attributes_in(src.triangleAttributeTypes, src.numTriangleAttributeTypes, src.numTriangles, &ok);
            dst.numTriangleAttributeTypes = ok ? src.numTriangleAttributeTypes : 0;
        }
        if (ok) {
            dst.edgeAttributeTypes = tm_attributes_in(src.edgeAttributeTypes, src.numEdgeAttributeTypes, src.numEdges, &ok);
            dst.numEdgeAttributeTypes = ok ? src.numEdgeAttributeTypes : 0;
        }
        if (ok) {
            dst.vertexAttributeTypes = tm_attributes_in(src.vertexAttributeTypes, src.numVertexAttributeTypes, src.numPoints, &ok);
            dst.numVertexAttributeTypes = ok ? src.numVertexAttributeTypes : 0;
        }
        if (ok)
            ok = gm_set_in(dst.triMeshAttributeSet, src.triMeshAttributeSet);
        if (!ok) {
            empty(dst);
            return false;
        }
        dst.bBox = src.bBox;
        if (src.bBox.isEmpty && src.numPoints > 0) {
            dst.bBox.min = dst.bBox.max = src.points[0];
            for (uint32_t i = 1; i < src.numPoints; ++i) {
                const TQ3Point3D &p = src.points[i];
                if (p.x < dst.bBox.min.x) dst.bBox.min.x = p.x;
                if (p.y < dst.bBox.min.y) dst.bBox.min.y = p.y;
                if (p.z < dst.bBox.min.z) dst.bBox.min.z = p.z;
                if (p.x > dst.bBox.max.x) dst.bBox.max.x = p.x;
                if (p.y > dst.bBox.max.y) dst.bBox.max.y = p.y;
                if (p.z > dst.bBox.max.z) dst.bBox.max.z = p.z;
            }
            dst.bBox.isEmpty = kQ3False;
        }
        return true;
    }
    static void empty(TQ3TriMeshData &d) {
        tm_attributes_out(d.triangleAttributeTypes, d.numTriangleAttributeTypes, d.numTriangles);
        tm_attributes_out(d.edgeAttributeTypes, d.numEdgeAttributeTypes, d.numEdges);
        tm_attributes_out(d.vertexAttributeTypes, d.numVertexAttributeTypes, d.numPoints);
        std::free(d.triangles);
        std::free(d.edges);
        std::free(d.points);
        q3_release(d.triMeshAttributeSet);
        std::memset(&d, 0, sizeof d);
    }
};

extern "C" {

Q3_GEOMETRY_ENTRIES(Q3TriMesh, TQ3TriMeshData)

} // extern "C"
