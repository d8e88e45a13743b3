// Geometry a renderer has no method for reaches it decomposed into the
// types it has, with vertex attribute sets.
#include "q3_view_support.h"

#include "qd3d/q3_recording_renderer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace {

// What an extension renderer handling only these types is given.
const TQ3ObjectType kFiveTypes[] = {kQ3GeometryTypeLine, kQ3GeometryTypePolyLine, kQ3GeometryTypeTriangle, kQ3GeometryTypeTriMesh, kQ3GeometryTypeMesh};

// Sends geometry through a view into a recording renderer that handles only kFiveTypes, so a test
// can read which pieces arrived and with what attributes. SetUp registers the renderer class,
// makes a renderer from it and attaches that to the view; Draw runs one complete pass per geometry
// and answers the recorded calls.
class DecomposeTest : public Q3Test {
protected:
    void SetUp() override {
        Q3Test::SetUp();
        // Registration fills type_, which the renderer is created from, and the log is then asked
        // of that renderer, so these steps cannot change places.
        cls_ = Q3RecordingRenderer_Register("Test:FiveTypes", nullptr, kFiveTypes, 5, &type_);
        ASSERT_NE(cls_, nullptr);
        renderer_ = Q3Renderer_NewFromType(type_);
        log_ = Q3RecordingRenderer_Log(renderer_);
        rig_ = std::make_unique<ViewRig>(8, 8, 2);
        Q3View_SetRenderer(rig_->view, renderer_);
    }
    void TearDown() override {
        // Taken down in reverse: first the rig with the view that uses the renderer, then the
        // renderer, and the class last, once its instance has been released.
        rig_.reset();
        Q3Object_Dispose(renderer_);
        Q3RecordingRenderer_Unregister(cls_);
        Q3Test::TearDown();
    }
    // Draws one geometry and answers the pieces the renderer got.
    std::vector<const Q3RecordedCall *> Draw(TQ3GeometryObject g) {
        // The answer consists of pointers to recorded calls, so the pieces of one Draw must be
        // read before the next one clears the log.
        log_->clear();
        // EXPECT is used because the ASSERT macros return without a value and cannot be used in a
        // function that answers a vector.
        EXPECT_NE(g, nullptr);
        EXPECT_EQ(Q3View_StartRendering(rig_->view), kQ3Success);
        EXPECT_EQ(Q3Geometry_Submit(g, rig_->view), kQ3Success);
        // One pass has to be enough; a view asking for another traversal would fail here, as there
        // is no loop.
        EXPECT_EQ(Q3View_EndRendering(rig_->view), kQ3ViewStatusDone);
        // Draw uses up the caller's reference, so the result of a New call can be passed straight
        // in. The recorded pieces are read after this.
        Q3Object_Dispose(g);
        return log_->geometry();
    }
    TQ3XObjectClass cls_ = nullptr;
    TQ3ObjectType type_ = 0;
    TQ3RendererObject renderer_ = nullptr;
    Q3RecordingLog *log_ = nullptr;
    std::unique_ptr<ViewRig> rig_;
};

// Twice the signed area in the xy plane, with z ignored: positive for counter-clockwise corners.
// For (0,0), (1,0), (0,1) it is 1 * 1 - 0 * 0 = 1. Widening to double before subtracting keeps
// rounding low.
double Area2(const TQ3Point3D &a, const TQ3Point3D &b, const TQ3Point3D &c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
}

// If the vertex has no normal the test is marked as failed but goes on with a zero vector, so the
// comparisons in the callers fail too.
TQ3Vector3D Normal(const Q3RecordedCall &c, size_t i) {
    TQ3Vector3D n{};
    EXPECT_EQ(Q3AttributeSet_Get(c.vertexSets[i], kQ3AttributeTypeNormal, &n), kQ3Success);
    return n;
}

