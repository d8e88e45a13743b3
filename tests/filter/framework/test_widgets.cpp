// Widgets, their handles, axes and guide lines: the geometry each builds, by
// hand-worked values, and what real picks of the built groups report.
#include <cmath>

#include "GroupContents.h"
#include "WidgetPickRig.h"
#include "framework/DAxesObject.h"
#include "framework/DCameraWidget.h"
#include "framework/DCentroidWidget.h"
#include "framework/DGeometryObject.h"
#include "framework/DGuideLineObject.h"
#include "framework/DOrbitWidget.h"
#include "framework/DRotateWidget.h"
#include "framework/DScaleWidget.h"
#include "framework/DTranslateWidget.h"
#include "framework/DWidgetHandle.h"

namespace {

// The tolerance is absolute, not relative. Near 500 and 1000, neighbouring floats lie about 3e-5
// and 6e-5 apart, so for the guide line ends it asks for the exact float.
constexpr float kTolerance = 1e-5f;
// The handle id of object 5.
constexpr std::uint32_t kH = 0x80000005;

void ExpectPoint(const KVector3D& p, float x, float y, float z, float tolerance = kTolerance) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

void ExpectColour(const TQ3ColorRGB& c, float r, float g, float b) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
}

TQ3BoundingBox Box(TQ3Point3D min, TQ3Point3D max) {
    return {min, max, kQ3False};
}

using Widgets = Q3FrameworkTest;

// The half extents are passed in directly as (1, 2, 3). Each diamond has its four vertices on two
// of the axes, at plus or minus the extent of that axis, so the first face lies in the plane y =
// 0. The pick id precedes the polygons because a style acts on the members that follow it in the
// group.
TEST_F(Widgets, AHandleIsThreeRedDiamondsUnderItsPickId) {
    DWidgetHandle handle(KVector3D(0, 0, 0), KVector3D(1, 2, 3), 0x1234);
    GroupMembers members(handle);
    ASSERT_EQ(members.Types(),
              (std::vector<TQ3ObjectType>{kQ3SetTypeAttribute, kQ3StyleTypePickID,
                                          kQ3StyleTypeBackfacing, kQ3GeometryTypePolygon,
                                          kQ3GeometryTypePolygon, kQ3GeometryTypePolygon}));
    ExpectColour(DiffuseOf(handle.GetAttributeSet()), 1, 0, 0);
    EXPECT_EQ(PickIdOf(members[1]), 0x1234u);
    const auto face1 = PointsOf(members[3]);
    ASSERT_EQ(face1.size(), 4u);
    ExpectPoint(face1[0], 1, 0, 0);
    ExpectPoint(face1[1], 0, 0, -3);
    ExpectPoint(face1[2], -1, 0, 0);
    ExpectPoint(face1[3], 0, 0, 3);
    const auto face3 = PointsOf(members[5]);
    ExpectPoint(face3[1], 0, -2, 0);
    ExpectPoint(face3[3], 0, 2, 0);
}

// Corner 0 is the maximum on all three axes. Corners 0 to 3 go round the +X face: (+,+,+),
// (+,+,-), (+,-,-), (+,-,+). Pick ids and edges are numbered by this order, so changing it changes
// what a pick reports.
TEST_F(Widgets, AScaleWidgetHasItsBoxCornersInTheirOrder) {
    DScaleWidget widget(Box({-1, -2, -3}, {1, 2, 3}), kH);
    ExpectPoint(widget.GetCorner(1), 1, 2, -3);
    ExpectPoint(widget.GetCorner(6), -1, -2, -3);
    ExpectPoint(widget.GetCenter(), 0, 0, 0);
    EXPECT_EQ(widget.GetCorner(0).w, 1.0f);
    EXPECT_EQ(widget.GetKind(), DWidget::kScale);

    // With no arguments the box runs from -1 to 1 on each axis.
    DScaleWidget unit;
    ExpectPoint(unit.GetCorner(0), 1, 1, 1);
    ExpectPoint(unit.GetCorner(7), -1, -1, 1);
}

