// Groups, light wrappers and the grid.
#include <cmath>
#include <vector>

#include "Q3FrameworkTest.h"
#include "ViewerRig.h"
#include "framework/DDisplayGroup.h"
#include "framework/DGridObject.h"
#include "framework/DGroupObject.h"
#include "framework/DLightObject.h"
#include "framework/DLineObject.h"
#include "framework/FailureCodes.h"
#include "framework/NameTagAttributes.h"

namespace {

using Groups = Q3FrameworkTest;

// The members of a group in order (new references, let go by the caller
// through Release).
std::vector<TQ3Object> Members(const DGroupObject& group) {
    // Walks the group by its positions, so the result has the members in group order and an empty
    // group gives an empty vector.
    std::vector<TQ3Object> out;
    TQ3GroupPosition position = group.GetFirstPosition();
    while (position != nullptr) {
        TQ3Object object = nullptr;
        // Q3Group_GetPositionObject returns a new reference. The objects in the vector stay valid
        // even if the group drops them, and each one has to be disposed of once.
        Q3Group_GetPositionObject(group.GetQ3Object(), position, &object);
        out.push_back(object);
        // Moves the position on in place. It becomes null after the last member, which ends the
        // loop.
        Q3Group_GetNextPosition(group.GetQ3Object(), &position);
    }
    return out;
}

void Release(std::vector<TQ3Object>& objects) {
    for (TQ3Object o : objects) Q3Object_Dispose(o);
    // Clearing drops the handles just disposed of, so that the same vector can be filled again and
    // released a second time.
    objects.clear();
}

TEST_F(Groups, DefaultLightsAreAmbientDirectionalAndPoint) {
    DLightGroup lights;
    lights.AddDefaultLights();
    std::vector<TQ3Object> members = Members(lights);
    // This has to be an ASSERT, since the lines below index members 0 to 2.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(Q3Light_GetType(members[0]), TQ3ObjectType{kQ3LightTypeAmbient});
    EXPECT_EQ(Q3Light_GetType(members[1]), TQ3ObjectType{kQ3LightTypeDirectional});
    EXPECT_EQ(Q3Light_GetType(members[2]), TQ3ObjectType{kQ3LightTypePoint});
    float brightness = 0.0f;
    Q3Light_GetBrightness(members[0], &brightness);
    EXPECT_FLOAT_EQ(brightness, 0.2f);
    Q3Light_GetBrightness(members[1], &brightness);
    EXPECT_FLOAT_EQ(brightness, 0.2f);
    Q3Light_GetBrightness(members[2], &brightness);
    EXPECT_FLOAT_EQ(brightness, 1.0f);
    TQ3Vector3D direction{};
    Q3DirectionalLight_GetDirection(members[1], &direction);
    // Comparing x with z checks the heading without fixing the length of the vector.
    EXPECT_FLOAT_EQ(direction.x, direction.z) << "towards (10, 0, 10)";
    EXPECT_GT(direction.x, 0.0f);
    EXPECT_EQ(direction.y, 0.0f);
    TQ3Point3D location{};
    Q3PointLight_GetLocation(members[2], &location);
    EXPECT_EQ(location.x, -10.0f);
    EXPECT_EQ(location.z, 10.0f);
    Release(members);

    ViewerRig rig(4, 4);
    EXPECT_EQ(ThrownCode([&] { rig.viewer.SetLightGroup(&lights); }), 0);
}

TEST_F(Groups, AnAttributeDisplayGroupKeepsItsSetAndColourAcrossEmpty) {
    DAttributeDisplayGroup group;
    // The group's own attribute set is a member too, so a new group already counts one object.
    EXPECT_EQ(group.CountObjects(), 1u);
    EXPECT_EQ(group.GetUserValue(), 0);
    group.SetDiffuseColor(0.0f, 0.0f, 1.0f);
    // The DLineObject is a temporary that ends with this statement. The group holds its own
    // reference, which keeps the line alive.
    group.Add(DLineObject(KVector3D(), KVector3D(1.0f, 0.0f, 0.0f), -1.0f, -1.0f, -1.0f));
    group.AddColorMember(1.0f, 0.0f, 0.0f);
    // The three members are the group's own set, the line and the colour member.
    EXPECT_EQ(group.CountObjects(), 3u);
    // Empty drops the line and the red colour member but leaves the group's own set in place,
    // still with the blue given before.
    group.Empty();
    std::vector<TQ3Object> members = Members(group);
    ASSERT_EQ(members.size(), 1u);
    // Comparing handles shows that this is the very same set and not a copy with equal contents.
    EXPECT_EQ(members[0], group.GetAttributeSet().GetQ3Object());
    TQ3ColorRGB colour{};
    ASSERT_EQ(Q3AttributeSet_Get(members[0], kQ3AttributeTypeDiffuseColor, &colour), kQ3Success);
    EXPECT_EQ(colour.b, 1.0f);
    Release(members);

    // A member put first goes before the attribute set.
    DLineObject line(KVector3D(), KVector3D(0.0f, 1.0f, 0.0f), -1.0f, -1.0f, -1.0f);
    group.AddFirst(line);
    members = Members(group);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0], line.GetQ3Object());
    Release(members);
}

