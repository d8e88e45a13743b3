// Geometry objects copy their data and own references to the attribute
// sets named in it; GetData hands out copies with new references that
// EmptyData releases; bad data makes nothing.
#include "q3_test_support.h"

#include <vector>

namespace {

using GeometryTest = Q3Test;

// Follows one set's reference count through the triangle's whole life. The raw pointer `set` stays
// valid for the later comparisons because the triangle still holds the set after the caller has
// let go.
TEST_F(GeometryTest, DataIsCopiedInAndTheSetsAreHeld) {
    TQ3AttributeSet set = Q3AttributeSet_New();
    TQ3Vertex3D vertices[3] = {{{0, 0, 0}, set}, {{1, 0, 0}, nullptr}, {{0, 1, 0}, nullptr}};
    TQ3TriangleData data = {{vertices[0], vertices[1], vertices[2]}, set};
    TQ3GeometryObject triangle = Q3Triangle_New(&data);
    ASSERT_NE(triangle, nullptr);
    // One reference belongs to the caller, one comes from vertex 0 and one from the triangle's own
    // set field: 1 + 1 + 1 = 3.
    EXPECT_EQ(q3_ref_count(set), 3u) << "one reference per naming";
    Q3Object_Dispose(set); // the caller's own reference, as the filter does
    // Alters the caller's record after creation, so reading 1.0 back below proves that the
    // triangle kept its own vertices.
    data.vertices[1].point.x = 99.0f;

    TQ3TriangleData got{};
    ASSERT_EQ(Q3Triangle_GetData(triangle, &got), kQ3Success);
    EXPECT_EQ(got.vertices[1].point.x, 1.0f);
    EXPECT_EQ(got.triangleAttributeSet, set);
    // The triangle's two references plus two for the copy in `got`. EmptyData below gives back
    // exactly the copy's two, so leaving it out would leak the set.
    EXPECT_EQ(q3_ref_count(set), 4u) << "GetData hands out new references";
    ASSERT_EQ(Q3Triangle_EmptyData(&got), kQ3Success);
    EXPECT_EQ(q3_ref_count(set), 2u);

    TQ3AttributeSet own = nullptr;
    ASSERT_EQ(Q3Geometry_GetAttributeSet(triangle, &own), kQ3Success);
    EXPECT_EQ(own, set);
    Q3Object_Dispose(own);
    // Setting null drops the triangle-wide reference only; vertex 0 still names the set and keeps
    // it alive until the triangle goes.
    ASSERT_EQ(Q3Geometry_SetAttributeSet(triangle, nullptr), kQ3Success);
    // `own` still holds the old pointer value here, so finding null afterwards shows that the call
    // wrote the answer.
    ASSERT_EQ(Q3Geometry_GetAttributeSet(triangle, &own), kQ3Success);
    EXPECT_EQ(own, nullptr) << "no set is answered as null with success";
    EXPECT_EQ(Q3Geometry_GetType(triangle), kQ3GeometryTypeTriangle);
    Q3Object_Dispose(triangle); // frees the last reference of set too
}

// Each record below breaks one rule and is otherwise well formed, so a null result can be traced
// to that rule. The last creation call passes no record at all.
TEST_F(GeometryTest, BadDataMakesNothing) {
    TQ3AttributeSet notASet = Q3Set_New(); // a plain set is not an attribute set
    TQ3Vertex3D v[2] = {{{0, 0, 0}, nullptr}, {{1, 0, 0}, nullptr}};
    // A single vertex gives a polyline no segment, just as the two vertices of the next record
    // enclose no polygon.
    TQ3PolyLineData oneVertex = {1, v, nullptr, nullptr};
    TQ3PolygonData twoVertices = {2, v, nullptr};
    TQ3LineData wrongSet = {{v[0], v[1]}, notASet};
    // A grid with only one line of vertices in one direction has no cell to split into triangles.
    TQ3TriGridData thinGrid = {1, 2, v, nullptr, nullptr};
    TQ3RationalPoint4D cps[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}};
    // The count is right, order 3 + 3 points = 6 knots, so the step down from 1 to 0.5 is what
    // gets the curve refused.
    float badKnots[6] = {0, 0, 1, 0.5f, 1, 1};
    TQ3NURBCurveData decreasingKnots = {3, 3, cps, badKnots, nullptr};
    // With three points the valid indices are 0 to 2, so 5 points past the array.
    TQ3TriMeshTriangleData outOfRange = {{0, 1, 5}};
    TQ3Point3D points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Zeroing leaves the edge and attribute arrays absent, so the bad point index is the only
    // thing wrong with the mesh.
    TQ3TriMeshData trimesh{};
    trimesh.numTriangles = 1;
    trimesh.triangles = &outOfRange;
    trimesh.numPoints = 3;
    trimesh.points = points;
    // Counted after `notASet` is made and before the first attempt, so an object left over from a
    // half-finished creation would raise the later count.
    const uint32_t live = q3_live_objects();
    EXPECT_EQ(Q3PolyLine_New(&oneVertex), nullptr);
    EXPECT_EQ(Q3Polygon_New(&twoVertices), nullptr);
    EXPECT_EQ(Q3Line_New(&wrongSet), nullptr);
    EXPECT_EQ(Q3TriGrid_New(&thinGrid), nullptr);
    EXPECT_EQ(Q3NURBCurve_New(&decreasingKnots), nullptr);
    EXPECT_EQ(Q3TriMesh_New(&trimesh), nullptr);
    EXPECT_EQ(Q3Line_New(nullptr), nullptr);
    EXPECT_EQ(q3_live_objects(), live);
    EXPECT_EQ(q3_ref_count(notASet), 1u) << "a refused record leaves no reference behind";
    Q3Object_Dispose(notASet);
    // Reading empties the error queue, so the failures provoked on purpose do not stay pending.
    Q3Error_Get(nullptr);
}

