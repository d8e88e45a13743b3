// Groups: member positions, kinds of group and what they accept, display
// state, and the order in which a group's transforms act.
#include "q3_test_support.h"

#include <vector>

namespace {

using GroupsTest = Q3Test;

std::vector<TQ3Object> Members(TQ3GroupObject group) {
    std::vector<TQ3Object> out;
    TQ3GroupPosition pos = nullptr;
    Q3Group_GetFirstPosition(group, &pos);
    for (; pos; Q3Group_GetNextPosition(group, &pos)) {
        TQ3Object object = nullptr;
        Q3Group_GetPositionObject(group, pos, &object);
        out.push_back(object);
        Q3Object_Dispose(object);
    }
    return out;
}

TEST_F(GroupsTest, PositionsInsertWalkReplaceAndRemove) {
    Q3Hold group(Q3DisplayGroup_New());
    Q3Hold a(Q3AttributeSet_New()), b(Q3PhongIllumination_New()), c(Q3NULLIllumination_New()), d(Q3LambertIllumination_New());

    TQ3GroupPosition first = reinterpret_cast<TQ3GroupPosition>(1);
    ASSERT_EQ(Q3Group_GetFirstPosition(group, &first), kQ3Success);
    EXPECT_EQ(first, nullptr) << "an empty group has no first position";
    // Adding before the first position of an empty group appends.
    TQ3GroupPosition posB = Q3Group_AddObjectBefore(group, first, b);
    ASSERT_NE(posB, nullptr);
    TQ3GroupPosition posC = Q3Group_AddObject(group, c);
    Q3Group_GetFirstPosition(group, &first);
    ASSERT_NE(Q3Group_AddObjectBefore(group, first, a), nullptr);
    ASSERT_NE(Q3Group_AddObjectAfter(group, posB, d), nullptr);
    EXPECT_EQ(Members(group), (std::vector<TQ3Object>{a, b, d, c}));
    EXPECT_EQ(q3_ref_count(b), 2u) << "the group holds its own reference";

    TQ3GroupPosition found = nullptr;
    ASSERT_EQ(Q3Group_GetFirstObjectPosition(group, d, &found), kQ3Success);
    TQ3Object removed = Q3Group_RemovePosition(group, found);
    EXPECT_EQ(removed, d.object);
    Q3Object_Dispose(removed);
    EXPECT_EQ(q3_ref_count(d), 1u);
    ASSERT_EQ(Q3Group_GetFirstObjectPosition(group, d, &found), kQ3Success);
    EXPECT_EQ(found, nullptr) << "absent objects give a null position";

    ASSERT_EQ(Q3Group_SetPositionObject(group, posC, d), kQ3Success);
    EXPECT_EQ(q3_ref_count(c), 1u) << "the replaced member is released";
    EXPECT_EQ(Members(group), (std::vector<TQ3Object>{a, b, d}));

    TQ3GroupPosition shader = nullptr;
    ASSERT_EQ(Q3Group_GetFirstPositionOfType(group, kQ3ShapeTypeShader, &shader), kQ3Success);
    EXPECT_EQ(shader, posB) << "subtypes count";
    ASSERT_EQ(Q3Group_GetNextPositionOfType(group, kQ3ShapeTypeShader, &shader), kQ3Success);
    EXPECT_EQ(shader, posC);
    TQ3Uns32 n = 0;
    Q3Group_CountObjectsOfType(group, kQ3ShapeTypeShader, &n);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(Q3Group_EmptyObjectsOfType(group, kQ3ShapeTypeShader), kQ3Success);
    EXPECT_EQ(Members(group), (std::vector<TQ3Object>{a}));

    // A removed position is stale and refused.
    TQ3Object none = Q3Group_RemovePosition(group, posB);
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(Q3Group_EmptyObjects(group), kQ3Success);
    Q3Group_CountObjects(group, &n);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(q3_ref_count(a), 1u);
    Q3Error_Get(nullptr);
}

TEST_F(GroupsTest, KindsOfGroupAcceptTheirOwnMembers) {
    Q3Hold lights(Q3LightGroup_New()), display(Q3DisplayGroup_New()), plain(Q3Group_New());
    TQ3LightData data = {kQ3True, 1, {1, 1, 1}};
    Q3Hold light(Q3AmbientLight_New(&data));
    Q3Hold set(Q3AttributeSet_New());
    EXPECT_NE(Q3Group_AddObject(lights, light), nullptr);
    EXPECT_EQ(Q3Group_AddObject(lights, set), nullptr);
    EXPECT_NE(Q3Group_AddObject(display, set), nullptr);
    EXPECT_EQ(Q3Group_AddObject(display, light), nullptr) << "lights are not drawable";
    EXPECT_NE(Q3Group_AddObject(plain, light), nullptr);

    // A group may not end up inside itself.
    Q3Hold inner(Q3DisplayGroup_New());
    ASSERT_NE(Q3Group_AddObject(display, inner), nullptr);
    EXPECT_EQ(Q3Group_AddObject(inner, display), nullptr);
    EXPECT_EQ(Q3Group_AddObject(display, display), nullptr);
    Q3Error_Get(nullptr);
}

TEST_F(GroupsTest, DisplayGroupsStartDrawnAndKeepTheirState) {
    Q3Hold group(Q3OrderedDisplayGroup_New());
    TQ3DisplayGroupState state = 0;
    ASSERT_EQ(Q3DisplayGroup_GetState(group, &state), kQ3Success);
    EXPECT_TRUE(state & kQ3DisplayGroupStateMaskIsDrawn);
    ASSERT_EQ(Q3DisplayGroup_SetState(group, state & ~TQ3DisplayGroupState(kQ3DisplayGroupStateMaskIsDrawn)), kQ3Success);
    Q3DisplayGroup_GetState(group, &state);
    EXPECT_FALSE(state & kQ3DisplayGroupStateMaskIsDrawn);
    Q3Hold plain(Q3Group_New());
    EXPECT_EQ(Q3DisplayGroup_GetState(plain, &state), kQ3Failure);
    Q3Error_Get(nullptr);
}

// The matrix a view arrives at after submitting a group's transforms in
// order (the composition rule the views use).
TQ3Matrix4x4 ComposedMatrix(TQ3GroupObject group) {
    TQ3Matrix4x4 localToWorld;
    Q3Matrix4x4_SetIdentity(&localToWorld);
    TQ3GroupPosition pos = nullptr;
    for (Q3Group_GetFirstPositionOfType(group, kQ3ShapeTypeTransform, &pos); pos;
         Q3Group_GetNextPositionOfType(group, kQ3ShapeTypeTransform, &pos)) {
        TQ3Object transform = nullptr;
        Q3Group_GetPositionObject(group, pos, &transform);
        EXPECT_EQ(q3_transform_compose(transform, &localToWorld), kQ3Success);
        Q3Object_Dispose(transform);
    }
    return localToWorld;
}

TEST_F(GroupsTest, TheLastTransformSubmittedActsOnPointsFirst) {
    Q3Hold group(Q3DisplayGroup_New());
    TQ3Vector3D move = {10, 0, 0}, twice = {2, 2, 2};
    TQ3RotateTransformData quarter = {kQ3AxisZ, 1.5707963f};
    Q3Hold t1(Q3TranslateTransform_New(&move)), t2(Q3RotateTransform_New(&quarter)), t3(Q3ScaleTransform_New(&twice));
    for (TQ3Object t : {t1.object, t2.object, t3.object})
        ASSERT_NE(Q3Group_AddObject(group, t), nullptr);
    TQ3Matrix4x4 m = ComposedMatrix(group);
    // (1,0,0) scaled to (2,0,0), turned a quarter about Z to (0,2,0), moved
    // to (10,2,0). The other order would give (0,22,0).
    TQ3Point3D p = {1, 0, 0};
    Q3Point3D_Transform(&p, &m, &p);
    ExpectPointNear(p, 10, 2, 0);
}

// A chain of display groups 30 000 deep, a box at its bottom: built from
// the bottom up, each level added at once (no walk through the levels
// below); a bounding pass walks it on the heap, not the call stack, and
// finds the box; the top cannot be put into the bottom (a cycle), found in
// one walk; and it is freed without recursion.
TEST_F(GroupsTest, ADeepChainIsBuiltBoundedAndFreedWithoutRecursion) {
    constexpr int kDepth = 30000;
    TQ3BoxData data{{1, 2, 3}, {0, 0, 4}, {0, 5, 0}, {6, 0, 0}, nullptr, nullptr};
    TQ3GroupObject bottom = Q3DisplayGroup_New();
    ASSERT_NE(Q3Group_AddObject(bottom, Q3Hold(Q3Box_New(&data)).object), nullptr);
    TQ3GroupObject top = bottom;
    Q3Shared_GetReference(bottom);
    for (int level = 1; level < kDepth; ++level) {
        TQ3GroupObject up = Q3DisplayGroup_New();
        ASSERT_NE(Q3Group_AddObject(up, top), nullptr) << level;
        Q3Object_Dispose(top);
        top = up;
    }
    Q3Hold chain(top);
    EXPECT_EQ(Q3Group_AddObject(bottom, top), nullptr) << "the top holds the bottom";
    EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorInvalidParameter);
    Q3Object_Dispose(bottom);

