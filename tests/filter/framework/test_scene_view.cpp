// The scene view and its default tools, driven through the view's tool
// handler as the window procedure drives it: the reset view, the view
// manipulators, the light tool, moving with its Control and Shift modes,
// scaling, rotating and trucking the selection.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "BoxContent.h"
#include "GroupContents.h"
#include "ScopedSceneView.h"
#include "framework/DGeometryObject.h"
#include "framework/K3DObjectManipulators.h"
#include "framework/K3DSelectedObject.h"
#include "framework/KViewManipulators.h"
#include "framework/VCLight.h"
#include "framework/VCModel.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Compares entry by entry with non-fatal checks, so one wrong entry doesn't hide the others; the
// message gives row and column because the reported line is the same for all sixteen.
void ExpectMatrix(const KMatrix4x4& m, const KMatrix4x4& expected, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m.Get(r, c), expected.Get(r, c), tolerance) << r << "," << c;
}

// Starts from a default KMatrix4x4, which these tests also use as the identity. Angles are in
// radians, about x, y and z.
KMatrix4x4 Rotation(float x, float y, float z) {
    KMatrix4x4 m;
    m.SetRotation(x, y, z);
    return m;
}

// GetTransforms hands back the three parts of the view transform separately. Taking the orbit
// alone keeps the scale of 3 set by ResetView out of the comparison with a pure rotation.
KMatrix4x4 OrbitOf(const VC3DView& view) {
    KMatrix4x4 scale, orbit, pan;
    view.GetTransforms(scale, orbit, pan);
    return orbit;
}

// The pan is a translation whose x, y and z stand in row 3, which is why the truck test reads
// Get(3, 0) to Get(3, 2).
KMatrix4x4 PanOf(const VC3DView& view) {
    KMatrix4x4 scale, orbit, pan;
    view.GetTransforms(scale, orbit, pan);
    return pan;
}

// A box with its own extents along x, y and z from a corner (an extent may
// be 0: a flat box).
class ExtentBox : public DGeometryObject {
public:
    // The three edge vectors run from the corner: orientation along y, majorAxis along z,
    // minorAxis along x. An extent of 0 makes its edge a null vector and so flattens the box on
    // that axis. Zero-initialising the data leaves the attribute sets null.
    ExtentBox(TQ3Point3D corner, float dx, float dy, float dz) {
        TQ3BoxData data{};
        data.origin = corner;
        data.orientation = {0.0f, dy, 0.0f};
        data.majorAxis = {0.0f, 0.0f, dz};
        data.minorAxis = {dx, 0.0f, 0.0f};
        Adopt(Q3Box_New(&data));
    }
};

// Counts one message kind and ignores the others, so unrelated notices can't disturb an exact
// count.
struct TransformCounter : KListener {
    void ListenToMessage(std::uint32_t message, void*) override {
        if (message == kMessageViewTransformChanged) ++changes;
    }
    int changes = 0;
};

// A scene view that counts the view-transform notices from before its reset.
class CountingView : public VC3DView {
public:
    // Listening starts in the constructor, before the test can call ResetView, so the notice sent
    // by the reset itself is counted.
    explicit CountingView(HWND window) : VC3DView(window) { AddListener(&counter); }
    // The counter is a member and dies before the base class destructor runs, so it has to leave
    // the listener list here, while both still exist.
    ~CountingView() override { RemoveListener(&counter); }
    TransformCounter counter;
};