// A colour group also keeps its colour in a set that is one of its members. Setting the colour
// twice must not leave two sets, and emptying must remove the line alone.
TEST_F(Groups, AColourGroupPutsItsSetBackAfterEmpty) {
    DColorGroup group;
    group.SetColor(0.5f, 0.5f, 0.5f);
    group.SetColor(0.25f, 0.5f, 0.5f);
    group.Add(DLineObject(KVector3D(), KVector3D(1.0f, 0.0f, 0.0f), -1.0f, -1.0f, -1.0f));
    group.Empty();
    std::vector<TQ3Object> members = Members(group);
    ASSERT_EQ(members.size(), 1u);
    TQ3ColorRGB colour{};
    ASSERT_EQ(Q3AttributeSet_Get(members[0], kQ3AttributeTypeDiffuseColor, &colour), kQ3Success);
    EXPECT_EQ(colour.r, 0.25f) << "the second colour is in effect";
    Release(members);
}

TEST_F(Groups, RemovingALightTwiceFailsTheSecondTime) {
    DLightGroup lights;
    DAmbientLight ambient(0.5f);
    DPointLight point(KVector3D(1.0f, 2.0f, 3.0f));
    DSpotLight spot;
    lights.Add(ambient);
    lights.Add(point);
    lights.Add(spot);
    // Removing takes the light out of the group only. The wrapper still holds it, so the same
    // light can be added again further down.
    lights.Remove(point);
    std::vector<TQ3Object> members = Members(lights);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0], ambient.GetQ3Object());
    EXPECT_EQ(members[1], spot.GetQ3Object());
    Release(members);
    // The light is no longer in the group, so the second removal throws kFailNil and the two
    // remaining members stay.
    EXPECT_EQ(ThrownCode([&] { lights.Remove(point); }), kFailNil);
    EXPECT_EQ(lights.CountObjects(), 2u);
    // The first argument is the member to follow and the second is the one to add, so the order
    // becomes ambient, point, spot.
    lights.AddAfter(ambient, point);
    members = Members(lights);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[1], point.GetQ3Object());
    Release(members);
    // Only the spot light matches the type, so the ambient and the point light remain.
    lights.EmptyObjectsOfType(kQ3LightTypeSpot);
    EXPECT_EQ(lights.CountObjects(), 2u);
}

TEST_F(Groups, VisibilityTouchesOnlyTheDrawnBit) {
    DDisplayGroup group;
    TQ3DisplayGroupState state = 0;
    // Two bits are set at the start, so that a SetVisible which overwrote the whole state would
    // lose the inline bit and be noticed.
    ASSERT_EQ(Q3DisplayGroup_SetState(group.GetQ3Object(), kQ3DisplayGroupStateMaskIsDrawn |
                                                               kQ3DisplayGroupStateMaskIsInline),
              kQ3Success);
    group.SetVisible(false);
    Q3DisplayGroup_GetState(group.GetQ3Object(), &state);
    EXPECT_EQ(state, TQ3DisplayGroupState{kQ3DisplayGroupStateMaskIsInline});
    group.SetVisible(true);
    Q3DisplayGroup_GetState(group.GetQ3Object(), &state);
    EXPECT_EQ(state, TQ3DisplayGroupState{kQ3DisplayGroupStateMaskIsDrawn |
                                          kQ3DisplayGroupStateMaskIsInline});
}

