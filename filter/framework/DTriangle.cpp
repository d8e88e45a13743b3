/*
 * Fills three vertices on the stack, creates the triangle from them and releases their sets on
 * exit.
 */
#include "framework/DTriangle.h"

#include "framework/VertexArrays.h"

DTriangle::DTriangle(const TQ3Point3D* points, const TQ3Vector3D* normals) {
    CheckNil(points);
    TQ3TriangleData data{};
    FillVertices(data.vertices, 3, points, normals);
    VertexSetsRelease afterwards(data.vertices, 3);
    Adopt(Q3Triangle_New(&data));
}