class SceneView : public SceneViewTest {
protected:
    // BoxContent takes the lowest corner, so the centre is moved back by half the size: size 1
    // about the origin starts at (-0.5, -0.5, -0.5) and has its opposite corner at (0.5, 0.5,
    // 0.5), the one the scale test drags.
    VCModel* AddBox(TQ3Point3D centre, float size) {
        const float h = size / 2;
        return AddModel(BoxContent({centre.x - h, centre.y - h, centre.z - h}, size));
    }
    // Bounds are brought up to date for this view as soon as the model exists, before a test
    // clicks on it or reads its bounding sphere. Tests use the returned pointer without deleting
    // it.
    VCModel* AddModel(const DObject& content) {
        VCModel* model = scene().NewModel(content);
        model->UpdateBounds(&view());
        return model;
    }
    // Reads the object's translation, not the middle of its geometry. Setting w to 1 makes it a
    // point, so that translations apply when InView or WindowOf transforms it.
    KVector3D PositionOf(const K3DObject& object) {
        KVector3D p;
        object.GetTranslation(p);
        p.w = 1.0f;
        return p;
    }
    K3DSelection& selection() { return *view().GetSelection(); }
    // A click with the tool on the point, then the tool's widgets on the
    // selection, as the application shows them after a selection (a model's
    // entry has none until then).
    void SelectWith(std::int16_t tool, WPoint point) {
        ASSERT_TRUE(view().SelectTool(tool));
        Click(point);
        auto& manipulator = ManipulatorOf<K3DTranslateManipulator>(tool);
        selection().SetWidgetKind(manipulator.GetWidgetKind());
    }
};

TEST_F(SceneView, ResetViewScalesByThreeTellsOnceSelectsTheOrbitToolAndTakesTheSceneLights) {
    WindowRig rig(kWidth, kHeight);
    CountingView counting(rig.child);
    counting.ResetView();
    KMatrix4x4 expected;
    expected.Scale(3.0f, 3.0f, 3.0f);
    KMatrix4x4 combined;
    counting.GetViewTransform(combined);
    ExpectMatrix(combined, expected);
    EXPECT_EQ(counting.counter.changes, 1) << "20003 once";
    ASSERT_NE(counting.GetToolAt(0), nullptr);
    EXPECT_EQ(counting.GetTool(), counting.GetToolAt(0));
    EXPECT_NE(dynamic_cast<KOrbitViewManipulator*>(counting.GetTool()->GetManipulator()), nullptr);
    // Slots 0 to 9 and slot 11 are filled; slot 10 and those from 12 up stay empty. The empty slot
    // 10 is what the SelectTool test relies on.
    for (std::int16_t i = 0; i < VC3DView::kToolCount; ++i)
        EXPECT_EQ(counting.GetToolAt(i) != nullptr, i <= 9 || i == 11) << "tool " << i;

    GroupMembers lights(counting.GetLightGroup());
    ASSERT_EQ(lights.size(), 1u) << "the default lights are replaced by the scene's";
    EXPECT_EQ(lights[0], counting.GetVCSceneManager()->GetAmbientLight().GetQ3Object());
    // Makes the fixture's view current again before the second view goes out of scope.
    K3DView::SetCurrent(&view());
}

TEST_F(SceneView, SelectToolAnswersFalseOutsideTheTableAndHandsOverEmptySlots) {
    // Indices 0 to 20 are accepted. Both refused calls, one past the end and one below zero, must
    // leave the current tool as it was, in slot 0.
    EXPECT_FALSE(view().SelectTool(21));
    EXPECT_FALSE(view().SelectTool(-1));
    EXPECT_EQ(view().GetTool(), view().GetToolAt(0));
    EXPECT_TRUE(view().SelectTool(5));
    EXPECT_EQ(view().GetTool(), view().GetToolAt(5));
    // An empty slot inside the range counts as success and leaves no current tool, so true does
    // not mean that GetTool is non-null.
    EXPECT_TRUE(view().SelectTool(10));
    EXPECT_EQ(view().GetTool(), nullptr);
    Click(WPoint{100, 200}); // no tool: nothing happens
    EXPECT_TRUE(view().SelectTool(20));
}