TEST_F(Groups, AnOrderedAttributeGroupIsOrderedWithItsSet) {
    // The name attribute has to be registered before SetName can store a name in the group's set.
    ASSERT_TRUE(RegisterNameAttribute());
    {
        // The inner block ends the group, and with it the named set, before the attribute type is
        // unregistered.
        DAttributeOrderedDisplayGroup group;
        EXPECT_EQ(Q3Object_IsType(group.GetQ3Object(), kQ3DisplayGroupTypeOrdered), kQ3True);
        EXPECT_EQ(group.CountObjects(), 1u);
        group.SetName("letters");
        group.Add(DLineObject(KVector3D(), KVector3D(1.0f, 0.0f, 0.0f), -1.0f, -1.0f, -1.0f));
        group.Empty();
        EXPECT_EQ(group.CountObjects(), 1u);
        EXPECT_EQ(
            Q3AttributeSet_Contains(group.GetAttributeSet().GetQ3Object(), name_attribute_type),
            kQ3True)
            << "the name survives emptying";
    }
    EXPECT_EQ(UnregisterNameAttribute(), kQ3Success);
}

TEST_F(Groups, LightWrappersKeepTheirDataBesideTheLight) {
    // With a division by w, z would be 3 / 4 = 0.75. A light's location ignores w, unlike the
    // position of a DPointObject.
    DPointLight point(KVector3D(1.0f, 2.0f, 3.0f, 4.0f));
    TQ3Point3D location{};
    Q3PointLight_GetLocation(point.GetQ3Object(), &location);
    EXPECT_EQ(location.z, 3.0f) << "the location is not divided by w";
    point.SetLocation(KVector3D(5.0f, 6.0f, 7.0f));
    Q3PointLight_GetLocation(point.GetQ3Object(), &location);
    EXPECT_EQ(location.x, 5.0f);
    point.SetColor(0.5f, 0.25f, 1.0f);
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // The colour is read once through the wrapper and once from the light itself, so the two must
    // agree.
    point.GetColor(&r, &g, &b);
    EXPECT_EQ(r, 0.5f);
    EXPECT_EQ(g, 0.25f);
    EXPECT_EQ(b, 1.0f);
    TQ3ColorRGB colour{};
    Q3Light_GetColor(point.GetQ3Object(), &colour);
    EXPECT_EQ(colour.g, 0.25f);

    const KVector3D towards(0.0f, -1.0f, 0.0f);
    DDirectionalLight directional(&towards, 0.7f);
    // Neither of the two setters reaches the light: a new direction of (1, 0, 0) would have made y
    // 0 instead of -1.
    directional.SetLocation(KVector3D(9.0f, 9.0f, 9.0f));
    directional.SetDirection(KVector3D(1.0f, 0.0f, 0.0f));
    TQ3Vector3D direction{};
    Q3DirectionalLight_GetDirection(directional.GetQ3Object(), &direction);
    EXPECT_EQ(direction.y, -1.0f) << "a directional light is not moved";

    DSpotLight spot;
    float angle = 0.0f;
    Q3SpotLight_GetHotAngle(spot.GetQ3Object(), &angle);
    EXPECT_FLOAT_EQ(angle, 3.1415927f / 2.0f);
    // The light receives half the magnitude of the angle passed in: -1 is read back as 0.5, and
    // the outer angle of 2 below as 1.
    spot.SetHotAngle(-1.0f);
    Q3SpotLight_GetHotAngle(spot.GetQ3Object(), &angle);
    EXPECT_EQ(angle, 0.5f);
    spot.SetOuterAngle(2.0f);
    Q3SpotLight_GetOuterAngle(spot.GetQ3Object(), &angle);
    EXPECT_EQ(angle, 1.0f);
    spot.SetFallOff(kQ3FallOffTypeLinear);
    // The direction is brought to unit length, so (0, 2, 0) is read back with a y of 1.
    spot.SetDirection(KVector3D(0.0f, 2.0f, 0.0f));
    Q3SpotLight_GetDirection(spot.GetQ3Object(), &direction);
    EXPECT_EQ(direction.y, 1.0f);
}