TEST_F(Widgets, AScaleWidgetsHandlesFollowTheHandleScale) {
    DScaleWidget widget(Box({-1, -2, -3}, {1, 2, 3}), kH);
    // Scale (2, 2, 2) at view scale factor 0.5: half extent 0.5.
    widget.Build(KVector3D(2, 2, 2), KVector3D(1, 1, 1));
    GroupMembers members(widget);
    // The set, eight handles, the outline's pick id, twelve edges.
    ASSERT_EQ(members.size(), 22u);
    EXPECT_EQ(members.Count(kQ3GeometryTypeLine), 12u);
    EXPECT_EQ(PickIdOf(members[9]), kH + 0x10000000);
    // Member 0 is the attribute set, so corner n is member n + 1 and corner 2 is member 3. The
    // corner number goes into the id from bit 24 up: 0x80000005 becomes 0x82000005.
    GroupMembers corner2(members[3]);
    EXPECT_EQ(PickIdOf(corner2[1]), kH + (2u << 24));
    // A handle's own polygons start at its member 3, and the first vertex is the one at +X. So x
    // moves out by the half extent while y and z stay those of the corner.
    ExpectPoint(PointsOf(corner2[3])[0], 1.0f + 0.5f, -2, -3);

    // The first argument is unchanged, so the new handle size comes from the second alone: the
    // half extent is 0.5 / 0.5 = 1, where it was 0.5 / 1 before.
    widget.Build(KVector3D(2, 2, 2), KVector3D(0.5f, 0.5f, 0.5f));
    GroupMembers rebuilt(widget);
    ASSERT_EQ(rebuilt.size(), 22u) << "a build replaces everything";
    GroupMembers corner0(rebuilt[1]);
    ExpectPoint(PointsOf(corner0[3])[0], 1.0f + 1.0f, 2, 3);
    ExpectColour(DiffuseOf(widget.GetAttributeSet()), DWidget::kGrey, DWidget::kGrey,
                 DWidget::kGrey);
}

// The two transforms and the guide lines make 22 + 3 = 25 members. They have to stand last, since
// a transform in a group acts on what follows and would otherwise move the edges too. Translate
// comes before scale so that the scale applies to the lines first and the centre (1, 2, 3) stays
// unscaled; the other way round it would end up at (0.5, 0.5, 0.375).
TEST_F(Widgets, GuideLinesComeLastBehindTheCentreAndTheInverseScale) {
    DScaleWidget widget(Box({0, 0, 0}, {2, 4, 6}), kH);
    widget.ShowGuideLines(true, KVector3D(1, 0, 0));
    widget.Build(KVector3D(2, 4, 8), KVector3D(1, 1, 1));
    GroupMembers members(widget);
    ASSERT_EQ(members.size(), 25u);
    EXPECT_EQ(members.TypeAt(22), kQ3TransformTypeTranslate);
    EXPECT_EQ(members.TypeAt(23), kQ3TransformTypeScale);
    TQ3Vector3D t{};
    Q3TranslateTransform_Get(members[22], &t);
    EXPECT_EQ(t.x, 1.0f);
    EXPECT_EQ(t.y, 2.0f);
    EXPECT_EQ(t.z, 3.0f);
    TQ3Vector3D s{};
    Q3ScaleTransform_Get(members[23], &s);
    // The inverse of (2, 4, 8) consists of powers of two, which floats hold exactly, so plain
    // equality will do here.
    EXPECT_EQ(s.x, 0.5f);
    EXPECT_EQ(s.z, 0.125f);

    // The switch is followed by a build before the group is read again. The count must fall back
    // to 1 + 8 + 1 + 12 = 22, with neither transform left behind.
    widget.ShowGuideLines(false, KVector3D(1, 0, 0));
    widget.Build(KVector3D(2, 4, 8), KVector3D(1, 1, 1));
    GroupMembers without(widget);
    ASSERT_EQ(without.size(), 22u);
    EXPECT_EQ(without.TypeAt(21), kQ3GeometryTypeLine) << "the twelfth edge ends the group";
}