TEST_F(SceneView, OrbitTurnsByTheMotionOverTheOtherExtentAndRollTurnsAgainstIt) {
    const WPoint start{100, 200};
    ASSERT_TRUE(view().SelectTool(0));
    Down(start);
    // Offset takes the horizontal distance first. Ten pixels down give 10 * pi / 400, about 0.079
    // radians about x; ten pixels sideways, further down, give about 0.157 about y, because the
    // divisor there is 200.
    Drag(Offset(start, 0, 10));
    ExpectMatrix(OrbitOf(view()), Rotation(10 * kPi / 400, 0, 0));
    Up(Offset(start, 0, 10));

    // Steps add to the present orbit, so it is reset to the identity before each new drag;
    // otherwise the expected matrix would have to include the earlier turn.
    view().ApplyTransform(K3DViewAdorner::kOrbit, K3DViewAdorner::kReset, KMatrix4x4(), false);
    Down(start);
    Drag(Offset(start, 10, 0));
    ExpectMatrix(OrbitOf(view()), Rotation(0, 10 * kPi / 200, 0));
    Up(Offset(start, 10, 0));

    view().ApplyTransform(K3DViewAdorner::kOrbit, K3DViewAdorner::kReset, KMatrix4x4(), false);
    // Tool 2 turns about z with the sign reversed: ten pixels to the right give -10 * pi / 400.
    ASSERT_TRUE(view().SelectTool(2));
    Down(start);
    Drag(Offset(start, 10, 0));
    ExpectMatrix(OrbitOf(view()), Rotation(0, 0, -10 * kPi / 400));
}

TEST_F(SceneView, AStillStepStillTellsAndAZeroSizeViewTurnsNothing) {
    // No tool is selected here, so the drag goes to the one in slot 0, the orbit tool.
    TransformCounter counter;
    view().AddListener(&counter);
    const WPoint start{100, 200};
    Down(start);
    Drag(start);
    EXPECT_EQ(counter.changes, 1) << "an identity step is told";
    ExpectMatrix(OrbitOf(view()), KMatrix4x4());
    Up(start);

    // Only the width becomes 0. An angle divided by it would be infinite or not a number, hence
    // the IsFinite check; the sideways motion, divided by the unchanged height, must not turn the
    // view either.
    MoveWindow(view().GetWindow(), 0, 0, 0, kHeight, FALSE);
    for (std::int16_t tool : {0, 2}) {
        ASSERT_TRUE(view().SelectTool(tool));
        Down(start);
        Drag(Offset(start, 7, 9));
        Up(Offset(start, 14, 18));
    }
    const KMatrix4x4 orbit = OrbitOf(view());
    EXPECT_TRUE(orbit.IsFinite());
    ExpectMatrix(orbit, KMatrix4x4());
    // The first step was the still Drag and the second the Up at the same point. The four steps in
    // the window of zero width send no notice.
    EXPECT_EQ(counter.changes, 2) << "only the first drag's two steps";
    // The counter is local to this test while the view belongs to the fixture, so it has to be
    // removed before it goes out of scope.
    view().RemoveListener(&counter);
}

TEST_F(SceneView, ViewTruckFollowsOnlyTheVerticalMotionAndPanFollowsTheMouse) {
    PlaceCamera(KVector3D(0, 0, 10), KVector3D(0, 0, 0));
    const WPoint start{100, 200};
    ASSERT_TRUE(view().SelectTool(3));
    Down(start);
    Drag(Offset(start, 25, 0));
    ExpectMatrix(PanOf(view()), KMatrix4x4());
    // Still 25 pixels to the right, so compared with the step before only the 20 pixels upward are
    // new. The camera stands at z = 10, so a positive z in the pan moves the scene towards it.
    Drag(Offset(start, 25, -20));
    const KMatrix4x4 pan = PanOf(view());
    EXPECT_EQ(pan.Get(3, 0), 0.0f);
    EXPECT_EQ(pan.Get(3, 1), 0.0f);
    EXPECT_GT(pan.Get(3, 2), 0.0f) << "the mouse up brings the scene nearer";
    Up(Offset(start, 25, -20));

    // Pan: the point under the mouse at the point of interest's depth stays
    // under it.
    view().ApplyTransform(K3DViewAdorner::kPan, K3DViewAdorner::kReset, KMatrix4x4(), false);
    ASSERT_TRUE(view().SelectTool(1));
    Down(start);
    Drag(Offset(start, 40, 20));
    Up(Offset(start, 40, 20));
    ClearViewTransform();
    // The origin was seen at the start pixel before the drag, so after a drag of (40, 20) it must
    // be found exactly that far from it, in whole pixels.
    const WPoint moved = WindowOf(KVector3D(0, 0, 0));
    EXPECT_EQ(moved.h, start.h + 40);
    EXPECT_EQ(moved.v, start.v + 20);
}