TEST_F(DecomposeTest, GeneralPolygonWithHolesArrivesAsTrianglesCoveringTheOutlineMinusTheHoles) {
    // a 6 x 4 outline (counter-clockwise) with two square holes of side 1
    // (clockwise, as the filter's character caps wind them): area 24 - 2
    TQ3Vertex3D outer[] = {{{0, 0, 0}, nullptr}, {{6, 0, 0}, nullptr}, {{6, 4, 0}, nullptr}, {{0, 4, 0}, nullptr}};
    TQ3Vertex3D hole1[] = {{{1, 1, 0}, nullptr}, {{1, 2, 0}, nullptr}, {{2, 2, 0}, nullptr}, {{2, 1, 0}, nullptr}};
    TQ3Vertex3D hole2[] = {{{4, 2, 0}, nullptr}, {{4, 3, 0}, nullptr}, {{5, 3, 0}, nullptr}, {{5, 2, 0}, nullptr}};
    // A quarter is exact in binary, so the colour can be compared without a tolerance after its
    // trip.
    const float t = 0.25f;
    const TQ3ColorRGB grey{t, t, t};
    TQ3AttributeSet clear = SetWith(kQ3AttributeTypeTransparencyColor, &grey);
    TQ3GeneralPolygonContourData contours[] = {{4, outer}, {4, hole1}, {4, hole2}};
    // The set belongs to the whole polygon and the vertices have none; it is looked for in the
    // ownSet of each piece below.
    TQ3GeneralPolygonData data{3, contours, kQ3GeneralPolygonShapeHintComplex, clear};
    auto pieces = Draw(Q3GeneralPolygon_New(&data));
    Q3Object_Dispose(clear);
    ASSERT_FALSE(pieces.empty());
    double area = 0;
    for (const Q3RecordedCall *p : pieces) {
        ASSERT_EQ(p->key, kQ3GeometryTypeTriangle);
        ASSERT_EQ(p->points.size(), 3u);
        double a2 = Area2(p->points[0], p->points[1], p->points[2]);
        // With the sign checked on every triangle, a flipped one cannot hide in the sum, and a
        // triangle without area is refused as well.
        EXPECT_GT(a2, 0) << "the outline's winding is kept";
        area += a2 / 2;
        // A triangle lying in a hole has its centroid there too. This check and the area sum
        // complement each other: the sum alone would not show where the covered area lies.
        TQ3Point3D c{(p->points[0].x + p->points[1].x + p->points[2].x) / 3, (p->points[0].y + p->points[1].y + p->points[2].y) / 3, 0};
        bool inHole = (c.x > 1 && c.x < 2 && c.y > 1 && c.y < 2) || (c.x > 4 && c.x < 5 && c.y > 2 && c.y < 3);
        EXPECT_FALSE(inHole) << c.x << "," << c.y;
        TQ3ColorRGB got{};
        EXPECT_EQ(Q3AttributeSet_Get(p->ownSet, kQ3AttributeTypeTransparencyColor, &got), kQ3Success) << "the polygon's set travels";
        EXPECT_EQ(got.r, t);
    }
    EXPECT_NEAR(area, 22.0, 1e-4);
}