TEST_F(Widgets, PicksOnAScaleWidgetNameCornerEdgeAndGuideLine) {
    WidgetPickRig rig;
    DScaleWidget widget(Box({-1, -2, -3}, {1, 2, 3}), kH);
    widget.ShowGuideLines(true, KVector3D(1, 0, 0));
    // Handles of half extent 4, so a pick lands on a face well clear of the
    // box edges that meet at the corner.
    widget.Build(KVector3D(1, 1, 1), KVector3D(0.125f, 0.125f, 0.125f));
    rig.scene = {&widget};
    // The point is (1.5, 1.5) away from the corner in the plane z = 3. A diamond of half extent 4
    // covers the points where the two distances add up to at most 4, and 1.5 + 1.5 = 3 is inside.
    // The expected id is 0x83000005.
    EXPECT_EQ(rig.PickWorld(1.0f + 1.5f, -2.0f - 1.5f, 3.0f), kH + (3u << 24)) << "corner 3";
    EXPECT_EQ(rig.PickWorld(1.0f + 1.5f, 2.0f + 1.5f, 3.0f), kH) << "corner 0: the bare base id";
    // Small handles again for the edge and the guide line.
    widget.Build(KVector3D(1, 1, 1), KVector3D(1, 1, 1));
    // Edge 1-2 runs from (1, 2, -3) to (1, -2, -3), and this is its middle. The handles now reach
    // just 0.5 from the corners, so they end at y = 1.5 and y = -1.5 and leave the middle free.
    EXPECT_EQ(rig.PickWorld(1.0f, 0.0f, -3.0f), kH + 0x10000000u) << "the edge 1-2";
    // The box is centred on the origin, so the line along x passes through (10, 0, 0), far outside
    // the box. It has no id of its own: the outline's pick id style stands earlier in the same
    // group and still applies.
    EXPECT_EQ(rig.PickWorld(10.0f, 0.0f, 0.0f), kH + 0x10000000u) << "a guide line";
    EXPECT_EQ(rig.PickWorld(-10.0f, 10.0f, 0.0f), WidgetPickRig::kNoHit);
}

TEST_F(Widgets, ATranslateWidgetIsTheOutlineAlone) {
    WidgetPickRig rig;
    DTranslateWidget widget(Box({-1, -2, -3}, {1, 2, 3}), kH);
    EXPECT_EQ(widget.GetKind(), DWidget::kTranslate);
    // The group is read without a call to Build, so the constructor must already have filled it:
    // the set, one pick id and twelve edges make 14.
    GroupMembers members(widget);
    ASSERT_EQ(members.size(), 14u);
    EXPECT_EQ(PickIdOf(members[1]), kH + 0x10000000u);
    const auto edge = PointsOf(members[2]);
    ExpectPoint(edge[0], 1, 2, 3);
    ExpectPoint(edge[1], 1, 2, -3);
    rig.scene = {&widget};
    EXPECT_EQ(rig.PickWorld(1.0f, 0.0f, -3.0f), kH + 0x10000000u);
}