// A scene manager that adds no lights and counts the finished actions.
class NoLightScene : public VCSceneManager {
public:
    // Refuses the one command that adds a light and passes the rest to the base class, so the
    // scene otherwise works as usual.
    bool DoCommand(std::uint32_t command, void* parameter) override {
        if (command == kCommandAddLight) return false;
        return VCSceneManager::DoCommand(command, parameter);
    }
    // Replaces the base behaviour rather than extending it: a finished action is counted and
    // nothing else happens.
    void ActionDone(K3DView*) override { ++actions; }
    int actions = 0;
};

class NoLightView : public VC3DView {
public:
    using VC3DView::VC3DView;
    // A view has no scene manager until ResetView, so this override is reached on a fully built
    // object. The static_cast in the test below depends on it.
    VCSceneManager* NewSceneManager() override { return new NoLightScene(); }
};

TEST_F(SceneView, TheLightToolPlacesALightUnderTheClickAtSevenTenthsOfTheCameraDistance) {
    PlaceCamera(KVector3D(0, 0, 10), KVector3D(0, 0, 0));
    ASSERT_TRUE(view().SelectTool(7));
    const WPoint click{50, 300};
    Click(click);
    ASSERT_EQ(scene().GetLightCount(), 1u);
    const KVector3D position = PositionOf(*scene().GetLight(1));
    // The camera is 10 from its point of interest, so the light belongs at 0.7 * 10 = 7. View
    // space looks down negative z, hence -7; this is depth along the view axis, so it also holds
    // for a click away from the centre.
    EXPECT_NEAR(InView(position).z, -7.0f, 1e-4f);
    const WPoint under = WindowOf(position);
    EXPECT_EQ(under.h, click.h);
    EXPECT_EQ(under.v, click.v);
    GroupMembers lights(view().GetLightGroup());
    EXPECT_EQ(lights.size(), 2u) << "the ambient light and the new one";
}

TEST_F(SceneView, TheLightToolEndsItsActionWhenTheSceneAddsNoLight) {
    WindowRig rig(kWidth, kHeight);
    NoLightView other(rig.child);
    other.ResetView();
    ASSERT_TRUE(other.SelectTool(7));
    // The mouse calls go straight to this view because Click drives the fixture's view.
    other.MouseDown(200, 100);
    other.MouseUp(200, 100);
    auto* scene = static_cast<NoLightScene*>(other.GetVCSceneManager());
    EXPECT_EQ(scene->GetLightCount(), 0u);
    // Exactly one: the action must be closed even though the command failed, and not closed again
    // on the mouse up.
    EXPECT_EQ(scene->actions, 1);
    K3DView::SetCurrent(&view());
}

TEST_F(SceneView, ADoubleClickWithTheMoveToolEditsALightsColour) {
    PlaceCamera(KVector3D(0, 0, 30), KVector3D(0, 0, 0));
    ASSERT_TRUE(view().SelectTool(7));
    Click(WindowOf(KVector3D(0, 0, 0)));
    ASSERT_EQ(scene().GetLightCount(), 1u);
    // The light is placed in front of the origin, not at it, so its pixel is worked out from its
    // real position. GetLight counts from 1.
    const WPoint light = WindowOf(PositionOf(*scene().GetLight(1)));
    ASSERT_TRUE(view().SelectTool(8));
    Click(light);
    EXPECT_EQ(ColorPickerDouble::requests, 0) << "a single click selects";
    ASSERT_EQ(selection().GetCount(), 1u);
    // The click count stays set on the view, so it is put back to 1 after the double click.
    view().SetClickCount(2);
    Click(light);
    view().SetClickCount(1);
    EXPECT_EQ(ColorPickerDouble::requests, 1);
}

