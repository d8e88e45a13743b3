// Window-point picking: hits, tolerances, pick ids, paths and ordering.
#include "q3_view_support.h"

#include "qd3d/q3_pick.h"

#include <cmath>

namespace {

class PickTest : public Q3Test {
protected:
    // 100 x 100 pixels over world -2..2: 25 pixels per unit.
    static TQ3Point2D Window(float x, float y) { return {(x / 2 + 1) * 50, (1 - y / 2) * 50}; }

    TQ3Uns32 Pick(ViewRig &rig, TQ3Object scene, TQ3Point2D at, TQ3PickObject *keep = nullptr) {
        TQ3WindowPointPickData data{{kQ3PickSortNearToFar, 0x3F, 0}, at, 2.0f, 2.0f};
        TQ3PickObject pick = Q3WindowPointPick_New(&data);
        EXPECT_NE(pick, nullptr);
        EXPECT_EQ(Q3View_StartPicking(rig.view, pick), kQ3Success);
        EXPECT_EQ(Q3Object_Submit(scene, rig.view), kQ3Success);
        EXPECT_EQ(Q3View_EndPicking(rig.view), kQ3ViewStatusDone);
        TQ3Uns32 n = 0;
        EXPECT_EQ(Q3Pick_GetNumHits(pick, &n), kQ3Success);
        if (keep)
            *keep = pick;
        else
            Q3Object_Dispose(pick);
        return n;
    }
};

TEST_F(PickTest, HandleInFrontOfAModelInsideNestedPickIdsComesFirst) {
    ViewRig rig(100, 100, 2);
    // widget group (id 5) with a 2 x 2 x 2 model box around the origin and
    // a handle group (id 0x1000001) holding a small box nearer the eye
    Q3Hold widget(Q3DisplayGroup_New());
    TQ3GroupObject handle = Q3DisplayGroup_New();
    TQ3GeometryObject small = MakeBox({-0.25f, -0.25f, 2}, 0.5f, 0.5f, 0.5f);
    TQ3GeometryObject model = MakeBox({-1, -1, -1}, 2, 2, 2);
    Q3Shared_GetReference(small);
    Q3Shared_GetReference(model);
    AddAll(handle, {Q3PickIDStyle_New(0x1000001), small});
    AddAll(widget, {Q3PickIDStyle_New(5), model, handle});

    TQ3PickObject pick = nullptr;
    ASSERT_EQ(Pick(rig, widget, Window(0, 0), &pick), 2u);
    const struct {
        TQ3Uns32 id;
        TQ3GeometryObject object;
        float distance; // from the eye at z = 10 to the front face
        TQ3Uns32 depth;
    } expected[] = {{0x1000001, small, 10 - 2.5f, 2}, {5, model, 10 - 1.0f, 1}};
    for (TQ3Uns32 i = 0; i < 2; ++i) {
        TQ3PickDetail mask = 0;
        EXPECT_EQ(Q3Pick_GetPickDetailValidMask(pick, i, &mask), kQ3Success);
        EXPECT_EQ(mask, 0x3Fu);
        TQ3Uns32 id = 0;
        float distance = 0;
        TQ3Object object = nullptr;
        TQ3HitPath path{};
        TQ3Point3D xyz{};
        TQ3Matrix4x4 m{};
        EXPECT_EQ(Q3Pick_GetPickDetailData(pick, i, kQ3PickDetailMaskPickID, &id), kQ3Success);
        EXPECT_EQ(Q3Pick_GetPickDetailData(pick, i, kQ3PickDetailMaskDistance, &distance), kQ3Success);
        EXPECT_EQ(Q3Pick_GetPickDetailData(pick, i, kQ3PickDetailMaskObject, &object), kQ3Success);
        EXPECT_EQ(Q3Pick_GetPickDetailData(pick, i, kQ3PickDetailMaskPath, &path), kQ3Success);
        EXPECT_EQ(Q3Pick_GetPickDetailData(pick, i, kQ3PickDetailMaskXYZ, &xyz), kQ3Success);
        EXPECT_EQ(Q3Pick_GetPickDetailData(pick, i, kQ3PickDetailMaskLocalToWorldMatrix, &m), kQ3Success);
        EXPECT_EQ(id, expected[i].id);
        EXPECT_NEAR(distance, expected[i].distance, 1e-4);
        EXPECT_EQ(object, expected[i].object);
        EXPECT_EQ(path.rootGroup, widget.object);
        EXPECT_EQ(path.depth, expected[i].depth);
        ExpectPointNear(xyz, 0, 0, 10 - expected[i].distance, 1e-4f);
        EXPECT_EQ(m.value[3][3], 1.0f);
        // the last position of the path holds the hit geometry
        TQ3GroupObject holder = path.depth == 2 ? handle : widget.object;
        TQ3Object member = nullptr;
        EXPECT_EQ(Q3Group_GetPositionObject(holder, path.positions[path.depth - 1], &member), kQ3Success);
        EXPECT_EQ(member, expected[i].object);
        Q3Object_Dispose(member);
        Q3HitPath_EmptyData(&path);
        Q3Object_Dispose(object);
    }
    EXPECT_EQ(Q3Pick_GetPickDetailData(pick, 2, kQ3PickDetailMaskPickID, &pick), kQ3Failure) << "no third hit";
    Q3Object_Dispose(pick);
    Q3Object_Dispose(small);
    Q3Object_Dispose(model);
    Q3Error_Get(nullptr);

    // beside the handle only the model; outside both, nothing
    EXPECT_EQ(Pick(rig, widget, Window(0.8f, -0.8f)), 1u);
    EXPECT_EQ(Pick(rig, widget, Window(1.5f, 1.5f)), 0u);
    // an undrawn group is not picked
    Q3DisplayGroup_SetState(handle, 0);
    EXPECT_EQ(Pick(rig, widget, Window(0, 0)), 1u);
}

TEST_F(PickTest, LinesAndPointsAreHitWithinTheirTolerances) {
    ViewRig rig(100, 100, 2);
    TQ3LineData line{{{{-1, 0, 0}, nullptr}, {{1, 0, 0}, nullptr}}, nullptr};
    TQ3PointData point{{1.5f, 1.5f, 0}, nullptr};
    Q3Hold group(Q3DisplayGroup_New());
    AddAll(group, {Q3Line_New(&line), Q3Point_New(&point)});
    TQ3Point2D onLine = Window(0.2f, 0), onPoint = Window(1.5f, 1.5f);
    const struct {
        float dx, dy;
        TQ3Uns32 lineHits, pointHits;
    } cases[] = {
        {0, 0, 1, 1}, {0, 1.9f, 1, 1}, {0, -1.9f, 1, 1}, {1.2f, 1.2f, 1, 1}, {0, 2.5f, 0, 0}, {2.0f, 2.0f, 1, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Pick(rig, group, {onLine.x + c.dx, onLine.y + c.dy}), c.lineHits) << c.dx << "," << c.dy;
        EXPECT_EQ(Pick(rig, group, {onPoint.x + c.dx, onPoint.y + c.dy}), c.pointHits) << c.dx << "," << c.dy;
    }
    // past the line's end by more than the tolerance
    TQ3Point2D end = Window(1, 0);
    EXPECT_EQ(Pick(rig, group, {end.x + 3, end.y}), 0u);
}

TEST_F(PickTest, TransformsInGroupsMoveWhatIsHitAndSortingAndLimitsApply) {
    ViewRig rig(100, 100, 2);
    const TQ3Vector3D right{1, 0, 0}, far{0, 0, -3};
    // three unit boxes stacked along z at x = 1 (moved there by a transform)
    Q3Hold scene(Q3DisplayGroup_New());
    TQ3GroupObject moved = Q3DisplayGroup_New();
    AddAll(moved, {Q3TranslateTransform_New(&right), MakeBox({-0.5f, -0.5f, 0}, 1, 1, 1), Q3TranslateTransform_New(&far),
                   MakeBox({-0.5f, -0.5f, 0}, 1, 1, 1), Q3TranslateTransform_New(&far), MakeBox({-0.5f, -0.5f, 0}, 1, 1, 1)});
    AddAll(scene, {moved});
    EXPECT_EQ(Pick(rig, scene, Window(0, 0)), 0u) << "the boxes were moved away from x = 0";
    const struct {
        TQ3PickSort sort;
        TQ3Uns32 limit;
        std::vector<float> distances;
    } cases[] = {
        {kQ3PickSortNearToFar, 0, {9, 12, 15}},
        {kQ3PickSortFarToNear, 0, {15, 12, 9}},
        {kQ3PickSortNearToFar, 2, {9, 12}},
    };
    for (const auto &c : cases) {
        TQ3WindowPointPickData data{{c.sort, kQ3PickDetailMaskDistance, c.limit}, Window(1, 0), 2, 2};
        Q3Hold pick(Q3WindowPointPick_New(&data));
        ASSERT_EQ(Q3View_StartPicking(rig.view, pick), kQ3Success);
        Q3DisplayGroup_Submit(scene, rig.view);
        Q3View_EndPicking(rig.view);
        TQ3Uns32 n = 0;
        Q3Pick_GetNumHits(pick, &n);
        ASSERT_EQ(n, c.distances.size());
        for (TQ3Uns32 i = 0; i < n; ++i) {
            float d = 0;
            EXPECT_EQ(Q3Pick_GetPickDetailData(pick, i, kQ3PickDetailMaskDistance, &d), kQ3Success);
            // eye (0, 0, 10) to (1, 0, 1 - 3i): sqrt(1 + z^2)
            EXPECT_NEAR(d, std::sqrt(1 + c.distances[i] * c.distances[i]), 1e-3);
            TQ3Uns32 id;
            EXPECT_EQ(Q3Pick_GetPickDetailData(pick, i, kQ3PickDetailMaskPickID, &id), kQ3Failure) << "not asked for";
        }
    }
    Q3Error_Get(nullptr);
}

// A pick point must be finite: NaN and infinities are refused by New and
// SetData alike (the tolerances were already checked).
TEST_F(PickTest, NonFinitePickPointsAreRefused) {
    const float nan = std::nanf(""), inf = INFINITY;
    TQ3WindowPointPickData good{{kQ3PickSortNearToFar, 0x3F, 0}, {50, 50}, 2.0f, 2.0f};
    Q3Hold pick(Q3WindowPointPick_New(&good));
    ASSERT_NE(pick.object, nullptr);
    for (TQ3Point2D at : {TQ3Point2D{nan, 50}, {50, nan}, {inf, 50}, {50, -inf}}) {
        TQ3WindowPointPickData bad = good;
        bad.point = at;
        EXPECT_EQ(Q3WindowPointPick_New(&bad), nullptr) << at.x << "," << at.y;
        EXPECT_EQ(Q3WindowPointPick_SetData(pick, &bad), kQ3Failure) << at.x << "," << at.y;
    }
    TQ3WindowPointPickData kept{};
    Q3WindowPointPick_GetData(pick, &kept);
    EXPECT_EQ(kept.point.x, 50.0f) << "a refused change keeps the old data";
    Q3Error_Get(nullptr);
}

// Points far outside the window, where the products of window coordinates
// overflow float, hit nothing; the same scene is hit at its centre.
TEST_F(PickTest, PointsFarOutsideTheWindowHitNothing) {
    ViewRig rig(100, 100, 2);
    TQ3LineData line{{{{-1, 0, 0}, nullptr}, {{1, 0, 0}, nullptr}}, nullptr};
    Q3Hold scene(Q3DisplayGroup_New());
    AddAll(scene, {MakeBox({-1, -1, -1}, 2, 2, 2), Q3Line_New(&line)});
    for (TQ3Point2D at : {TQ3Point2D{1e19f, 50}, {50, -1e20f}, {3e38f, 3e38f}, {-3e38f, 50}})
        EXPECT_EQ(Pick(rig, scene, at), 0u) << at.x << "," << at.y;
    EXPECT_EQ(Pick(rig, scene, Window(0, 0)), 2u);
}

// A vertex that is not finite leaves out the segments and triangles it is
// part of, wherever it stands in the list; the finite ones are hit as
// before, and nothing is hit at the window's corner, where a NaN window
// point used to land.
TEST_F(PickTest, ANonFiniteVertexLeavesOutOnlyThePiecesItIsPartOf) {
    ViewRig rig(100, 100, 2);
    const float nan = std::nanf(""), inf = INFINITY;
    const TQ3Point3D a{-1, 0, 0}, b{1, 0, 0};
    const struct {
        std::vector<TQ3Point3D> points;
        TQ3Uns32 hitsAtCentre;
    } lines[] = {
        {{a, b, {nan, 0, 0}}, 1}, {{{nan, 0, 0}, a, b}, 1}, {{a, {0, nan, 0}, b}, 0},
        {{{inf, 0, 0}, b}, 0},    {{a, {0, 0, -inf}}, 0},
    };
    for (const auto &c : lines) {
        std::vector<TQ3Vertex3D> v;
        for (const TQ3Point3D &p : c.points)
            v.push_back({p, nullptr});
        TQ3PolyLineData data = {TQ3Uns32(v.size()), v.data(), nullptr, nullptr};
        Q3Hold scene(Q3DisplayGroup_New());
        AddAll(scene, {Q3PolyLine_New(&data)});
        const size_t k = size_t(&c - lines);
        EXPECT_EQ(Pick(rig, scene, Window(0, 0)), c.hitsAtCentre) << "polyline " << k;
        EXPECT_EQ(Pick(rig, scene, {0, 0}), 0u) << "polyline " << k;
        EXPECT_EQ(Pick(rig, scene, {100, 100}), 0u) << "polyline " << k;
    }
    for (float bad : {nan, inf, -inf}) {
        TQ3TriangleData t{{{{bad, 0, 0}, nullptr}, {{1, -1, 0}, nullptr}, {{1, 1, 0}, nullptr}}, nullptr};
        Q3Hold scene(Q3DisplayGroup_New());
        AddAll(scene, {Q3Triangle_New(&t)});
        EXPECT_EQ(Pick(rig, scene, {0, 0}), 0u) << bad;
        EXPECT_EQ(Pick(rig, scene, Window(0.9f, 0)), 0u) << bad;
    }
}

} // namespace