// The sphere's centre (5, 5, 5) must have no effect: handles and rings use its radius alone and
// are laid out about the origin.
TEST_F(Widgets, ARotateWidgetsRingsLieAboutTheOrigin) {
    TQ3BoundingSphere sphere{{5, 5, 5}, 2.0f, kQ3False};
    DRotateWidget widget(sphere, kH);
    EXPECT_EQ(widget.GetKind(), DWidget::kRotate);
    EXPECT_FALSE(widget.UsesObjectScale());
    // Handle points are counted from 0 but handle pick codes from 1, so point 0 is handle 1 (+X)
    // and point 4 is handle 5 (+Z).
    ExpectPoint(widget.GetHandlePoint(0), 2, 0, 0);
    ExpectPoint(widget.GetHandlePoint(3), 0, -2, 0);
    ExpectPoint(widget.GetHandlePoint(5), 0, 0, -2);
    widget.Build(KVector3D(1, 1, 1), 0.25f);

    // A ring holds its set, its pick id and then its polyline, hence member 2. Ring codes run from
    // 1 to 3.
    const auto ringPoints = [&widget](int code) {
        GroupMembers ring(*widget.GetRing(code));
        return PointsOf(ring[2]);
    };
    const auto ring1 = ringPoints(1);
    ASSERT_EQ(ring1.size(), 33u) << "32 vertices, closed";
    // The last vertex repeats the first to close the ring. Each of the 32 steps is 11.25 degrees,
    // so vertex 8 is a quarter turn on, from +Y to +X. Ring 1 therefore lies in z = 0.
    ExpectPoint(ring1[0], 0, 2, 0);
    ExpectPoint(ring1[8], 2, 0, 0, 1e-6f);
    ExpectPoint(ring1[32], 0, 2, 0);
    ExpectPoint(ringPoints(2)[0], 0, 0, 2);
    ExpectPoint(ringPoints(3)[0], 2, 0, 0);

    // Handle 1 (+X): half extent 0.5 / 0.25.
    GroupMembers members(widget);
    ASSERT_EQ(members.size(), 10u) << "the set, six handles, three rings";
    GroupMembers plusX(members[1]);
    EXPECT_EQ(PickIdOf(plusX[1]), kH + (1u << 24));
    // The handle sits at x = 2 and reaches 0.5 / 0.25 = 2 further, so its outer vertex is at 4.
    ExpectPoint(PointsOf(plusX[3])[0], 4, 0, 0);
}

TEST_F(Widgets, ARotateWidgetRebuildsItsRingsInPlaceAndHighlightsOne) {
    TQ3BoundingSphere sphere{{0, 0, 0}, 2.0f, kQ3False};
    DRotateWidget widget(sphere, kH);
    widget.Build(KVector3D(1, 1, 1), 1.0f);
    widget.HighlightRing(2, true);
    ExpectColour(DiffuseOf(widget.GetRing(2)->GetAttributeSet()), 1, 0, 1);
    ExpectColour(DiffuseOf(widget.GetRing(1)->GetAttributeSet()), DWidget::kGrey, DWidget::kGrey,
                 DWidget::kGrey);
    ExpectColour(DiffuseOf(widget.GetRing(3)->GetAttributeSet()), DWidget::kGrey, DWidget::kGrey,
                 DWidget::kGrey);
    // There is no ring 4. Highlighting it must pass without effect, and asking for it gives null.
    widget.HighlightRing(4, true);
    EXPECT_EQ(widget.GetRing(4), nullptr);

    // This build has the same arguments as the first, so a ring with more than three members could
    // come only from parts piling up instead of being replaced.
    widget.Build(KVector3D(1, 1, 1), 1.0f);
    for (int code = 1; code <= 3; ++code) {
        GroupMembers ring(*widget.GetRing(code));
        EXPECT_EQ(ring.Types(), (std::vector<TQ3ObjectType>{kQ3SetTypeAttribute, kQ3StyleTypePickID,
                                                            kQ3GeometryTypePolyLine}))
            << "ring " << code;
        // The ring code goes in from bit 28, above the handle codes at bit 24, so the two cannot
        // be confused: ring 3 gives 0xB0000005 and handle 5 gives 0x85000005.
        EXPECT_EQ(PickIdOf(ring[1]), kH + (static_cast<std::uint32_t>(code) << 28));
    }
    // A build greys a highlighted ring.
    ExpectColour(DiffuseOf(widget.GetRing(2)->GetAttributeSet()), DWidget::kGrey, DWidget::kGrey,
                 DWidget::kGrey);
}

