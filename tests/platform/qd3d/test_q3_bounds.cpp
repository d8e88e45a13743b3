// Bounding passes: exact world-space bounds, scoped transforms, empty
// passes and spheres.
#include "q3_view_support.h"

#include <cmath>
#include <functional>

namespace {

class BoundsTest : public Q3Test {
protected:
    // Runs one whole bounding pass and returns the box; a null scene submits nothing between start
    // and end. The view needs no camera, draw context or lights for this. The end call must report
    // done at once, since the scene is submitted only once.
    TQ3BoundingBox Box(TQ3Object scene) {
        Q3Hold view(Q3View_New());
        TQ3BoundingBox box{};
        EXPECT_EQ(Q3View_StartBoundingBox(view, kQ3ComputeBoundsExact), kQ3Success);
        if (scene) {
            EXPECT_EQ(Q3Object_Submit(scene, view), kQ3Success);
        }
        EXPECT_EQ(Q3View_EndBoundingBox(view, &box), kQ3ViewStatusDone);
        return box;
    }
    // A ball of radius r about the origin: the three axes have equal length, the zeroed minimums
    // with maximums of 1 take in the full parameter range.
    static TQ3GeometryObject Ellipsoid(float r) {
        TQ3EllipsoidData d{};
        d.orientation = {0, r, 0};
        d.majorRadius = {r, 0, 0};
        d.minorRadius = {0, 0, r};
        d.uMax = d.vMax = 1;
        d.caps = kQ3EndCapMaskInterior;
        return Q3Ellipsoid_New(&d);
    }
};

// Checks isEmpty first, because the corners mean nothing for an empty box.
void ExpectBox(const TQ3BoundingBox &b, TQ3Point3D lo, TQ3Point3D hi, float tol = 1e-6f) {
    EXPECT_EQ(b.isEmpty, kQ3False);
    ExpectPointNear(b.min, lo.x, lo.y, lo.z, tol);
    ExpectPointNear(b.max, hi.x, hi.y, hi.z, tol);
}

// Compares with == rather than a tolerance: 0.5 is exact in binary, so a box taken from an
// approximated surface that falls slightly short of the radius fails here.
TEST_F(BoundsTest, WidgetEllipsoidBoundsToExactlyItsRadii) {
    Q3Hold e(Ellipsoid(0.5f));
    TQ3BoundingBox b = Box(e);
    EXPECT_EQ(b.isEmpty, kQ3False);
    EXPECT_EQ(b.min.x, -0.5f);
    EXPECT_EQ(b.min.y, -0.5f);
    EXPECT_EQ(b.min.z, -0.5f);
    EXPECT_EQ(b.max.x, 0.5f);
    EXPECT_EQ(b.max.y, 0.5f);
    EXPECT_EQ(b.max.z, 0.5f);
}

TEST_F(BoundsTest, BoundsFollowTheTransformsInForceAndTheyStayInTheirGroup) {
    const TQ3Vector3D shift{1, 2, 3}, twice{2, 2, 2};
    TQ3LineData line{{{{0, 0, 0}, nullptr}, {{-1, 0, 0}, nullptr}}, nullptr};
    TQ3ConeData cone{};
    // The base disc of radius 1 lies around the origin in the xz plane and the tip is at y = 2,
    // hence the expected box from (-1, 0, -1) to (1, 2, 1).
    cone.orientation = {0, 2, 0};
    cone.majorRadius = {0, 0, 1};
    cone.minorRadius = {1, 0, 0};
    cone.uMax = cone.vMax = 1;
    const struct {
        const char *name;
        std::function<TQ3GroupObject()> scene;
        TQ3Point3D lo, hi;
    } cases[] = {
        {"scaled then moved ellipsoid",
         [&] {
             TQ3GroupObject inner = Q3DisplayGroup_New();
             // The transform added last acts on the points first: radius 0.5 doubles to 1, then
             // the centre moves to (1, 2, 3), giving (0, 1, 2) to (2, 3, 4). In the other order
             // the shift would double too and the centre would land on (2, 4, 6).
             AddAll(inner, {Q3TranslateTransform_New(&shift), Q3ScaleTransform_New(&twice), Ellipsoid(0.5f)});
             return inner;
         },
         {0, 1, 2}, {2, 3, 4}},
        {"a group's transform does not reach its sibling",
         [&] {
             TQ3GroupObject outer = Q3DisplayGroup_New(), inner = Q3DisplayGroup_New();
             AddAll(inner, {Q3TranslateTransform_New(&shift), Ellipsoid(0.5f)});
             // The line comes after the shifted group, so a leaked shift would move it to x 0..1,
             // y 2, z 3. The expected minimum (-1, 0, 0) is only reached when the line stays where
             // it was defined.
             AddAll(outer, {inner, Q3Line_New(&line)});
             return outer;
         },
         {-1, 0, 0}, {1.5f, 2.5f, 3.5f}},
        {"box", [] { TQ3GroupObject g = Q3DisplayGroup_New(); AddAll(g, {MakeBox({-1, -2, -3}, 2, 3, 4)}); return g; }, {-1, -2, -3}, {1, 1, 1}},
        {"cone", [&] { TQ3GroupObject g = Q3DisplayGroup_New(); AddAll(g, {Q3Cone_New(&cone)}); return g; }, {-1, 0, -1}, {1, 2, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each scene is built in its own turn and released at the end of it, so no case depends on
        // another.
        Q3Hold scene(c.scene());
        ExpectBox(Box(scene), c.lo, c.hi, 1e-5f);
    }
}

TEST_F(BoundsTest, NothingSubmittedIsEmptyAndUndrawnGroupsAreSkipped) {
    EXPECT_EQ(Box(nullptr).isEmpty, kQ3True);
    Q3Hold g(Q3DisplayGroup_New());
    AddAll(g, {Ellipsoid(1)});
    // With all state flags cleared, the ball in the group must add nothing; otherwise the box
    // would run from -1 to 1.
    Q3DisplayGroup_SetState(g, 0);
    EXPECT_EQ(Box(g).isEmpty, kQ3True);
}

TEST_F(BoundsTest, SphereIsTheSmallestAroundTheBoxCentre) {
    // The stretch makes a unit ball 3 long in y, so its radius is 3. The balls moved to x = -2 and
    // 2 also reach 3 from the centre, while the corner of their common box is sqrt(11), about
    // 3.32, away.
    const TQ3Vector3D left{-2, 0, 0}, right{2, 0, 0}, stretch{1, 3, 1};
    // The ends are 5 apart (3, 4, 5 triangle), so the sphere has radius 2.5 around (1.5, 2, 0).
    TQ3LineData line{{{{0, 0, 0}, nullptr}, {{3, 4, 0}, nullptr}}, nullptr};
    // radius: the farthest surface point from the box centre, worked by hand
    const struct {
        const char *name;
        std::function<TQ3GroupObject()> scene;
        TQ3Point3D centre;
        float radius;
    } cases[] = {
        {"one ball reaches its surface, not its box corners",
         [&] { TQ3GroupObject g = Q3DisplayGroup_New(); AddAll(g, {Ellipsoid(0.5f)}); return g; }, {0, 0, 0}, 0.5f},
        {"two unit balls 4 apart",
         [&] {
             TQ3GroupObject g = Q3DisplayGroup_New(), a = Q3DisplayGroup_New(), b = Q3DisplayGroup_New();
             AddAll(a, {Q3TranslateTransform_New(&left), Ellipsoid(1)});
             AddAll(b, {Q3TranslateTransform_New(&right), Ellipsoid(1)});
             AddAll(g, {a, b});
             return g;
         },
         {0, 0, 0}, 3.0f},
        {"a stretched ball reaches the end of its long axis",
         [&] { TQ3GroupObject g = Q3DisplayGroup_New(); AddAll(g, {Q3ScaleTransform_New(&stretch), Ellipsoid(1)}); return g; }, {0, 0, 0}, 3.0f},
        {"a line: half its length around its middle",
         [&] { TQ3GroupObject g = Q3DisplayGroup_New(); AddAll(g, {Q3Line_New(&line)}); return g; }, {1.5f, 2, 0}, 2.5f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Q3Hold scene(c.scene());
        Q3Hold view(Q3View_New());
        TQ3BoundingSphere s{};
        ASSERT_EQ(Q3View_StartBoundingSphere(view, kQ3ComputeBoundsExact), kQ3Success);
        ASSERT_EQ(Q3Object_Submit(scene, view), kQ3Success);
        ASSERT_EQ(Q3View_EndBoundingSphere(view, &s), kQ3ViewStatusDone);
        EXPECT_EQ(s.isEmpty, kQ3False);
        ExpectPointNear(s.origin, c.centre.x, c.centre.y, c.centre.z);
        EXPECT_NEAR(s.radius, c.radius, 1e-5f);
    }
}

// A point that is not finite is left out of the box whether it comes first,
// in the middle or last; radii whose squares overflow float still give a
// finite box and sphere.
TEST_F(BoundsTest, NonFinitePointsAreLeftOutInAnyOrderAndHugeRadiiStayFinite) {
    const float nan = std::nanf(""), inf = INFINITY;
    const TQ3Point3D a{-1, 2, 0}, b{3, -4, 5};
    for (const TQ3Point3D &bad : {TQ3Point3D{nan, 0, 0}, {0, inf, 0}, {0, 0, -inf}}) {
        // Position matters because comparisons with NaN are false: a NaN taken as the starting
        // bound would never be replaced by a later point. Points a and b alone give (-1, -4, 0) to
        // (3, 2, 5).
        const std::vector<TQ3Point3D> orders[] = {{bad, a, b}, {a, bad, b}, {a, b, bad}};
        for (const auto &points : orders) {
            std::vector<TQ3Vertex3D> v;
            for (const TQ3Point3D &p : points)
                v.push_back({p, nullptr});
            TQ3PolyLineData data = {TQ3Uns32(v.size()), v.data(), nullptr, nullptr};
            Q3Hold line(Q3PolyLine_New(&data));
            // The pointer difference is the index of the order, 0 to 2, which is also the place of
            // the bad point.
            SCOPED_TRACE(size_t(&points - orders));
            ExpectBox(Box(line), {-1, -4, 0}, {3, 2, 5});
        }
    }
    // Squaring 1e30 gives 1e60, far above the float limit of about 3.4e38, so a distance computed
    // with float squares would come out infinite.
    Q3Hold huge(Ellipsoid(1e30f));
    TQ3BoundingBox box = Box(huge);
    EXPECT_EQ(box.isEmpty, kQ3False);
    EXPECT_FLOAT_EQ(box.min.x, -1e30f);
    EXPECT_FLOAT_EQ(box.max.z, 1e30f);
    Q3Hold view(Q3View_New());
    TQ3BoundingSphere sphere{};
    ASSERT_EQ(Q3View_StartBoundingSphere(view, kQ3ComputeBoundsExact), kQ3Success);
    EXPECT_EQ(Q3Object_Submit(huge, view), kQ3Success);
    ASSERT_EQ(Q3View_EndBoundingSphere(view, &sphere), kQ3ViewStatusDone);
    EXPECT_FLOAT_EQ(sphere.radius, 1e30f);
}

} // namespace