    Q3Hold view(Q3View_New());
    TQ3BoundingBox box{};
    ASSERT_EQ(Q3View_StartBoundingBox(view, kQ3ComputeBoundsExact), kQ3Success);
    EXPECT_EQ(Q3Object_Submit(chain, view), kQ3Success);
    ASSERT_EQ(Q3View_EndBoundingBox(view, &box), kQ3ViewStatusDone);
    EXPECT_EQ(box.isEmpty, kQ3False);
    ExpectPointNear(box.min, 1, 2, 3);
    ExpectPointNear(box.max, 7, 7, 7);
}

// Each level holding the level below twice: building 40 levels adds each
// at once, a cycle check through them visits each group once (not 2^40
// times), and every group is freed.
TEST_F(GroupsTest, ALevelHoldingTheOneBelowTwiceIsCheckedOncePerGroup) {
    TQ3GroupObject bottom = Q3DisplayGroup_New();
    TQ3GroupObject top = bottom;
    Q3Shared_GetReference(bottom);
    for (int level = 1; level < 40; ++level) {
        TQ3GroupObject up = Q3DisplayGroup_New();
        ASSERT_NE(Q3Group_AddObject(up, top), nullptr) << level;
        ASSERT_NE(Q3Group_AddObject(up, top), nullptr) << level;
        Q3Object_Dispose(top);
        top = up;
    }
    Q3Hold chain(top);
    EXPECT_EQ(Q3Group_AddObject(bottom, top), nullptr);
    EXPECT_EQ(Q3Error_Get(nullptr), kQ3ErrorInvalidParameter);
    // A group beside the chain may go into the bottom, held or not.
    Q3Hold beside(Q3DisplayGroup_New());
    EXPECT_NE(Q3Group_AddObject(bottom, beside), nullptr);
    EXPECT_NE(Q3Group_AddObject(top, beside), nullptr);
    EXPECT_NE(Q3Group_AddObject(bottom, beside), nullptr);
    Q3Object_Dispose(bottom);
}

} // namespace