TEST(SceneViewLife, AViewThatWasNeverResetHasNoToolsNorSceneAndGoesCleanly) {
    {
        VC3DSystem system;
        WindowRig rig(40, 30);
        VC3DView view(rig.child);
        EXPECT_EQ(view.GetSceneManager(), nullptr);
        EXPECT_EQ(view.GetSelection(), nullptr);
        EXPECT_EQ(view.GetToolAt(0), nullptr);
        EXPECT_TRUE(view.SelectTool(0)) << "an empty slot";
        view.MouseDown(5, 5);
        view.MouseUp(5, 5);
    }
    EXPECT_EQ(q3_live_objects(), 0u);
}

class MoveTool : public SceneView {
protected:
    // The base SetUp comes first because it provides the view. The centre pixel is computed after
    // the camera is placed, since the projection depends on it; it shows the middle of the box, so
    // a press there hits it.
    void SetUp() override {
        SceneView::SetUp();
        PlaceCamera(KVector3D(0, 0, 30), KVector3D(0, 0, 0));
        box = AddBox({0, 0, 0}, 1);
        ASSERT_TRUE(view().SelectTool(8));
        centre = WindowOf(KVector3D(0, 0, 0));
    }
    K3DTranslateOnlyConstrainManipulator& mover() {
        return ManipulatorOf<K3DTranslateOnlyConstrainManipulator>(8);
    }
    VCModel* box = nullptr;
    WPoint centre{};
};

TEST_F(MoveTool, APlainDragMovesTheBoxWithTheMouse) {
    Down(centre);
    EXPECT_EQ(selection().GetCount(), 1u);
    EXPECT_EQ(selection().GetEntry(1)->GetObject(), box);
    // Positions are compared in view space, where x and y follow the screen and z is the depth, so
    // the checks don't depend on how the camera is turned.
    const KVector3D before = InView(PositionOf(*box));
    Drag(Offset(centre, 30, 0));
    Up(Offset(centre, 30, 0));
    const KVector3D after = InView(PositionOf(*box));
    EXPECT_GT(after.x - before.x, 0.5f);
    EXPECT_NEAR(after.y - before.y, 0.0f, 1e-4f);
    EXPECT_NEAR(after.z - before.z, 0.0f, 1e-4f) << "at the picked depth";
}

TEST_F(MoveTool, ControlMovesTwoDepthUnitsAlongTheRayForTenPixelsDown) {
    Hold(kModifierControl);
    Down(centre);
    const KVector3D before = InView(PositionOf(*box));
    // A drag without motion, so the step that switches the mode on adds nothing to the distance
    // measured from the position taken above.
    Drag(centre); // the mode switches on
    EXPECT_TRUE(mover().IsDepthMode());
    Drag(Offset(centre, 0, 10));
    const KVector3D after = InView(PositionOf(*box));
    // Ten pixels at 0.2 units each make 2. View z grows towards the camera, so dragging down
    // brings the box nearer.
    EXPECT_NEAR(after.z - before.z, 2.0f, 1e-3f);
    EXPECT_NEAR(after.x - before.x, 0.0f, 1e-3f) << "along the ray through the centre";
    EXPECT_NEAR(after.y - before.y, 0.0f, 1e-3f);
    Up(Offset(centre, 0, 10));
    EXPECT_FALSE(mover().IsDepthMode());
}

TEST_F(MoveTool, ShiftLocksAnEvenDiagonalToTheVertical) {
    Hold(kModifierShift);
    Down(centre);
    Drag(centre);
    EXPECT_TRUE(mover().IsScreenAxisMode());
    // Taken after the step that switched the mode on, so that only the diagonal step is measured.
    const KVector3D before = InView(PositionOf(*box));
    // Equal distances both ways are the tie in choosing the axis, and the vertical one wins: x
    // stays and y falls.
    Drag(Offset(centre, 5, 5));
    const KVector3D after = InView(PositionOf(*box));
    EXPECT_NEAR(after.x - before.x, 0.0f, 1e-4f);
    EXPECT_LT(after.y - before.y, -0.1f) << "down the screen";
    EXPECT_NEAR(after.z - before.z, 0.0f, 1e-4f);
}