TEST_F(Widgets, PicksOnARotateWidgetNameRingAndHandle) {
    WidgetPickRig rig;
    TQ3BoundingSphere sphere{{0, 0, 0}, 5.0f, kQ3False};
    DRotateWidget widget(sphere, kH);
    widget.Build(KVector3D(1, 1, 1), 1.0f);
    rig.scene = {&widget};
    // Ring 2 lies in x = 0: its nearest point to the camera is (0, 0, 5),
    // where handle 5 (+Z) sits; further round it is the ring alone.
    EXPECT_EQ(rig.PickWorld(0.0f, 5.0f * std::sin(0.6f), 5.0f * std::cos(0.6f)), kH + 0x20000000u);
    // Ring 1 starts at +Y and turns towards +X, hence the sine in x and the cosine in y. Vertex 3
    // lies at 3 * 0.196 = 0.589 radians, so a point at 0.6 on the true circle is almost exactly on
    // the 32-sided polyline too.
    EXPECT_EQ(rig.PickWorld(5.0f * std::sin(0.6f), 5.0f * std::cos(0.6f), 0.0f), kH + 0x10000000u);
    EXPECT_EQ(rig.PickWorld(0.0f, 0.0f, 5.0f), kH + (5u << 24));
}

// Each arrow takes three members: the shaft and two triangles at right angles to each other. With
// length 2 the head is a quarter of it long (2 - 0.5 = 1.5) and a tenth of it wide to each side
// (0.2).
TEST_F(Widgets, AxesAreArrowsWithCrossedHeads) {
    DAxesObject axes(KVector3D(0, 0, 0), KVector3D(2, 2, 2));
    GroupMembers members(axes);
    ASSERT_EQ(members.size(), 9u);
    const auto shaft = PointsOf(members[0]);
    ExpectPoint(shaft[1], 2, 0, 0);
    const auto first = PointsOf(members[1]);
    ExpectPoint(first[0], 2, 0, 0);
    ExpectPoint(first[1], 1.5f, -0.2f, 0);
    ExpectPoint(first[2], 1.5f, 0.2f, 0);
    const auto second = PointsOf(members[2]);
    ExpectPoint(second[1], 1.5f, 0, -0.2f);
    ExpectPoint(second[2], 1.5f, 0, 0.2f);
    char tag[32] = {};
    EXPECT_FALSE(DGeometryObject::GetTagName(members[0], tag, sizeof tag)) << "no name, no tag";

    // Unequal lengths show which one sets each measure, which equal lengths would hide. The y
    // arrow starts at member 3, and its head is 2 / 4 = 0.5 long, from 3 down to 2.5. The half
    // widths follow the axis they spread along: 0.1 * 1 in x gives 0.9, and 0.1 * 4 in z gives
    // 0.6.
    DAxesObject uneven(KVector3D(1, 1, 1), KVector3D(1, 2, 4));
    GroupMembers y(uneven);
    const auto head = PointsOf(y[4]);
    ExpectPoint(head[0], 1, 3, 1);
    ExpectPoint(head[1], 0.9f, 2.5f, 1);
    ExpectPoint(PointsOf(y[5])[1], 1, 2.5f, 0.6f);
}

TEST_F(Widgets, GuideLinesRunThroughTheDirection) {
    DGuideLineObject guides(KVector3D(1, 0, 0));
    GroupMembers lines(guides);
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i : {0u, 1u}) {
        const auto line = PointsOf(lines[i]);
        ExpectPoint(line[0], 500, 0, 0);
        ExpectPoint(line[1], -500, 0, 0);
    }
    // The direction has no y or z part, so these two lines shrink to a single point at the
    // direction itself. They stay in the group, which keeps the count at four.
    for (std::size_t i : {2u, 3u}) {
        const auto line = PointsOf(lines[i]);
        ExpectPoint(line[0], 1, 0, 0);
        ExpectPoint(line[1], 1, 0, 0);
    }
    // An update replaces the four lines instead of adding to them. The direction is not
    // normalised: a y of 2 reaches 2 * 500 = 1000.
    guides.Update(KVector3D(0, 2, 0));
    GroupMembers updated(guides);
    ASSERT_EQ(updated.size(), 4u);
    ExpectPoint(PointsOf(updated[2])[0], 0, 1000, 0);
}