// Holes side by side whose edges line up (a square hatched by bars, as a
// font's box-drawing glyphs are), and seeded random rows of such holes, the
// outline run either way: the triangles cover the outline less the holes
// once, none in a hole.
TEST_F(DecomposeTest, HolesWhoseEdgesLineUpAreCoveredOnce) {
    struct Box {
        float x0, y0, x1, y1;
    };
    // The fixed seed gives the same shapes on every run. Each shape depends on all earlier draws,
    // so adding, removing or reordering a call to random() changes the trials after it.
    std::mt19937 random(25);
    for (int trial = 0; trial < 16; ++trial) {
        SCOPED_TRACE(trial);
        Box frame{0, 0, 0, 0};
        std::vector<Box> boxes;
        // Even trials run the outline clockwise, and that includes trial 0, whose shape calls for
        // it.
        bool clockwise = trial % 2 == 0;
        if (trial == 0) {
            // five bars of holes of a common height, the outline clockwise
            // as the filter's caps run it
            frame = {0.0908203125f, -0.123046875f, 0.854003906f, 0.642578125f};
            // The holes are listed from right to left. Neighbours are about 0.142 apart and 0.086
            // wide, which leaves bars of about 0.056, and their top and bottom edges all lie on
            // the same two lines.
            const float xs[5] = {0.713867188f, 0.571289062f, 0.4296875f, 0.287109375f, 0.145507812f};
            for (float x : xs)
                boxes.push_back({x, -0.06640625f, x + 0.0859375f, 0.5859375f});
        } else {
            const int columns = 1 + int(random() % 5), rows = 1 + int(random() % 3);
            // Holes start at odd coordinates and are at most 1 wide and high, so they never touch
            // each other or the frame. Two columns and one row give a 5 x 3 frame with holes
            // starting at x = 1 and x = 3.
            frame = {0, 0, float(2 * columns + 1), float(2 * rows + 1)};
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    // Roughly one place in four stays empty, which breaks up the rows; a trial can
                    // even end up with no holes at all.
                    if (random() % 4 == 0)
                        continue;
                    const float x0 = float(2 * c + 1), y0 = float(2 * r + 1);
                    // Every low edge in a row or column lines up, while the far edges line up only
                    // where the sizes agree. Halves and ones are exact in float, so lined-up edges
                    // are exactly equal.
                    const float w = random() % 2 ? 1.0f : 0.5f, h = random() % 2 ? 1.0f : 0.5f;
                    boxes.push_back({x0, y0, x0 + w, y0 + h});
                }
        }
        auto rectangle = [](const Box &b, bool cw) {
            std::vector<TQ3Vertex3D> r = {{{b.x0, b.y0, 0}, nullptr},
                                          {{b.x1, b.y0, 0}, nullptr},
                                          {{b.x1, b.y1, 0}, nullptr},
                                          {{b.x0, b.y1, 0}, nullptr}};
            // Keeping the first corner and reversing the other three turns (x0,y0), (x1,y0),
            // (x1,y1), (x0,y1) into (x0,y0), (x0,y1), (x1,y1), (x1,y0).
            if (cw)
                std::reverse(r.begin() + 1, r.end()); // from the same corner
            return r;
        };
        // The outline comes first and the holes follow, each wound the opposite way. This vector
        // owns the vertices that the contours point to.
        std::vector<std::vector<TQ3Vertex3D>> rings = {rectangle(frame, clockwise)};
        double area = double(frame.x1 - frame.x0) * (frame.y1 - frame.y0);
        for (const Box &b : boxes) {
            rings.push_back(rectangle(b, !clockwise));
            // The holes do not overlap, so their areas can simply be taken off one after another.
            area -= double(b.x1 - b.x0) * (b.y1 - b.y0);
        }
        std::vector<TQ3GeneralPolygonContourData> contours;
        // The loop has to go by reference: the contour keeps ring.data(), and a copy of the ring
        // would be gone after each step.
        for (auto &ring : rings)
            contours.push_back({TQ3Uns32(ring.size()), ring.data()});
        TQ3GeneralPolygonData data{TQ3Uns32(contours.size()), contours.data(), kQ3GeneralPolygonShapeHintComplex,
                                   nullptr};
        auto pieces = Draw(Q3GeneralPolygon_New(&data));
        double covered = 0;
        for (const Q3RecordedCall *p : pieces) {
            ASSERT_EQ(p->points.size(), 3u);
            const double a2 = Area2(p->points[0], p->points[1], p->points[2]);
            // Zero is allowed here, unlike in the test above: where edges line up, three corners
            // can lie on one line and form a triangle without area.
            EXPECT_TRUE(clockwise ? a2 <= 0 : a2 >= 0) << "the outline's winding is kept";
            covered += std::fabs(a2) / 2;
            const float cx = (p->points[0].x + p->points[1].x + p->points[2].x) / 3,
                        cy = (p->points[0].y + p->points[1].y + p->points[2].y) / 3;
            // The comparisons are strict, so a centroid exactly on the edge of a hole does not
            // count as inside.
            for (const Box &b : boxes)
                EXPECT_FALSE(cx > b.x0 && cx < b.x1 && cy > b.y0 && cy < b.y1) << cx << "," << cy;
        }
        // The tolerance grows with the shape: an area of 50 may be off by 5e-4, while one below 1
        // gets a fixed 1e-5.
        EXPECT_NEAR(covered, area, 1e-5 * std::max(1.0, area));
    }
}