// Checks that records of variable length are copied to their full depth: a long vertex array, then
// contours that each point to an array of their own.
TEST_F(GeometryTest, PolylinesAndGeneralPolygonsKeepEveryVertexAndContour) {
    std::vector<TQ3Vertex3D> many(1000);
    // Each x equals its index, so finding 999 in the last vertex shows that the copy reached the
    // end.
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {{float(i), 0, 0}, nullptr};
    TQ3PolyLineData poly = {TQ3Uns32(many.size()), many.data(), nullptr, nullptr};
    Q3Hold polyLine(Q3PolyLine_New(&poly));
    ASSERT_NE(polyLine.object, nullptr);
    TQ3PolyLineData gotPoly{};
    ASSERT_EQ(Q3PolyLine_GetData(polyLine, &gotPoly), kQ3Success);
    EXPECT_EQ(gotPoly.numVertices, 1000u);
    EXPECT_EQ(gotPoly.vertices[999].point.x, 999.0f);
    Q3PolyLine_EmptyData(&gotPoly);

    TQ3AttributeSet holeSet = Q3AttributeSet_New();
    TQ3Vertex3D outer[4] = {{{0, 0, 0}, nullptr}, {{4, 0, 0}, nullptr}, {{4, 4, 0}, nullptr}, {{0, 4, 0}, nullptr}};
    TQ3Vertex3D hole[3] = {{{1, 1, 0}, holeSet}, {{2, 1, 0}, nullptr}, {{1, 2, 0}, nullptr}};
    // The contours differ in length, 4 and 3, so a mix-up of counts or order would show.
    TQ3GeneralPolygonContourData contours[2] = {{4, outer}, {3, hole}};
    TQ3GeneralPolygonData data = {2, contours, kQ3GeneralPolygonShapeHintComplex, nullptr};
    Q3Hold polygon(Q3GeneralPolygon_New(&data));
    // The polygon's reference through `hole[0]` is now the only one, which is why the count is 1
    // once the copy in `got` has been emptied.
    Q3Object_Dispose(holeSet);
    ASSERT_NE(polygon.object, nullptr);
    TQ3GeneralPolygonData got{};
    ASSERT_EQ(Q3GeneralPolygon_GetData(polygon, &got), kQ3Success);
    ASSERT_EQ(got.numContours, 2u);
    EXPECT_EQ(got.contours[1].numVertices, 3u);
    EXPECT_EQ(got.contours[1].vertices[0].attributeSet, holeSet);
    EXPECT_EQ(got.shapeHint, kQ3GeneralPolygonShapeHintComplex);
    Q3GeneralPolygon_EmptyData(&got);
    EXPECT_EQ(q3_ref_count(holeSet), 1u);
}

