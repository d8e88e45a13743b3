/*
 * Fills vertex arrays, with an attribute set for each vertex when normals are given, and disposes
 * of those sets.
 */
#include "framework/VertexArrays.h"

#include "framework/DObject.h"

void FillVertices(TQ3Vertex3D* vertices, std::uint32_t count, const TQ3Point3D* points,
                  const TQ3Vector3D* normals) {
    // Every set pointer is null before the first set is made, so a release after a failure partway
    // can tell which ones exist.
    for (std::uint32_t i = 0; i < count; ++i) vertices[i] = {points[i], nullptr};
    if (normals == nullptr) return;
    VertexSetsRelease onFailure(vertices, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        vertices[i].attributeSet = Q3AttributeSet_New();
        DObject::CheckNil(vertices[i].attributeSet);
        CheckStatus(
            Q3AttributeSet_Add(vertices[i].attributeSet, kQ3AttributeTypeNormal, &normals[i]));
    }
    // All made: the caller releases them.
    onFailure.Cover(0);
}

void ReleaseVertexSets(TQ3Vertex3D* vertices, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (vertices[i].attributeSet != nullptr) Q3Object_Dispose(vertices[i].attributeSet);
        // Nulling the pointer keeps a second call from disposing of the set twice.
        vertices[i].attributeSet = nullptr;
    }
}

// Adds to existing sets and makes none, so the vertices must have been filled with normals first.
// The one value goes into all three channels.
void AddTransparency(TQ3Vertex3D* vertices, std::uint32_t count, float transparency) {
    const TQ3ColorRGB colour{transparency, transparency, transparency};
    for (std::uint32_t i = 0; i < count; ++i) {
        Q3AttributeSet_Add(vertices[i].attributeSet, kQ3AttributeTypeTransparencyColor, &colour);
    }
}