TEST_F(MoveTool, ReleasingShiftAndPressingControlInOneStepSwitchesControlOnAtTheNext) {
    Hold(kModifierShift);
    Down(centre);
    Drag(centre);
    ASSERT_TRUE(mover().IsScreenAxisMode());
    Hold(kModifierControl);
    // One step handles only one change of mode: this one leaves the Shift mode, and the next, with
    // Control still held, enters the depth mode.
    Drag(Offset(centre, 0, 3));
    EXPECT_FALSE(mover().IsScreenAxisMode());
    EXPECT_FALSE(mover().IsDepthMode()) << "not in the step that released Shift";
    Drag(Offset(centre, 0, 6));
    EXPECT_TRUE(mover().IsDepthMode());
}

TEST_F(MoveTool, APressOnEmptySpaceClearsTheSelectionAndMovesNothing) {
    // The box is selected first, so that the press on empty space has something to clear and the
    // drag something it could wrongly move.
    Click(centre);
    ASSERT_EQ(selection().GetCount(), 1u);
    const KVector3D before = PositionOf(*box);
    const WPoint empty{10, 10};
    Down(empty);
    EXPECT_EQ(selection().GetCount(), 0u);
    Drag(Offset(empty, 20, 20));
    Up(Offset(empty, 20, 20));
    const KVector3D after = PositionOf(*box);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
}

// The scale tool: the view looks straight at the target of the drag, so the
// target lies on the centre pixel; the test puts the working depth at the
// target's (a drag keeps the depth of its press).
class ScaleTool : public SceneView {
protected:
    // Selects the model with the scale tool, presses on the given corner and releases on the
    // target. The camera is placed before any WindowOf call, because each pixel depends on it.
    void DragCorner(VCModel* model, const KVector3D& corner, const KVector3D& target) {
        ClearViewTransform();
        PlaceCamera(KVector3D(target.x, target.y, target.z + 8.0f),
                    KVector3D(target.x, target.y, target.z));
        SelectWith(4, WindowOf(KVector3D(0, 0, 0)));
        ASSERT_EQ(selection().GetCount(), 1u);
        ASSERT_EQ(selection().GetEntry(1)->GetObject(), model);
        auto& scaler = ManipulatorOf<K3DScaleManipulator>(4);

        Down(WindowOf(corner));
        ASSERT_NE(scaler.GetPickedEntry(), nullptr) << "the corner box is hit";
        ASSERT_TRUE(scaler.IsOnBox());
        // The factor is the new offset divided by the old one, so the press must start at the true
        // corner; an error here would change the result directly.
        const KVector3D start = scaler.GetLastWorldPoint();
        EXPECT_NEAR(start.x, corner.x, 1e-5f);
        EXPECT_NEAR(start.y, corner.y, 1e-5f);
        EXPECT_NEAR(start.z, corner.z, 1e-5f);

        // The camera is 8 in front of the target, so the target's view depth is -8. For the cube
        // the corner at z = 0.5 was pressed at depth -8.5; kept, that depth would put the mouse at
        // (1, 1, 0.5) and leave the z factor at 1 instead of 2.
        scaler.SetDepth(-8.0f);
        const WPoint at = WindowOf(target);
        // Exactly on the centre pixel there is no rounding, so the ray through it passes through
        // the target itself.
        ASSERT_EQ(at.h, kWidth / 2);
        ASSERT_EQ(at.v, kHeight / 2);
        Drag(at);
        Up(at);
    }
    KVector3D FactorsOf(VCModel* model) {
        KVector3D f;
        model->GetScale(f);
        return f;
    }
};

TEST_F(ScaleTool, DraggingCornerZeroOfAUnitCubeFromItsCornerToOneOneOneDoublesEveryFactor) {
    VCModel* cube = AddBox({0, 0, 0}, 1);
    // Offsets are measured from the cube's centre at the origin: 1 / 0.5 = 2 on each axis.
    DragCorner(cube, KVector3D(0.5f, 0.5f, 0.5f), KVector3D(1, 1, 1));
    const KVector3D f = FactorsOf(cube);
    EXPECT_NEAR(f.x, 2.0f, 1e-4f);
    EXPECT_NEAR(f.y, 2.0f, 1e-4f);
    EXPECT_NEAR(f.z, 2.0f, 1e-4f);
}