// Covers attribute arrays whose elements are objects and therefore need reference counting, beside
// an array of plain vectors that does not.
TEST_F(GeometryTest, TriangleMeshAttributeArraysHonourUseArraysAndHoldShaders) {
    TQ3ShaderObject shader = Q3PhongIllumination_New();
    TQ3Point3D points[4] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, -1}};
    TQ3TriMeshTriangleData triangles[2] = {{{0, 1, 2}}, {{0, 2, 3}}};
    TQ3ShaderObject shaders[2] = {shader, nullptr};
    // One flag per triangle: element 0 is in use, element 1 is not and has a null shader. Only
    // element 0 adds a reference, so the count goes from 1 to 2.
    char use[2] = {1, 0};
    TQ3Vector3D normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
    TQ3TriMeshAttributeData triangleAttributes = {kQ3AttributeTypeSurfaceShader, shaders, use};
    // Without a use array all four normals count, one for each point.
    TQ3TriMeshAttributeData vertexAttributes = {kQ3AttributeTypeNormal, normals, nullptr};
    TQ3TriMeshData data{};
    data.numTriangles = 2;
    data.triangles = triangles;
    data.numTriangleAttributeTypes = 1;
    data.triangleAttributeTypes = &triangleAttributes;
    data.numPoints = 4;
    data.points = points;
    data.numVertexAttributeTypes = 1;
    data.vertexAttributeTypes = &vertexAttributes;
    // Marking the box empty asks for it to be worked out. The points reach x = 2, y = 3 and z =
    // -1, and the rest is 0, giving (0, 0, -1) to (2, 3, 0).
    data.bBox.isEmpty = kQ3True;
    Q3Hold mesh(Q3TriMesh_New(&data));
    ASSERT_NE(mesh.object, nullptr);
    EXPECT_EQ(q3_ref_count(shader), 2u) << "only the used element holds the shader";

    TQ3TriMeshData got{};
    ASSERT_EQ(Q3TriMesh_GetData(mesh, &got), kQ3Success);
    EXPECT_EQ(got.numTriangles, 2u);
    EXPECT_EQ(got.triangles[1].pointIndices[2], 3u);
    EXPECT_EQ(got.triangleAttributeTypes[0].attributeUseArray[1], 0);
    // `data` is untyped, so the cast must match the entry's attribute type: object pointers for a
    // surface shader, vectors for normals.
    EXPECT_EQ(static_cast<TQ3ShaderObject *>(got.triangleAttributeTypes[0].data)[0], shader);
    EXPECT_EQ(static_cast<TQ3Vector3D *>(got.vertexAttributeTypes[0].data)[3].x, 1.0f);
    EXPECT_EQ(got.bBox.isEmpty, kQ3False) << "an empty box is computed from the points";
    ExpectPointNear(got.bBox.min, 0, 0, -1);
    ExpectPointNear(got.bBox.max, 2, 3, 0);
    EXPECT_EQ(q3_ref_count(shader), 3u);
    Q3TriMesh_EmptyData(&got);
    EXPECT_EQ(q3_ref_count(shader), 2u);
    Q3Object_Dispose(shader);
}