TEST_F(DecomposeTest, ConcavePolygonKeepsItsNotch) {
    // an L shape: area 3, the notch (1..2, 1..2) stays empty
    TQ3Vertex3D v[] = {{{0, 0, 0}, nullptr}, {{2, 0, 0}, nullptr}, {{2, 1, 0}, nullptr}, {{1, 1, 0}, nullptr}, {{1, 2, 0}, nullptr}, {{0, 2, 0}, nullptr}};
    TQ3PolygonData data{6, v, nullptr};
    auto pieces = Draw(Q3Polygon_New(&data));
    double area = 0;
    for (const Q3RecordedCall *p : pieces) {
        // The area is summed with its sign, so a triangle turned the other way would reduce the
        // total instead of passing unnoticed.
        area += Area2(p->points[0], p->points[1], p->points[2]) / 2;
        float cx = (p->points[0].x + p->points[1].x + p->points[2].x) / 3, cy = (p->points[0].y + p->points[1].y + p->points[2].y) / 3;
        // The shape lies within a 2 x 2 square, so anything beyond 1 in both x and y is in the
        // notch. The square's 4 less the notch's 1 gives the expected 3.
        EXPECT_FALSE(cx > 1 && cy > 1);
    }
    EXPECT_NEAR(area, 3.0, 1e-5);
}

TEST_F(DecomposeTest, TriGridBecomesTwoTrianglesPerCellWithVertexNormals) {
    // 2 rows x 3 columns; each vertex carries a normal (0, 0, 1)
    TQ3Vector3D up{0, 0, 1};
    // Vertices are stored row by row, with index r * 3 + c, in the order of the row and column
    // counts passed below.
    TQ3Vertex3D v[6];
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            v[r * 3 + c] = {{float(c), float(r), 0}, SetWith(kQ3AttributeTypeNormal, &up)};
    TQ3TriGridData data{2, 3, v, nullptr, nullptr};
    TQ3GeometryObject grid = Q3TriGrid_New(&data);
    // The grid is made before these references are dropped, and the normals must still reach the
    // renderer through it.
    for (auto &x : v)
        Q3Object_Dispose(x.attributeSet);
    auto pieces = Draw(grid);
    // One row of cells by two columns makes 2 cells, each split into 2 triangles.
    ASSERT_EQ(pieces.size(), 4u);
    double area = 0;
    for (const Q3RecordedCall *p : pieces) {
        // The absolute value leaves the winding open here; only the coverage is checked.
        area += std::fabs(Area2(p->points[0], p->points[1], p->points[2])) / 2;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(Normal(*p, i).z, 1.0f);
    }
    EXPECT_NEAR(area, 2.0, 1e-6);
}

