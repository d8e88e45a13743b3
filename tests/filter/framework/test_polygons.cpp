// Lines, polylines, polygons, general polygons, triangle grids and triangles:
// their capacity, closing, normals and transparency.
#include <vector>

#include "Q3FrameworkTest.h"
#include "framework/DLineObject.h"
#include "framework/DPolyLine.h"
#include "framework/DPolygon.h"
#include "framework/DTriGrid.h"
#include "framework/DTriangle.h"
#include "framework/FailureCodes.h"

#include "q3_core.h"

namespace {

using Polygons = Q3FrameworkTest;

// The diffuse colour of a line's set, or -1 without a set.
float LineRed(const DLineObject& line) {
    TQ3LineData data{};
    // A failed read returns -2, so it can't be mistaken for a line without a colour.
    if (Q3Line_GetData(line.GetQ3Object(), &data) != kQ3Success) return -2.0f;
    float red = -1.0f;
    TQ3ColorRGB colour{};
    if (data.lineAttributeSet != nullptr &&
        Q3AttributeSet_Get(data.lineAttributeSet, kQ3AttributeTypeDiffuseColor, &colour) ==
            kQ3Success) {
        red = colour.r;
    }
    // Releases the references that GetData handed out; the red value has been copied by then.
    Q3Line_EmptyData(&data);
    return red;
}

TEST_F(Polygons, ALineHasAColourOnlyWhenRedIsNotNegative) {
    // A negative red means no attribute set at all, while 0 is a real colour. Black below is
    // therefore the boundary case, and it also covers the constructor that takes point pointers.
    const DLineObject none(KVector3D(0.0f, 0.0f, 0.0f), KVector3D(1.0f, 0.0f, 0.0f), -1.0f, -1.0f,
                           -1.0f);
    EXPECT_EQ(LineRed(none), -1.0f);
    const TQ3Point3D a{0.0f, 0.0f, 0.0f};
    const TQ3Point3D b{0.0f, 1.0f, 0.0f};
    DLineObject black(&a, &b, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(LineRed(black), 0.0f);
    // Moving the ends must change the points in place and keep the attribute set.
    black.SetEnds(KVector3D(5.0f, 6.0f, 7.0f), KVector3D(8.0f, 9.0f, 10.0f));
    TQ3LineData data{};
    ASSERT_EQ(Q3Line_GetData(black.GetQ3Object(), &data), kQ3Success);
    EXPECT_EQ(data.vertices[1].point.z, 10.0f);
    EXPECT_NE(data.lineAttributeSet, nullptr) << "the colour stays";
    Q3Line_EmptyData(&data);
}

// Returns the vertices by value, but the set pointers in them lose their references in EmptyData.
// They stay valid only while the line's geometry holds the sets, so callers should do no more than
// compare them with null.
std::vector<TQ3Vertex3D> PolyLineVertices(const DPolyLine& line) {
    TQ3PolyLineData data{};
    if (Q3PolyLine_GetData(line.GetQ3Object(), &data) != kQ3Success) return {};
    std::vector<TQ3Vertex3D> out(data.vertices, data.vertices + data.numVertices);
    Q3PolyLine_EmptyData(&data);
    return out;
}

TEST_F(Polygons, AClosedPolyLineRepeatsItsFirstVertexOnce) {
    // The capacity covers the added vertices only; closing needs a 33rd place for the repeated
    // one.
    DPolyLine circle(32);
    for (int i = 0; i < 32; ++i)
        circle.AddVertex(tuple_3d(float(i), float(i * i), 0.0f, 1.0f), nullptr);
    circle.Create(true);
    std::vector<TQ3Vertex3D> vertices = PolyLineVertices(circle);
    ASSERT_EQ(vertices.size(), 33u);
    // The heights are squares, so the last added vertex has y = 961 and the first 0. Equality here
    // proves that the first vertex was repeated.
    EXPECT_EQ(vertices.back().point.y, vertices.front().point.y);
    EXPECT_EQ(circle.GetCount(), 33u);

    const TQ3Object made = circle.GetQ3Object();
    circle.SetVertexPoint(5, KVector3D(-1.0f, -2.0f, -3.0f));
    // The line is already closed with 33 vertices, so a second closing Create must not append a
    // 34th.
    circle.Create(true);
    EXPECT_EQ(circle.GetQ3Object(), made) << "the same geometry is updated";
    vertices = PolyLineVertices(circle);
    ASSERT_EQ(vertices.size(), 33u) << "no vertex is added";
    EXPECT_EQ(vertices[5].point.z, -3.0f);
    KVector3D v;
    circle.GetVertex(5, v);
    EXPECT_EQ(v, KVector3D(-1.0f, -2.0f, -3.0f, 1.0f));
    // Valid indexes are 0 to 32, counting the closing vertex.
    EXPECT_EQ(ThrownCode([&] { circle.GetVertex(33, v); }), kFailAssert);
}

TEST_F(Polygons, ALongPolyLineKeepsEveryVertex) {
    // A hollow character's outline is longer than the store inside the object.
    DPolyLine outline(1000);
    TQ3AttributeSet set = Q3AttributeSet_New();
    for (int i = 0; i < 1000; ++i)
        outline.AddVertex(tuple_3d(float(i), 0.0f, 0.0f, 1.0f), i == 999 ? set : nullptr);
    outline.Create(false);
    // Create has run, so the geometry holds its own reference and the test can drop this one.
    Q3Object_Dispose(set);
    const std::vector<TQ3Vertex3D> vertices = PolyLineVertices(outline);
    ASSERT_EQ(vertices.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(vertices[i].point.x, float(i));
    EXPECT_NE(vertices[999].attributeSet, nullptr);
    KVector3D last;
    outline.GetVertex(999, last);
    EXPECT_EQ(last.x, 999.0f);
    outline.Clear();
    EXPECT_EQ(outline.GetCount(), 0u);
    // After Clear the next vertex goes to index 0. Its x of 7 replaces the earlier 0, so an old
    // value would be noticed.
    outline.AddVertex(tuple_3d(7.0f, 0.0f, 0.0f, 1.0f), nullptr);
    outline.GetVertex(0, last);
    EXPECT_EQ(last.x, 7.0f);
}

TEST_F(Polygons, APolygonTakesAtMost261AddedVertices) {
    DPolygon polygon;
    for (int i = 0; i < 261; ++i) polygon.AddVertex(tuple_3d(float(i), float(i % 2), 0.0f, 1.0f));
    EXPECT_EQ(polygon.GetCount(), 261u);
    // The 262nd vertex is refused before the count changes, so the polygon remains usable and
    // Create below still makes all 261.
    EXPECT_EQ(ThrownCode([&] { polygon.AddVertex(tuple_3d()); }), kFailTooManyVertices);
    EXPECT_EQ(polygon.GetCount(), 261u);
    polygon.Create();
    TQ3PolygonData data{};
    ASSERT_EQ(Q3Polygon_GetData(polygon.GetQ3Object(), &data), kQ3Success);
    EXPECT_EQ(data.numVertices, 261u);
    Q3Polygon_EmptyData(&data);
}

TEST_F(Polygons, PointArraysBeyondTheStoreAreRefusedBeforeAnythingIsMade) {
    std::vector<TQ3Point3D> points(263, TQ3Point3D{0.0f, 0.0f, 0.0f});
    std::vector<TQ3Vector3D> normals(263, TQ3Vector3D{0.0f, 0.0f, 1.0f});
    // Taken before the constructors run and compared at the end. They must check the size before
    // they make attribute sets for the normals, or a refusal would leave objects behind.
    const std::uint32_t live = q3_live_objects();
    EXPECT_EQ(ThrownCode([&] { DPolygon p(263, points.data(), normals.data()); }),
              kFailTooManyVertices);
    EXPECT_EQ(ThrownCode([&] { DGenPolygon p(263, points.data(), normals.data()); }),
              kFailTooManyVertices);
    // Each contour would fit alone, but 200 + 63 = 263, so the limit applies to the sum over all
    // contours.
    const std::int32_t counts[2] = {200, 63};
    const TQ3Point3D* contours[2] = {points.data(), points.data()};
    const TQ3Vector3D* contourNormals[2] = {normals.data(), normals.data()};
    EXPECT_EQ(ThrownCode([&] { DGenPolygon p(2, counts, contours, contourNormals); }),
              kFailTooManyVertices);
    // One column more than the 500 that a grid accepts. The array holds just 263 points, so the
    // refusal must also come before any point is read.
    EXPECT_EQ(ThrownCode([&] { DTriGrid g(501, 2, points.data(), nullptr); }),
              kFailTooManyVertices);
    // Nine vertices are few, so it is the third row that is refused here, with the same failure
    // code as too many columns.
    EXPECT_EQ(ThrownCode([&] { DTriGrid g(3, 3, points.data(), nullptr); }), kFailTooManyVertices);
    EXPECT_EQ(q3_live_objects(), live) << "no normal set was made";
}

TEST_F(Polygons, PointArraysCarryNormalsPerVertex) {
    const TQ3Point3D square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The last normal points the other way, so reading vertex 3 shows that each vertex received
    // its own normal and not a copy of the first.
    const TQ3Vector3D up[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}};
    const DPolygon face(4, square, up);
    TQ3PolygonData data{};
    ASSERT_EQ(Q3Polygon_GetData(face.GetQ3Object(), &data), kQ3Success);
    TQ3Vector3D normal{};
    ASSERT_EQ(Q3AttributeSet_Get(data.vertices[3].attributeSet, kQ3AttributeTypeNormal, &normal),
              kQ3Success);
    EXPECT_EQ(normal.z, -1.0f);
    Q3Polygon_EmptyData(&data);

    // The triangle uses the first three entries of the same arrays.
    const DTriangle triangle(square, up);
    TQ3TriangleData triangleData{};
    ASSERT_EQ(Q3Triangle_GetData(triangle.GetQ3Object(), &triangleData), kQ3Success);
    EXPECT_NE(triangleData.vertices[2].attributeSet, nullptr);
    Q3Triangle_EmptyData(&triangleData);
}

TEST_F(Polygons, OneContourIsConcaveAndMoreAreComplex) {
    const TQ3Point3D outer[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    // Runs clockwise while the outer square runs counter-clockwise.
    const TQ3Point3D hole[4] = {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
    const std::int32_t counts[2] = {4, 4};
    const TQ3Point3D* contours[2] = {outer, hole};
    struct Case {
        std::int32_t contours;
        TQ3GeneralPolygonShapeHint hint;
    };
    for (const Case c :
         {Case{1, kQ3GeneralPolygonShapeHintConcave}, Case{2, kQ3GeneralPolygonShapeHintComplex}}) {
        // The same arrays serve both cases; the contour count alone decides how much is read and
        // which shape hint is set.
        const DGenPolygon polygon(c.contours, counts, contours, nullptr);
        TQ3GeneralPolygonData data{};
        ASSERT_EQ(Q3GeneralPolygon_GetData(polygon.GetQ3Object(), &data), kQ3Success);
        EXPECT_EQ(data.numContours, TQ3Uns32(c.contours));
        EXPECT_EQ(data.shapeHint, c.hint);
        // Checks the second vertex of the last contour: outer[1] has y = 0 and hole[1] has y = 3,
        // so a contour taken from the wrong place would show.
        EXPECT_EQ(data.contours[c.contours - 1].vertices[1].point.y, c.contours == 1 ? 0.0f : 3.0f);
        Q3GeneralPolygon_EmptyData(&data);
    }
    DGenPolygon added;
    for (const TQ3Point3D& p : outer) added.AddVertex(tuple_3d(p.x, p.y, p.z, 1.0f));
    added.Create();
    EXPECT_EQ(Q3Object_IsType(added.GetQ3Object(), kQ3GeometryTypeGeneralPolygon), kQ3True);
}

// The transparency colour's red in a set, or -1 without one.
float Transparency(TQ3AttributeSet set) {
    TQ3ColorRGB colour{};
    // A missing set and a set without a transparency colour both give -1, which stands for opaque
    // in the test below.
    if (set == nullptr ||
        Q3AttributeSet_Get(set, kQ3AttributeTypeTransparencyColor, &colour) != kQ3Success) {
        return -1.0f;
    }
    EXPECT_EQ(colour.r, colour.b);
    return colour.r;
}

TEST_F(Polygons, TransparencyBelowOneGoesOnTheGeometryAndEveryVertex) {
    // 1.0 must leave no transparency attribute at all, while 0.999, just below it, must be stored
    // as given.
    for (const float t : {1.0f, 0.999f}) {
        const float expected = t < 1.0f ? t : -1.0f;
        // Two caller contours of a cap, each vertex with a set of its own.
        TQ3Vertex3D outer[3] = {{{0, 0, 0}, Q3AttributeSet_New()},
                                {{2, 0, 0}, Q3AttributeSet_New()},
                                {{0, 2, 0}, Q3AttributeSet_New()}};
        TQ3Vertex3D inner[3] = {{{0.2f, 0.2f, 0}, Q3AttributeSet_New()},
                                {{0.2f, 0.5f, 0}, Q3AttributeSet_New()},
                                {{0.5f, 0.2f, 0}, Q3AttributeSet_New()}};
        const std::int32_t counts[2] = {3, 3};
        TQ3Vertex3D* contours[2] = {outer, inner};
        {
            // The constructor also writes the transparency into the sets of the caller's vertices,
            // which is why the loop at the end looks at outer and inner and not at the geometry.
            const DGenPolygon cap(2, counts, contours, t);
            TQ3GeneralPolygonData data{};
            ASSERT_EQ(Q3GeneralPolygon_GetData(cap.GetQ3Object(), &data), kQ3Success);
            EXPECT_EQ(Transparency(data.generalPolygonAttributeSet), expected) << t;
            Q3GeneralPolygon_EmptyData(&data);
        }
        {
            // The side between the two contours' rows.
            TQ3Vertex3D side[6] = {outer[0], outer[1], outer[2], inner[0], inner[1], inner[2]};
            const DTriGrid grid(3, 2, side, t);
            TQ3TriGridData data{};
            ASSERT_EQ(Q3TriGrid_GetData(grid.GetQ3Object(), &data), kQ3Success);
            EXPECT_EQ(Transparency(data.triGridAttributeSet), expected) << t;
            EXPECT_EQ(data.numRows * data.numColumns, 6u);
            Q3TriGrid_EmptyData(&data);
        }
        for (TQ3Vertex3D* contour : contours) {
            for (int i = 0; i < 3; ++i) {
                // Both shapes are gone by now. The sets must still exist, since the test keeps its
                // own references until the next line drops them.
                EXPECT_EQ(Transparency(contour[i].attributeSet), expected) << t;
                Q3Object_Dispose(contour[i].attributeSet);
            }
        }
    }
}

TEST_F(Polygons, TheTwoRowGridTakesItsRowsFiveHundredApart) {
    std::vector<TQ3Point3D> points(1000);
    std::vector<TQ3Vector3D> normals(1000);
    for (int i = 0; i < 500; ++i) {
        points[i] = {float(i), 0.0f, 0.0f};
        // The second row starts at index 500, directly after a full first row. The rows differ in
        // y and in the direction of their normals, so vertices from the wrong row can be told
        // apart.
        points[500 + i] = {float(i), 1.0f, 0.0f};
        normals[i] = {0.0f, 0.0f, 1.0f};
        normals[500 + i] = {0.0f, 1.0f, 0.0f};
    }
    const DTriGrid grid(500, 2, points.data(), normals.data());
    TQ3TriGridData data{};
    ASSERT_EQ(Q3TriGrid_GetData(grid.GetQ3Object(), &data), kQ3Success);
    EXPECT_EQ(data.numColumns, 500u);
    // Vertex 507 is column 7 of the second row, so y is 1; vertex 7 is the same column in the
    // first row.
    EXPECT_EQ(data.vertices[500 + 7].point.y, 1.0f);
    EXPECT_EQ(data.vertices[7].point.x, 7.0f);
    TQ3Vector3D normal{};
    // The last vertex of all must carry the second row's normal, along y, which shows that the
    // normals are read to the end of the array.
    ASSERT_EQ(Q3AttributeSet_Get(data.vertices[999].attributeSet, kQ3AttributeTypeNormal, &normal),
              kQ3Success);
    EXPECT_EQ(normal.y, 1.0f);
    Q3TriGrid_EmptyData(&data);
}

} // namespace