// The lines of a grid: their two ends.
struct GridLine {
    TQ3Point3D from, to;
};

// Sorts the members of a grid into attribute sets, which are counted, and lines, whose end points
// are copied out. The copies stay valid after the members are released, and the lines keep the
// order they have in the group.
std::vector<GridLine> Lines(const DGridObject& grid, int* sets) {
    std::vector<GridLine> out;
    *sets = 0;
    std::vector<TQ3Object> members = Members(grid);
    for (TQ3Object m : members) {
        if (Q3Object_IsType(m, kQ3SetTypeAttribute)) {
            ++*sets;
            continue;
        }
        TQ3LineData data{};
        // A member that is neither a set nor a line gives no line data and is passed over, so it
        // shows up in neither result.
        if (Q3Line_GetData(m, &data) != kQ3Success) continue;
        EXPECT_EQ(data.lineAttributeSet, nullptr) << "grid lines take the group's colour";
        out.push_back({data.vertices[0].point, data.vertices[1].point});
        // Lets go of what Q3Line_GetData handed out. The end points have been copied by then.
        Q3Line_EmptyData(&data);
    }
    Release(members);
    return out;
}

TEST_F(Groups, TheScenesGridHas82LinesFromMinus20To20) {
    DGridObject grid;
    // Both extents are 20, so 20 divisions make a cell of 1. A margin of half the extent, 10, is
    // added on each side, and -20 to 20 in steps of 1 gives 41 lines each way, 82 in all.
    grid.SetExtent(tuple_3d(-10.0f, 0.0f, -10.0f, 1.0f), tuple_3d(10.0f, 0.0f, 10.0f, 1.0f), 20.0f);
    int sets = 0;
    const std::vector<GridLine> lines = Lines(grid, &sets);
    EXPECT_EQ(sets, 1);
    ASSERT_EQ(lines.size(), 82u);
    // The order matters here: the first 41 lines keep x fixed and run along z, the next 41 keep z
    // fixed and run along x.
    for (int i = 0; i < 41; ++i) {
        EXPECT_EQ(lines[i].from.x, float(i - 20));
        EXPECT_EQ(lines[i].to.x, float(i - 20));
        EXPECT_EQ(lines[i].from.z, -20.0f);
        EXPECT_EQ(lines[i].to.z, 20.0f);
        EXPECT_EQ(lines[41 + i].from.z, float(i - 20));
        EXPECT_EQ(lines[41 + i].from.x, -20.0f);
        EXPECT_EQ(lines[41 + i].to.x, 20.0f);
        EXPECT_EQ(lines[i].from.y, 0.0f);
    }
    TQ3ColorRGB grey{};
    ASSERT_TRUE(grid.GetAttributeSet().Get(kQ3AttributeTypeDiffuseColor, &grey));
    EXPECT_FLOAT_EQ(grey.g, 32125.0f / 65535.0f);
}