TEST_F(Widgets, TheFactoryOnlyWidgetsBuildTheirFewParts) {
    DCameraWidget camera;
    camera.Build(KVector3D(1, 1, 1));
    EXPECT_EQ(GroupMembers(camera).size(), 1u) << "a camera widget draws nothing";
    EXPECT_EQ(camera.GetKind(), DWidget::kNone);
    ExpectPoint(camera.GetPoint(1), -1, 0, 1);

    WidgetPickRig rig;
    DLightWidget light;
    light.Build(KVector3D(1, 1, 1));
    rig.scene = {&light};
    EXPECT_EQ(GroupMembers(light).size(), 3u);
    // These ids are plain 0 and 1, with no object id or handle code mixed in.
    EXPECT_EQ(rig.PickWorld(1.2f, 0.2f, 1.0f), 0u);
    EXPECT_EQ(rig.PickWorld(-1.2f, 0.2f, 1.0f), 1u);

    DCentroidWidget centroid;
    centroid.SetCentroid(KVector3D(1, 2, 3));
    centroid.SetReferenceScale(KVector3D(2, 2, 2));
    EXPECT_EQ(centroid.GetKind(), DWidget::kNone);
    DOrbitWidget orbit;
    EXPECT_EQ(orbit.GetKind(), DWidget::kNone);
    EXPECT_FALSE(orbit.UsesObjectScale());
}

using TaggedWidgets = Q3ElementsTest;

TEST_F(TaggedWidgets, CentroidAndOrbitWidgetsTagTheirParts) {
    DCentroidWidget centroid;
    centroid.SetCentroid(KVector3D(1, 2, 3));
    centroid.SetReferenceScale(KVector3D(2, 2, 2));
    centroid.Build(KVector3D(2, 4, 1));
    GroupMembers members(centroid);
    ASSERT_EQ(members.size(), 3u);
    TQ3Vector3D t{};
    // The offset is centroid times reference scale divided by build scale, axis by axis: 1 * 2 / 2
    // = 1, 2 * 2 / 4 = 1 and 3 * 2 / 1 = 6.
    Q3TranslateTransform_Get(members[1], &t);
    EXPECT_EQ(t.x, 1.0f);
    EXPECT_EQ(t.y, 1.0f);
    EXPECT_EQ(t.z, 6.0f);
    GroupMembers axes(members[2]);
    char name[32] = {};
    ASSERT_TRUE(DGeometryObject::GetTagName(axes[0], name, sizeof name));
    EXPECT_STREQ(name, "CentroidAxes");
    ExpectPoint(PointsOf(axes[0])[1], 0.5f, 0, 0);

    WidgetPickRig rig;
    DOrbitWidget orbit;
    orbit.Build(KVector3D(0, 0, 2), 1.0f);
    // The axis is stored at unit length, so (0, 0, 2) becomes (0, 0, 1).
    ExpectPoint(orbit.GetAxis(), 0, 0, 1);
    // These rings hold no pick id, so the polyline is member 1, where a rotate widget's ring has
    // it at member 2.
    GroupMembers ring(*orbit.GetRing(1));
    ASSERT_EQ(ring.size(), 2u) << "no pick id of its own";
    ASSERT_TRUE(DGeometryObject::GetTagName(ring[1], name, sizeof name));
    EXPECT_STREQ(name, "OrbitGripBox");
    ExpectColour(DiffuseOf(orbit.GetRing(3)->GetAttributeSet()), 0, 1, 0);
    rig.scene = {&orbit};
    EXPECT_EQ(rig.PickWorld(0.2f, 0.2f, 1.0f), 0u) << "the handles carry pick id 0";

    // A zero vector has no direction; it must stay zero, since dividing by its length would give
    // NaN.
    orbit.Build(KVector3D(0, 0, 0), 1.0f);
    ExpectPoint(orbit.GetAxis(), 0, 0, 0);
}

} // namespace