TEST_F(DecomposeTest, SolidsArriveAsTrianglesWithOutwardNormalsAndUV) {
    // Half axes of 1 in x, 0.5 in y and 2 in z, which is where the divisors 0.25 and 4 in the
    // surface equation below come from. Major, minor and orientation axes form the opposite
    // handedness to the cone's, so outward facing is tested for both.
    TQ3EllipsoidData e{};
    e.origin = {0, 0, 0};
    e.orientation = {0, 0.5f, 0};
    e.majorRadius = {1, 0, 0};
    e.minorRadius = {0, 0, 2};
    // The minima stay zero from the initialiser, so the parameters run over the full range from 0
    // to 1.
    e.uMax = e.vMax = 1;
    TQ3ConeData k{};
    k.origin = {0, 0, 0};
    k.orientation = {0, 1, 0};
    k.majorRadius = {0, 0, 1};
    k.minorRadius = {1, 0, 0};
    k.uMax = k.vMax = 1;
    k.caps = kQ3EndCapMaskBottom;
    // Geometry is made through a function because Draw disposes what it is given. The centre must
    // lie strictly inside the solid: the cone uses y = 0.25 since its origin is on the base, where
    // the outward test for base triangles would come out as 0.
    const struct {
        const char *name;
        std::function<TQ3GeometryObject()> make;
        TQ3Point3D centre;
        std::function<double(const TQ3Point3D &)> onSurface; // 0 on the surface
    } cases[] = {
        {"box", [] { return MakeBox({-1, -2, -3}, 2, 4, 6); }, {0, 0, 0},
         [](const TQ3Point3D &p) { return std::min({std::fabs(std::fabs(p.x) - 1), std::fabs(std::fabs(p.y) - 2), std::fabs(std::fabs(p.z) - 3)}); }},
        {"ellipsoid", [&] { return Q3Ellipsoid_New(&e); }, {0, 0, 0},
         [](const TQ3Point3D &p) { return double(p.x) * p.x + double(p.y) * p.y / 0.25 + double(p.z) * p.z / 4 - 1; }},
        {"cone", [&] { return Q3Cone_New(&k); }, {0, 0.25f, 0},
         // on the side: radius = 1 - y; or on the base: y = 0
         [](const TQ3Point3D &p) { return std::min(std::fabs(std::sqrt(double(p.x) * p.x + double(p.z) * p.z) - (1 - p.y)), std::fabs(double(p.y))); }},
    };
    for (const auto &c : cases) {
        auto pieces = Draw(c.make());
        // Twelve is what a box needs, 6 faces with 2 triangles each; the curved solids have to
        // give at least as many.
        ASSERT_GE(pieces.size(), 12u) << c.name;
        for (const Q3RecordedCall *p : pieces) {
            ASSERT_EQ(p->key, kQ3GeometryTypeTriangle) << c.name;
            const TQ3Point3D &a = p->points[0], &b = p->points[1], &d = p->points[2];
            TQ3Vector3D e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{d.x - a.x, d.y - a.y, d.z - a.z}, face;
            Q3Vector3D_Cross(&e1, &e2, &face);
            // This is three times the vector from the centre to the triangle's centroid. Leaving
            // out the division does not change the sign of the dot product.
            TQ3Vector3D out{a.x + b.x + d.x - 3 * c.centre.x, a.y + b.y + d.y - 3 * c.centre.y, a.z + b.z + d.z - 3 * c.centre.z};
            EXPECT_GT(Q3Vector3D_Dot(&face, &out), 0) << c.name << ": counter-clockwise seen from outside";
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_NEAR(c.onSurface(p->points[i]), 0.0, 1e-4) << c.name;
                TQ3Vector3D n = Normal(*p, i);
                // Vertex normals on a curved surface need not match the flat triangle's, so they
                // only have to point to the same side of it.
                EXPECT_GT(Q3Vector3D_Dot(&n, &face), 0) << c.name << ": normal on the front side";
                EXPECT_EQ(Q3AttributeSet_Contains(p->vertexSets[i], kQ3AttributeTypeSurfaceUV), kQ3True) << c.name;
            }
        }
    }
}