TEST_F(ScaleTool, AFlatBoxKeepsFactorOneOnItsFlatAxis) {
    VCModel* flat = AddModel(ExtentBox({-0.5f, -0.5f, 0.0f}, 1, 1, 0));
    DragCorner(flat, KVector3D(0.5f, 0.5f, 0.0f), KVector3D(1, 1, 0));
    const KVector3D f = FactorsOf(flat);
    EXPECT_NEAR(f.x, 2.0f, 1e-4f);
    EXPECT_NEAR(f.y, 2.0f, 1e-4f);
    // Compared exactly: old and new offsets on z are both 0, and AxisFactor answers a plain 1 for
    // that instead of dividing.
    EXPECT_EQ(f.z, 1.0f) << "never 0 nor infinite";
}

TEST(ScaleFactors, AnAxisWithoutAnOldOffsetKeepsItsFactorAndNoneBecomesZeroOrInfinite) {
    struct Case {
        float newOffset, oldOffset, factor;
    };
    // The factor is new / old, and a negative one mirrors: -1 / 0.5 = -2. It falls back to 1 when
    // the old offset is 0 or as small as 1e-6, when the new offset is 0, which would flatten the
    // model for good, and when the quotient overflows a float: 1e36 / 1e-4 = 1e40 is beyond about
    // 3.4e38.
    const Case cases[] = {
        {1.0f, 0.5f, 2.0f},  {-1.0f, 0.5f, -2.0f}, {0.0f, 0.0f, 1.0f},   {1.0f, 0.0f, 1.0f},
        {1.0f, 1e-6f, 1.0f}, {0.0f, 0.5f, 1.0f},   {1e36f, 1e-4f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(K3DScaleManipulator::AxisFactor(c.newOffset, c.oldOffset), c.factor)
            << c.newOffset << " / " << c.oldOffset;
}

TEST_F(SceneView, TheScaleOnlyAndRotateOnlyToolsSelectNothingOnAMiss) {
    PlaceCamera(KVector3D(0, 0, 30), KVector3D(0, 0, 0));
    VCModel* box = AddBox({0, 0, 0}, 1);
    for (std::int16_t tool : {9, 11}) {
        ASSERT_TRUE(view().SelectTool(tool));
        const KVector3D before = PositionOf(*box);
        // The press lands on the box itself but on no widget, which these two tools treat as a
        // miss, unlike tool 8, which selects the box.
        Down(WindowOf(KVector3D(0, 0, 0)));
        Drag(Offset(WindowOf(KVector3D(0, 0, 0)), 30, 30));
        Up(Offset(WindowOf(KVector3D(0, 0, 0)), 30, 30));
        EXPECT_EQ(selection().GetCount(), 0u) << "tool " << tool;
        EXPECT_EQ(PositionOf(*box).x, before.x);
    }
}

TEST_F(SceneView, ADragOnRingOneTurnsTheBoxAboutZOnly) {
    PlaceCamera(KVector3D(0, 0, 30), KVector3D(0, 0, 0));
    VCModel* box = AddBox({0, 0, 0}, 1);
    SelectWith(5, WindowOf(KVector3D(0, 0, 0)));
    ASSERT_EQ(selection().GetCount(), 1u);
    auto& rotator = ManipulatorOf<K3DRotateManipulator>(5);

    // Ring 1 lies in the XY plane about the centre, at the sphere's radius.
    TQ3BoundingSphere sphere{};
    box->GetBoundingSphere(sphere);
    // Dividing by the square root of 2 puts (r, r, 0) at distance radius from the centre: the
    // point on the ring at 45 degrees.
    const float r = sphere.radius / std::numbers::sqrt2_v<float>;
    const WPoint onRing = WindowOf(KVector3D(r, r, 0));
    Down(onRing);
    ASSERT_NE(rotator.GetPickedEntry(), nullptr) << "the ring is hit";
    ASSERT_EQ(rotator.GetRingTag(), 1);
    Drag(Offset(onRing, -15, 10));
    Drag(Offset(onRing, -30, 25));
    Up(Offset(onRing, -30, 25));
    KMatrix4x4 m;
    box->GetRotationMatrix(m);
    // A turn about z alone leaves the third column at (0, 0, 1). The last check uses the absolute
    // value, so the direction of the turn is left open.
    EXPECT_NEAR(m.Get(2, 2), 1.0f, 1e-5f);
    EXPECT_NEAR(m.Get(0, 2), 0.0f, 1e-5f);
    EXPECT_NEAR(m.Get(1, 2), 0.0f, 1e-5f);
    EXPECT_GT(std::fabs(m.Get(0, 1)), 0.05f) << "it did turn";
}

TEST_F(SceneView, TruckMovesTheSelectionTenTimesTheVerticalWorldMotionAlongZ) {
    ClearViewTransform();
    PlaceCamera(KVector3D(0, 0, 30), KVector3D(0, 0, 0));
    VCModel* box = AddBox({0, 0, 0}, 1);
    ASSERT_TRUE(view().SelectTool(6));
    const WPoint start = WindowOf(KVector3D(0, 0, 0));
    Down(start);
    ASSERT_EQ(selection().GetCount(), 1u);
    auto& trucker = ManipulatorOf<K3DTruckManipulator>(6);
    // Read after the press, which sets it, so the expected motion below is computed at the same
    // depth the tool works with.
    const float depth = trucker.GetDepth();

    const KVector3D before = PositionOf(*box);
    Drag(Offset(start, 20, 0));
    EXPECT_EQ(PositionOf(*box).z, before.z) << "horizontal motion moves nothing";
    EXPECT_EQ(PositionOf(*box).x, before.x);

    KVector3D a, b;
    // Both pixels are 20 to the right, as the previous step left the mouse, so b.y - a.y is the
    // world height of the last 7 pixels alone. The box must move ten times that along z, towards
    // the camera for an upward drag.
    matrices().WindowPointToWorld(Offset(start, 20, 0), a, depth);
    matrices().WindowPointToWorld(Offset(start, 20, -7), b, depth);
    Drag(Offset(start, 20, -7));
    const KVector3D after = PositionOf(*box);
    EXPECT_NEAR(after.z - before.z, 10.0f * (b.y - a.y), 1e-4f);
    EXPECT_GT(after.z - before.z, 0.0f);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
}

TEST(ComputeRotation, RefusesEqualAndOppositeDirectionsAndTurnsPerpendicularOnesByHalfPi) {
    const KVector3D origin;
    // The nines are markers: a refused call must leave them in place, which is checked after all
    // three refusals.
    KVector3D result(9, 9, 9, 9);
    // Same direction with different lengths, so it is the direction that is compared, not the
    // vectors. Each call gets a fresh pair because the function normalises its arguments in place.
    KVector3D a(1, 0, 0), b(2, 0, 0);
    EXPECT_FALSE(K3DManipulator::ComputeRotation(a, b, origin, result));
    KVector3D c(1, 0, 0), d(-3, 0, 0);
    EXPECT_FALSE(K3DManipulator::ComputeRotation(c, d, origin, result)) << "opposite";
    KVector3D e(0, 0, 0), f(1, 0, 0);
    EXPECT_FALSE(K3DManipulator::ComputeRotation(e, f, origin, result)) << "zero";
    EXPECT_EQ(result.x, 9.0f);
    EXPECT_EQ(result.w, 9.0f) << "untouched";

    // Turning x onto y is a quarter turn about +z: the result carries the axis in x, y, z and the
    // angle in w. The lengths 2 and 5 must not affect it.
    KVector3D g(2, 0, 0), h(0, 5, 0);
    ASSERT_TRUE(K3DManipulator::ComputeRotation(g, h, origin, result));
    EXPECT_NEAR(result.w, kPi / 2, 1e-6f);
    EXPECT_NEAR(result.z, 1.0f, 1e-6f);
    EXPECT_NEAR(g.x, 1.0f, 1e-6f) << "normalised in place";
}

} // namespace