TEST_F(Groups, GridLinesFollowTheSmallerExtent) {
    struct Case {
        tuple_3d first, second;
        // The first count is of lines with a fixed x, the second of the lines that cross them.
        std::size_t alongSecond, alongFirst;
    };
    const Case cases[] = {
        // Extents 20 and 40: cell 1, margin 10.
        {tuple_3d(0.0f, 0.0f, 0.0f, 1.0f), tuple_3d(20.0f, 0.0f, 40.0f, 1.0f), 41, 61},
        // The default corners: cell 10, margin 100, 41 + 41.
        {tuple_3d(-100.0f, -100.0f, -100.0f, 1.0f), tuple_3d(100.0f, 100.0f, 100.0f, 1.0f), 41, 41},
    };
    // The smaller extent sets both the cell and the margin. For 20 by 40, x runs from -10 to 30 in
    // 41 lines and z from -10 to 50 in 61.
    for (const Case& c : cases) {
        DGridObject grid(c.first, c.second, 20.0f);
        int sets = 0;
        const std::vector<GridLine> lines = Lines(grid, &sets);
        std::size_t alongSecond = 0;
        // The comparison adds 1 for a line whose x stays the same. The rest must run the other
        // way, so their number is found by subtraction.
        for (const GridLine& l : lines) alongSecond += l.from.x == l.to.x;
        EXPECT_EQ(alongSecond, c.alongSecond);
        EXPECT_EQ(lines.size() - alongSecond, c.alongFirst);
    }
    // A grid built without arguments already has its lines: a cell of 10 and a margin of 100
    // around corners at -100 and 100 reach from -200 to 200.
    DGridObject defaults;
    int sets = 0;
    const std::vector<GridLine> lines = Lines(defaults, &sets);
    ASSERT_EQ(lines.size(), 82u);
    EXPECT_EQ(lines.front().from.x, -200.0f);
    EXPECT_EQ(lines.front().to.z, 200.0f);
}

TEST_F(Groups, APlaneModeLaysTheGridAtTheFirstCornersHeight) {
    DGridObject grid;
    grid.SetPlaneMode(0);
    // Mode 0 lays the grid in x and y, so z is fixed at the first corner's 5 and the second
    // corner's 9 has no effect. Extents of 2 in 2 divisions give a cell of 1 and a margin of 1: -2
    // to 2 makes 5 lines each way, 10 in all.
    grid.SetExtent(tuple_3d(-1.0f, -1.0f, 5.0f, 1.0f), tuple_3d(1.0f, 1.0f, 9.0f, 1.0f), 2.0f);
    int sets = 0;
    const std::vector<GridLine> lines = Lines(grid, &sets);
    ASSERT_EQ(lines.size(), 10u);
    for (const GridLine& l : lines) {
        EXPECT_EQ(l.from.z, 5.0f);
        EXPECT_EQ(l.to.z, 5.0f);
    }
    EXPECT_EQ(lines.front().from.y, -2.0f);
    EXPECT_EQ(lines.front().to.y, 2.0f);
}

TEST_F(Groups, AGridWithoutACellHasNoLines) {
    struct Case {
        const char* what;
        tuple_3d second;
        float divisions;
        std::size_t lines;
    };
    const tuple_3d first(-10.0f, 0.0f, -10.0f, 1.0f);
    const Case cases[] = {
        {"zero extent along x", tuple_3d(-10.0f, 0.0f, 10.0f, 1.0f), 20.0f, 0},
        {"zero extent along z", tuple_3d(10.0f, 0.0f, -10.0f, 1.0f), 20.0f, 0},
        {"no divisions", tuple_3d(10.0f, 0.0f, 10.0f, 1.0f), 0.0f, 0},
        {"negative divisions", tuple_3d(10.0f, 0.0f, 10.0f, 1.0f), -4.0f, 0},
        // A cell too small to move along the line ends each walk at once.
        {"a vanishing cell", tuple_3d(10.0f, 0.0f, 10.0f, 1.0f), 1e30f, 2},
    };
    // A zero extent or a division count that isn't positive leaves no usable cell, and no lines
    // are built. In the last case the cell is 20 / 1e30 = 2e-29, far too small to change a float
    // near 10. Each of the two walks stops after its first line, which makes 2 lines instead of a
    // loop without end.
    for (const Case& c : cases) {
        DGridObject grid;
        grid.SetExtent(first, c.second, c.divisions);
        int sets = 0;
        EXPECT_EQ(Lines(grid, &sets).size(), c.lines) << c.what;
        // The attribute set stays a member even when there are no lines.
        EXPECT_EQ(sets, 1) << c.what;
    }
    DGridObject unknown;
    // Mode 3 names no plane, so the lines the grid was built with are gone and only its attribute
    // set is left.
    unknown.SetPlaneMode(3);
    EXPECT_EQ(unknown.CountObjects(), 1u);
}

} // namespace