// Builds a square with a triangular hole, then reads it back through the iterators, the corner
// sets and the vertex handles.
TEST_F(GeometryTest, MeshWalksFacesContoursAndVerticesInOrder) {
    Q3Hold mesh(Q3Mesh_New());
    TQ3AttributeSet cornerSet = Q3AttributeSet_New();
    TQ3MeshVertex v[7];
    // Points 0 to 3 outline the square and 4 to 6 the hole inside it, so `v + 4` below passes just
    // the last three handles.
    const TQ3Point3D at[7] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}};
    for (int i = 0; i < 7; ++i) {
        TQ3Vertex3D vertex = {at[i], nullptr};
        v[i] = Q3Mesh_VertexNew(mesh, &vertex);
        ASSERT_NE(v[i], nullptr);
    }
    TQ3MeshFace square = Q3Mesh_FaceNew(mesh, 4, v, nullptr);
    TQ3MeshFace hole = Q3Mesh_FaceNew(mesh, 3, v + 4, nullptr);
    ASSERT_NE(square, nullptr);
    // Turns the second face into a contour of the first. The face count falls from 2 to 1, and
    // `hole` must not be used as a face from here on.
    ASSERT_NE(Q3Mesh_FaceToContour(mesh, square, hole), nullptr);
    ASSERT_EQ(Q3Mesh_SetCornerAttributeSet(mesh, v[2], square, cornerSet), kQ3Success);
    // A corner is a vertex as seen from one face, so a vertex without a face does not identify
    // one.
    EXPECT_EQ(Q3Mesh_SetCornerAttributeSet(mesh, v[2], nullptr, cornerSet), kQ3Failure);
    Q3Object_Dispose(cornerSet);

    TQ3Uns32 faces = 0;
    Q3Mesh_GetNumFaces(mesh, &faces);
    EXPECT_EQ(faces, 1u) << "the hole face became a contour";
    std::vector<std::vector<TQ3Uns32>> walk;
    // The Next calls take nothing but the iterator, which therefore carries the whole position.
    // Each nested level needs its own, or an inner walk would overwrite the outer one's place.
    TQ3MeshIterator fi, ci, vi;
    for (TQ3MeshFace f = Q3Mesh_FirstMeshFace(mesh, &fi); f; f = Q3Mesh_NextMeshFace(&fi))
        for (TQ3MeshContour c = Q3Mesh_FirstFaceContour(f, &ci); c; c = Q3Mesh_NextFaceContour(&ci)) {
            walk.emplace_back();
            for (TQ3MeshVertex x = Q3Mesh_FirstContourVertex(c, &vi); x; x = Q3Mesh_NextContourVertex(&vi)) {
                // 99 is no valid index among seven vertices, so a failed lookup would spoil the
                // comparison instead of passing as 0.
                TQ3Uns32 index = 99;
                Q3Mesh_GetVertexIndex(mesh, x, &index);
                walk.back().push_back(index);
            }
        }
    // The outline comes first and the added contour second, each in the order its vertices were
    // given.
    EXPECT_EQ(walk, (std::vector<std::vector<TQ3Uns32>>{{0, 1, 2, 3}, {4, 5, 6}}));
    TQ3Point3D p;
    ASSERT_EQ(Q3Mesh_GetVertexCoordinates(mesh, v[5], &p), kQ3Success);
    ExpectPointNear(p, 2, 1, 0);
    TQ3AttributeSet corner = nullptr;
    ASSERT_EQ(Q3Mesh_GetCornerAttributeSet(mesh, v[2], square, &corner), kQ3Success);
    EXPECT_EQ(corner, cornerSet);
    Q3Object_Dispose(corner);
    // The set was given to `v[2]` alone. Another corner of the same face answers null with
    // success, replacing the old pointer in `corner`.
    ASSERT_EQ(Q3Mesh_GetCornerAttributeSet(mesh, v[1], square, &corner), kQ3Success);
    EXPECT_EQ(corner, nullptr);

    Q3Hold other(Q3Mesh_New());
    EXPECT_EQ(Q3Mesh_GetVertexCoordinates(other, v[0], &p), kQ3Failure) << "a vertex of another mesh";
    Q3Error_Get(nullptr);
}