TEST_F(DecomposeTest, NurbsCurveArrivesAsAPolylineOnTheCurve) {
    // a quadratic B-spline with knots 0 0 0 1 1 1: the Bezier curve
    // (1-t)^2 P0 + 2t(1-t) P1 + t^2 P2, here with P1 weighted 1
    TQ3RationalPoint4D cps[] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}};
    // Order 3 with 3 control points takes 6 knots. Repeating the end knots three times makes the
    // curve begin at the first control point and end at the last, which the checks on front and
    // back rely on.
    float knots[] = {0, 0, 0, 1, 1, 1};
    const TQ3ColorRGB green{0, 1, 0};
    TQ3AttributeSet set = SetWith(kQ3AttributeTypeDiffuseColor, &green);
    TQ3NURBCurveData data{3, 3, cps, knots, set};
    auto pieces = Draw(Q3NURBCurve_New(&data));
    Q3Object_Dispose(set);
    ASSERT_EQ(pieces.size(), 1u);
    const Q3RecordedCall &p = *pieces[0];
    EXPECT_EQ(p.key, kQ3GeometryTypePolyLine);
    // Two points would be just the chord between the ends; a third is needed for any point to show
    // the bend.
    ASSERT_GE(p.points.size(), 3u);
    ExpectPointNear(p.points.front(), 0, 0, 0);
    ExpectPointNear(p.points.back(), 2, 0, 0);
    // Since x is 2t, the parameter can be recovered from each point. At x = 1, t is 0.5 and y must
    // be 1.
    for (const TQ3Point3D &q : p.points) {
        // x = 2t, y = 4t(1-t)
        float t = q.x / 2;
        EXPECT_NEAR(q.y, 4 * t * (1 - t), 1e-4);
    }
    EXPECT_EQ(Q3AttributeSet_Contains(p.ownSet, kQ3AttributeTypeDiffuseColor), kQ3True);
}

TEST_F(DecomposeTest, RendererWithOnlyTriMeshesGetsOneTriMeshCarryingTheVertexAttributes) {
    const TQ3ObjectType meshOnly[] = {kQ3GeometryTypeTriMesh};
    TQ3ObjectType type = 0;
    // This class is registered beside the fixture's own and accepts triangle meshes alone, so
    // separate triangles cannot be delivered to it.
    TQ3XObjectClass cls = Q3RecordingRenderer_Register("Test:MeshOnly", nullptr, meshOnly, 1, &type);
    ASSERT_NE(cls, nullptr);
    {
        Q3Hold renderer(Q3Renderer_NewFromType(type));
        Q3View_SetRenderer(rig_->view, renderer);
        Q3RecordingLog *log = Q3RecordingRenderer_Log(renderer);
        // a 2 x 2 grid whose vertices carry normals (0, 0, 1) and UV (x, y)
        TQ3Vertex3D v[4];
        TQ3Vector3D up{0, 0, 1};
        for (int i = 0; i < 4; ++i) {
            // Counting i from 0 to 3 gives (0,0), (1,0), (0,1), (1,1). Position and UV use the
            // same numbers, so each corner of the result can be checked against its own position.
            TQ3Param2D uv{float(i % 2), float(i / 2)};
            v[i] = {{uv.u, uv.v, 0}, SetWith(kQ3AttributeTypeNormal, &up)};
            Q3AttributeSet_Add(v[i].attributeSet, kQ3AttributeTypeSurfaceUV, &uv);
        }
        TQ3TriGridData data{2, 2, v, nullptr, nullptr};
        TQ3GeometryObject grid = Q3TriGrid_New(&data);
        for (auto &x : v)
            Q3Object_Dispose(x.attributeSet);
        ASSERT_EQ(Q3View_StartRendering(rig_->view), kQ3Success);
        Q3Geometry_Submit(grid, rig_->view);
        Q3View_EndRendering(rig_->view);
        Q3Object_Dispose(grid);
        auto pieces = log->geometry();
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0]->key, kQ3GeometryTypeTriMesh);
        // The single cell gives 2 triangles with 3 corners each; the recorded points list all 6
        // corners although the grid has 4 vertices.
        ASSERT_EQ(pieces[0]->points.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(Normal(*pieces[0], i).z, 1.0f);
            TQ3Param2D uv{};
            EXPECT_EQ(Q3AttributeSet_Get(pieces[0]->vertexSets[i], kQ3AttributeTypeSurfaceUV, &uv), kQ3Success);
            EXPECT_EQ(uv.u, pieces[0]->points[i].x) << "each corner keeps its own UV";
            EXPECT_EQ(uv.v, pieces[0]->points[i].y);
        }
        // The view is given the fixture's renderer again before the local one goes out of scope,
        // so that the class can be unregistered after the block.
        Q3View_SetRenderer(rig_->view, renderer_);
    }
    EXPECT_EQ(Q3RecordingRenderer_Unregister(cls), kQ3Success);
}