TEST_F(GeometryTest, MarkersAndCurvesKeepTheirOwnCopies) {
    TQ3Uns8 bits[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    // Eight one-bit pixels fill one byte, so a row takes 1 byte and the eight rows match the eight
    // bytes of `bits`.
    TQ3MarkerData marker = {{1, 2, 3}, -3, -3, {bits, 8, 8, 1, kQ3EndianBig}, nullptr};
    Q3Hold m(Q3Marker_New(&marker));
    ASSERT_NE(m.object, nullptr);
    // Clears the caller's first row; 0x81 read back below comes from the marker's own image.
    bits[0] = 0;
    TQ3MarkerData got{};
    ASSERT_EQ(Q3Marker_GetData(m, &got), kQ3Success);
    EXPECT_EQ(got.bitmap.image[0], 0x81);
    EXPECT_EQ(got.xOffset, -3);
    Q3Marker_EmptyData(&got);
    TQ3Point3D moved = {4, 5, 6}, at{};
    Q3Marker_SetPosition(m, &moved);
    Q3Marker_GetPosition(m, &at);
    ExpectPointNear(at, 4, 5, 6);

    TQ3RationalPoint4D cps[3] = {{0, 0, 0, 1}, {1, 2, 0, 2}, {2, 0, 0, 1}};
    // Order 3 plus 3 points needs 6 knots, and these never decrease, so the curve is accepted.
    float knots[6] = {0, 0, 0, 1, 1, 1};
    TQ3NURBCurveData curve = {3, 3, cps, knots, nullptr};
    Q3Hold c(Q3NURBCurve_New(&curve));
    ASSERT_NE(c.object, nullptr);
    TQ3RationalPoint4D point{}, replacement = {5, 5, 5, 1};
    ASSERT_EQ(Q3NURBCurve_GetControlPoint(c, 1, &point), kQ3Success);
    EXPECT_EQ(point.w, 2.0f);
    ASSERT_EQ(Q3NURBCurve_SetControlPoint(c, 2, &replacement), kQ3Success);
    ASSERT_EQ(Q3NURBCurve_GetControlPoint(c, 2, &point), kQ3Success);
    EXPECT_EQ(point.x, 5.0f);
    // Three control points have indices 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(Q3NURBCurve_GetControlPoint(c, 3, &point), kQ3Failure);
    Q3Error_Get(nullptr);
}

TEST_F(GeometryTest, SolidsKeepTheirFramesAndFaceSets) {
    TQ3AttributeSet face = Q3AttributeSet_New();
    // Two of the six faces name the same set and are counted separately: the caller's reference
    // plus two makes 3.
    TQ3AttributeSet faces[6] = {face, nullptr, nullptr, nullptr, nullptr, face};
    TQ3BoxData box = {{0, 0, 0}, {0, 2, 0}, {0, 0, 3}, {4, 0, 0}, faces, nullptr};
    Q3Hold b(Q3Box_New(&box));
    ASSERT_NE(b.object, nullptr);
    EXPECT_EQ(q3_ref_count(face), 3u);
    Q3Object_Dispose(face);
    TQ3EllipsoidData ellipsoid = {{0, 0, 0}, {0, 0.5f, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, 0, 1, 0, 1, kQ3EndCapMaskInterior, nullptr, nullptr};
    Q3Hold e(Q3Ellipsoid_New(&ellipsoid));
    TQ3EllipsoidData gotE{};
    ASSERT_EQ(Q3Ellipsoid_GetData(e, &gotE), kQ3Success);
    EXPECT_EQ(gotE.caps, TQ3EndCap(kQ3EndCapMaskInterior));
    EXPECT_EQ(gotE.orientation.y, 0.5f);
    Q3Ellipsoid_EmptyData(&gotE);
    // The axes are sound and u runs from 0 to 1; only the v range, 0 to 2, is out of bounds.
    TQ3ConeData cone = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0, 1, 0, 2, kQ3EndCapNone, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(Q3Cone_New(&cone), nullptr) << "v beyond 1";
    Q3Error_Get(nullptr);
}

} // namespace