TEST_F(DecomposeTest, NativeTypesArriveUnchangedAndPointsAreDroppedWithoutAMethod) {
    TQ3LineData line{{{{0, 0, 0}, nullptr}, {{1, 1, 1}, nullptr}}, nullptr};
    auto pieces = Draw(Q3Line_New(&line));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->key, kQ3GeometryTypeLine);
    TQ3PointData point{{1, 2, 3}, nullptr};
    // Points are not among the five types and nothing arrives in their place. Draw still expects
    // the submission itself to succeed, so dropping them is not an error.
    EXPECT_TRUE(Draw(Q3Point_New(&point)).empty());
}

// Every piece of one decomposed geometry is delivered under one geometry
// serial; each geometry submitted after it, decomposed or native, alone or
// in a group, under a serial of its own. Outside a pass there is none.
TEST_F(DecomposeTest, ThePiecesOfOneGeometryShareAGeometrySerial) {
    TQ3BoxData box{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr, nullptr};
    TQ3Vertex3D v[4] = {{{0, 0, 0}, nullptr}, {{2, 0, 0}, nullptr}, {{2, 1, 0}, nullptr}, {{0, 1, 0}, nullptr}};
    TQ3PolygonData polygon{4, v, nullptr};
    TQ3LineData line{{{{0, 0, 0}, nullptr}, {{1, 1, 1}, nullptr}}, nullptr};
    // The first and last box come from the same data but are separate objects, so equal content
    // must not lead to an equal serial.
    TQ3GeometryObject made[] = {Q3Box_New(&box), Q3Polygon_New(&polygon), Q3Line_New(&line), Q3Box_New(&box)};
    // The line and the second box are submitted only through the group. The array keeps its own
    // references to them, released with the others at the end.
    TQ3GroupObject group = Q3DisplayGroup_New();
    for (TQ3GeometryObject g : {made[2], made[3]})
        Q3Group_AddObject(group, g);
    // Draw is not used because all the submissions must fall within one pass to have their serials
    // compared.
    log_->clear();
    ASSERT_EQ(Q3View_StartRendering(rig_->view), kQ3Success);
    EXPECT_EQ(Q3Geometry_Submit(made[0], rig_->view), kQ3Success);
    EXPECT_EQ(Q3Geometry_Submit(made[1], rig_->view), kQ3Success);
    EXPECT_EQ(Q3Object_Submit(group, rig_->view), kQ3Success);
    EXPECT_EQ(Q3View_EndRendering(rig_->view), kQ3ViewStatusDone);
    auto pieces = log_->geometry();
    // 12 triangles of the box, 2 of the polygon, the line, 12 again
    ASSERT_EQ(pieces.size(), 27u);
    // The index where each geometry's pieces begin, with the total as the closing entry: 0, then
    // 12, 12 + 2 = 14, 14 + 1 = 15 and 15 + 12 = 27.
    const size_t first[] = {0, 12, 14, 15, 27};
    for (size_t g = 0; g + 1 < sizeof first / sizeof first[0]; ++g) {
        for (size_t k = first[g]; k < first[g + 1]; ++k)
            EXPECT_EQ(pieces[k]->geometrySerial, pieces[first[g]]->geometrySerial) << "piece " << k;
        // Each serial is compared with all earlier ones and not just the previous, so a serial
        // that comes back later is caught as well.
        for (size_t h = 0; h < g; ++h)
            EXPECT_NE(pieces[first[g]]->geometrySerial, pieces[first[h]]->geometrySerial) << g << " and " << h;
    }
    // The pass has ended, so the query must fail. The 7 is put in beforehand to show that a failed
    // call leaves the output untouched.
    TQ3Uns32 serial = 7;
    EXPECT_EQ(Q3XView_GetGeometrySerial(rig_->view, &serial), kQ3Failure);
    EXPECT_EQ(serial, 7u);
    Q3Object_Dispose(group);
    for (TQ3GeometryObject g : made)
        Q3Object_Dispose(g);
}

} // namespace
